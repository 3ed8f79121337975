/*
 * Tests sending a mail from the text in the recipients box to the bytes a server receives.
 * Recipients are split and checked, MailText lays out headers and parts, SmtpSession decides
 * whether a password may travel unencrypted, and EmailSending joins these steps. The sending tests
 * start servers on this machine and compare both the result returned to the caller and the mail as
 * the server parsed it. Prepare() comes before Send(), because it fills the recipient list that
 * Send() takes.
 */
#include "LocalHttpServer.h"
#include "LocalSmtpServer.h"
#include "sharing/EmailSending.h"
#include "sharing/MailMessage.h"
#include "sharing/Recipients.h"
#include "sharing/SmtpSession.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimeZone>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Message ID, date and boundary are given and not generated, so that Build() produces the same
// bytes in each run and whole texts can be compared.
MailMessage FixedMessage() {
    MailMessage m;
    m.from = "Ann Lee <ann@example.org>";
    m.to = {"bob@example.org"};
    m.subject = "Hello";
    m.text = "Hi Bob";
    m.messageId = "{8F2D5C1A-3B4E-4F60-9A7B-1C2D3E4F5A6B}";
    // The zone is an offset of 3600 seconds, which the Date header shows as +0100, whatever zone
    // the machine is set to.
    m.date = QDateTime(QDate(2027, 1, 5), QTime(9, 30, 15), QTimeZone(3600));
    m.boundary = "=_Brimora_b0undary";
    return m;
}

// With no user given the server expects no log-in. Addresses in refuse are turned down as
// recipients.
LocalSmtpServer::Options Server(LocalSmtpServer::Mode mode, const QString& user = {}, const QString& password = {},
                                const QString& mechanisms = "PLAIN,LOGIN", const QStringList& refuse = {}) {
    LocalSmtpServer::Options o;
    o.mode = mode;
    o.user = user;
    o.password = password;
    o.mechanisms = mechanisms;
    o.refuse = refuse;
    return o;
}

// Cuts at the first empty line, where the headers end. A folded header gives several entries, and
// a carriage return stays at the end of a line that had one.
QList<QByteArray> HeaderLines(const QByteArray& mail) {
    return mail.left(mail.indexOf("\r\n\r\n")).split('\n');
}

} // namespace

TEST(Recipients, SplitReadsACommaTextAndChecksEveryEntry) {
    // Commas, semicolons and blanks separate entries, but blanks around a comma add none. A comma
    // at the end or a doubled one leaves an empty entry, which makes the list invalid, and so does
    // having no entry at all. Quotes hold a name and its address together, and a doubled quote
    // inside them stands for one. Text after a zero character is dropped.
    const struct {
        QString to;
        QStringList entries;
        bool valid;
    } cases[] = {
        {"a@example.org", {"a@example.org"}, true},
        {"a@example.org;b@example.org", {"a@example.org", "b@example.org"}, true},
        {"  a@example.org ,  b@example.org  ", {"a@example.org", "b@example.org"}, true},
        {"a@example.org,", {"a@example.org", ""}, false},
        {"a@example.org,,b@example.org", {"a@example.org", "", "b@example.org"}, false},
        {"Ann Lee <ann@example.org>", {"Ann", "Lee", "<ann@example.org>"}, false},
        {"\"Ann Lee <ann@example.org>\"", {"Ann Lee <ann@example.org>"}, true},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}, false},
        {"   ", {}, false},
        {"a@example.org b@example.org", {"a@example.org", "b@example.org"}, true},
        {QString("a@example.org") + QChar(0) + ",b", {"a@example.org"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to.toStdString());
        const QStringList entries = Recipients::Split(Recipients::WithCommas(c.to));
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(Recipients::Check(entries), c.valid);
    }
    // Just the semicolon is replaced; the blank after it stays and is left for Split() to deal
    // with.
    EXPECT_EQ(Recipients::WithCommas("a@x.org;b@x.org; c@x.org"), "a@x.org,b@x.org, c@x.org");
    // With angle brackets the part between them counts, otherwise the whole text; both are
    // trimmed.
    EXPECT_EQ(Recipients::AddressPart(" Ann <  ann@example.org > "), "ann@example.org");
    EXPECT_EQ(Recipients::AddressPart(" ann@example.org "), "ann@example.org");
}

// The whole text of the simplest mail, byte for byte.
TEST(MailText, ASimpleMailIsLaidOutAsExpected) {
    // The text part starts with =EF=BB=BF, the UTF-8 byte order mark in quoted-printable. The text
    // gets a line break of its own, and the empty line after it belongs to the boundary that
    // follows.
    const QByteArray expected = "From: Ann Lee <ann@example.org>\r\n"
                                "To: bob@example.org\r\n"
                                "Subject: Hello\r\n"
                                "Date: Tue, 05 Jan 2027 09:30:15 +0100\r\n"
                                "Message-ID: <{8F2D5C1A-3B4E-4F60-9A7B-1C2D3E4F5A6B}>\r\n"
                                "Reply-To: Ann Lee <ann@example.org>\r\n"
                                "X-mailer: Brimora\r\n"
                                "Return-Path: Ann Lee <ann@example.org>\r\n"
                                "MIME-Version: 1.0\r\n"
                                "Content-Type: multipart/alternative;\r\n"
                                " boundary=\"=_Brimora_b0undary\"\r\n"
                                "\r\n"
                                "This is a multi-part message in MIME format.\r\n"
                                "\r\n"
                                "--=_Brimora_b0undary\r\n"
                                "Content-Type: text/plain; charset=UTF-8\r\n"
                                "Content-Transfer-Encoding: quoted-printable\r\n"
                                "Content-Disposition: inline\r\n"
                                "Content-Description: plain text\r\n"
                                "\r\n"
                                "=EF=BB=BFHi Bob\r\n"
                                "\r\n"
                                "--=_Brimora_b0undary--\r\n";
    EXPECT_EQ(MailText::Build(FixedMessage()).toStdString(), expected.toStdString());
}

TEST(MailText, PartsAndHeadersForEachKindOfMail) {
    // In quoted-printable a blank or tab at a line's end is written as =20 or =09 and the equals
    // sign as =3D. The 100 letters are cut after 75, so that with the soft break's "=" the line
    // has 76 characters. The attachment's 100 bytes give 136 base64 characters, split into 76 and
    // 60. The carriage return and line feed in a subject each become a blank, hence the two blanks
    // after "Hi".
    const struct {
        const char* name;
        QString subject, text, attachmentName;
        QByteArray attachment;
        QList<QByteArray> contains;
    } cases[] = {
        {"several lines, trailing blanks, a long line",
         "Lines",
         "one \ntwo\r\n\r\n= three\t\n" + QString(100, u'x'),
         {},
         {},
         {"multipart/alternative", "=EF=BB=BFone=20\r\ntwo\r\n\r\n=3D three=09\r\n" + QByteArray(75, 'x') + "=\r\n" +
                                       QByteArray(25, 'x') + "\r\n\r\n--=_Brimora_b0undary--"}},
        {"a non-ASCII subject and text",
         "Grüße aus Köln",
         "Ça va?",
         {},
         {},
         {"Subject: =?UTF-8?B?R3LDvMOfZSBhdXMgS8O2bG4=?=\r\n", "=EF=BB=BF=C3=87a va?\r\n"}},
        {"an attachment",
         "Report",
         "See attached",
         "report.pdf",
         QByteArray(100, '\x01'),
         {"Content-Type: multipart/mixed;",
          "Content-Type: application/pdf;\r\n name=\"report.pdf\"\r\nContent-Transfer-Encoding: base64\r\n"
          "Content-Disposition: attachment;\r\n filename=\"report.pdf\"\r\n"
          "Content-Description: Attached file: report.pdf\r\n\r\n" +
              QByteArray(100, '\x01').toBase64().left(76) + "\r\n" + QByteArray(100, '\x01').toBase64().mid(76) +
              "\r\n--=_Brimora_b0undary--\r\n"}},
        {"an attachment named with non-ASCII letters",
         "Photo",
         "x",
         "Été à Zürich.jpg",
         "\xff\xd8\xff",
         {"Content-Type: image/jpeg;\r\n name=\"=?UTF-8?B?w4l0w6kgw6AgWsO8cmljaC5qcGc=?=\"",
          "filename*=UTF-8''%C3%89t%C3%A9%20%C3%A0%20Z%C3%BCrich.jpg\r\n", "Content-Description: =?UTF-8?B?"}},
        {"a long attachment name beyond ASCII",
         "Long",
         "x",
         QString(40, u'ü') + ".txt",
         "x",
         {"filename*0*=UTF-8''%C3%BC", ";\r\n filename*1*=%C3%BC", "name*0*=UTF-8''%C3%BC"}},
        {"a line break in the subject adds no header",
         "Hi\r\nBcc: eve@example.org",
         "x",
         {},
         {},
         {"Subject: Hi  Bcc: eve@example.org\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the same message in each case, so the four fields set below are the whole
        // difference.
        MailMessage m = FixedMessage();
        m.subject = c.subject;
        m.text = c.text;
        m.attachmentName = c.attachmentName;
        m.attachment = c.attachment;
        const QByteArray mail = MailText::Build(m);
        for (const QByteArray& part : c.contains)
            EXPECT_TRUE(mail.contains(part)) << part.toStdString() << "\nin\n" << mail.toStdString();
        // Splitting at the line feed leaves the carriage return on the line, so 77 means 76
        // characters of text. Lines starting with "Content-" may use the 998 that mail allows. The
        // piece after the last line feed is empty.
        for (const QByteArray& line : mail.split('\n')) {
            EXPECT_LE(line.size(), line.startsWith("Content-") ? 998 : 77) << line.toStdString();
            EXPECT_TRUE(line.isEmpty() || line.endsWith('\r')) << "a bare line feed";
            // The cast matters: where char is signed, a byte beyond ASCII is negative and would
            // pass the comparison.
            for (char b : line)
                EXPECT_TRUE(uchar(b) < 0x80) << "a byte beyond ASCII";
        }
        for (const QByteArray& header : HeaderLines(mail))
            EXPECT_FALSE(header.startsWith("Bcc:"));
    }
}

// The second argument is the room the header's name has already taken on the first line: 6 for
// "From: ", 9 for "Subject: ".
TEST(MailText, NamesBeyondAsciiInAddressesAreEncodedWords) {
    EXPECT_EQ(MailText::AddressText("Jörg Müller <jm@example.org>", 6),
              "=?UTF-8?B?SsO2cmcgTcO8bGxlcg==?= <jm@example.org>");
    // The name is put in quotes because its comma would otherwise separate two addresses.
    EXPECT_EQ(MailText::AddressText("Lee, Ann <ann@example.org>", 6), "\"Lee, Ann\" <ann@example.org>");
    EXPECT_EQ(MailText::AddressText("ann@example.org", 6), "ann@example.org");
    const QByteArray longSubject = MailText::HeaderText(QString(120, u'é'), 9);
    const QList<QByteArray> lines = longSubject.split('\n');
    EXPECT_LE(lines.first().size() + 9, 78);
    for (const QByteArray& line : lines)
        EXPECT_LE(line.size(), 77);
    // Each encoded word stands on its own line, so there is one more of them than there are folds.
    // The text is too long for a single word, as 120 letters of two bytes each make 320 base64
    // characters.
    EXPECT_EQ(longSubject.count("=?UTF-8?B?"), longSubject.count("\r\n ") + 1);
}

TEST(SmtpSession, OnlyThisMachineHearsAPasswordInTheClear) {
    // Encryption is needed when the host is neither this machine nor reached by TLS from the
    // start. The whole loopback range counts as this machine, and case and a closing dot do not
    // matter. A host name that merely begins like a loopback address does not count, nor does an
    // address in a private network.
    const struct {
        const char* host;
        bool ssl;
        bool thisMachine;
        bool needsEncryption;
    } cases[] = {
        {"localhost", false, true, false},        {"127.0.0.1", false, true, false},
        {"127.8.9.1", false, true, false},        {"[::1]", false, true, false},
        {"LOCALHOST.", false, true, false},       {"mail.example.org", false, false, true},
        {"mail.example.org", true, false, false}, {"127.0.0.1.example.org", false, false, true},
        {"10.0.0.1", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(SmtpSession::IsThisMachine(c.host), c.thisMachine);
        SmtpAccount account{"ann@example.org", "secret", c.host, 25, c.ssl};
        EXPECT_EQ(SmtpSession::PasswordNeedsEncryption(account), c.needsEncryption);
    }
}

// ---- sending to a local server

class EmailSendingTest : public ::testing::Test {
protected:
    // The semicolon between the recipients, the letters beyond ASCII and the bare line feed each
    // have to be converted on the way, and the tests check the result at the server.
    EmailDraft draft() const {
        EmailDraft d;
        d.from = "Ann Lee <ann@example.org>";
        d.to = "bob@example.org;carol@example.org";
        d.subject = "Grüße";
        d.message = "Line one\nLine two é";
        return d;
    }
    // Account and options are taken by value because they are changed here: the port is known once
    // the server listens, and its own certificate is named as the trusted one so that TLS can
    // succeed. A time-out set by the caller is overwritten with 10 seconds.
    SmtpResult send(const EmailDraft& d, const LocalSmtpServer& server, SmtpAccount account, SmtpOptions options = {}) {
        QStringList recipients;
        // EXPECT and not ASSERT, since an ASSERT returns without a value and does not compile in a
        // function that returns a result.
        EXPECT_EQ(EmailSending::Prepare(d, &recipients), EmailSending::Check::Ready);
        account.port = server.port();
        options.caFile = server.certificateFile();
        options.responseTimeoutSeconds = 10;
        return EmailSending::Send(d, recipients, account, options);
    }
    // The server's report is JSON, so the bytes of a part come in base64 and are decoded here
    // before comparing.
    static QByteArray Payload(const QJsonObject& part) {
        return QByteArray::fromBase64(part["payload"].toString().toLatin1());
    }
};

TEST_F(EmailSendingTest, ReachesTheServerPlainWithStartTlsAndWithTls) {
    QTemporaryDir files;
    const QString attachment = files.filePath("Zürich notes.txt");
    // The name has 70 letters of two bytes and 35 plain characters, 175 bytes in all, below the
    // 255 that common Linux file systems allow. It is long enough to need several pieces in the
    // mail's header.
    const QString longName = files.filePath(QString(70, u'ü') + " and a long tail of plain words.txt");
    for (const QString& path : {attachment, longName}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("notes\n");
    }
    // The account's port is 0 in each case because send() sets it. The expected auth is empty
    // where no user is given; elsewhere the server offers a single mechanism, so the one used is
    // certain.
    const struct {
        const char* name;
        LocalSmtpServer::Options server;
        SmtpAccount account;
        QString attachment;
        bool tls;
        QString auth;
    } cases[] = {
        {"plain, no log-in",
         Server(LocalSmtpServer::Plain),
         {"ann@example.org", "", "127.0.0.1", 0, false},
         {},
         false,
         {}},
        {"STARTTLS and AUTH PLAIN",
         Server(LocalSmtpServer::StartTls, "ann@example.org", "pa ss", "PLAIN"),
         {"ann@example.org", "pa ss", "localhost", 0, false},
         attachment,
         true,
         "PLAIN"},
        {"STARTTLS to another machine's name",
         Server(LocalSmtpServer::StartTls, "ann@example.org", "pw", "LOGIN"),
         {"ann@example.org", "pw", "mail.example.test", 0, false},
         {},
         true,
         "LOGIN"},
        {"TLS from the start and AUTH LOGIN",
         Server(LocalSmtpServer::Tls, "ann@example.org", "pw", "LOGIN"),
         {"ann@example.org", "pw", "localhost", 0, true},
         attachment,
         true,
         "LOGIN"},
        {"an attachment with a long name",
         Server(LocalSmtpServer::Plain),
         {"ann@example.org", "", "127.0.0.1", 0, false},
         longName,
         false,
         {}},
        {"a folder as the attachment is left out",
         Server(LocalSmtpServer::Plain),
         {"ann@example.org", "", "127.0.0.1", 0, false},
         files.path(),
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalSmtpServer server(c.server);
        ASSERT_TRUE(server.isListening()) << server.error().toStdString();
        EmailDraft d = draft();
        d.attachmentPath = c.attachment;
        SmtpOptions options;
        // Leads the made-up host name to this machine for this server's port, so it can be built
        // only after the server listens. The session still sees the name of another machine and
        // has to encrypt before it logs in.
        options.resolve = {QStringLiteral("mail.example.test:%1:127.0.0.1").arg(server.port())};
        const SmtpResult result = send(d, server, c.account, options);
        ASSERT_EQ(result.outcome, SmtpResult::Sent) << result.reason.toStdString() << result.reply.toStdString();
        const auto received = server.received();
        // ASSERT, since the lines below read the first mail.
        ASSERT_EQ(received.size(), 1);
        const auto& r = received.first();
        // The envelope carries bare addresses, while the From header further down keeps the
        // display name.
        EXPECT_EQ(r.mailFrom, "ann@example.org");
        EXPECT_EQ(r.rcptTos, (QStringList{"bob@example.org", "carol@example.org"}));
        EXPECT_EQ(r.tls, c.tls);
        EXPECT_EQ(r.auth, c.auth);
        const QJsonObject headers = r.parsed["headers"].toObject();
        EXPECT_EQ(r.parsed["defects"].toInt(), 0);
        EXPECT_EQ(headers["Subject"].toString(), "Grüße");
        EXPECT_EQ(headers["From"].toString(), "Ann Lee <ann@example.org>");
        EXPECT_EQ(headers["Reply-To"].toString(), "Ann Lee <ann@example.org>");
        // The draft's semicolon has become a comma and a blank, as mail headers separate
        // addresses.
        EXPECT_EQ(headers["To"].toString(), "bob@example.org, carol@example.org");
        EXPECT_EQ(headers["X-mailer"].toString(), "Brimora");
        // The ID is generated for each mail, so only its form is compared: a GUID in capitals
        // within braces and angle brackets.
        EXPECT_TRUE(QRegularExpression("^<\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}>$")
                        .match(headers["Message-ID"].toString())
                        .hasMatch())
            << headers["Message-ID"].toString().toStdString();
        const QJsonArray parts = r.parsed["parts"].toArray();
        // Asks the disk and not just the path: for the folder case the path is set, yet the mail
        // must look like one without an attachment.
        const bool attached = !c.attachment.isEmpty() && QFileInfo(c.attachment).isFile();
        EXPECT_EQ(r.parsed["type"].toString(), attached ? "multipart/mixed" : "multipart/alternative");
        ASSERT_EQ(parts.size(), attached ? 2 : 1);
        const QJsonObject text = parts[0].toObject();
        EXPECT_EQ(text["type"].toString(), "text/plain");
        EXPECT_EQ(text["charset"].toString(), "utf-8");
        EXPECT_EQ(text["disposition"].toString(), "inline");
        // The payload has the byte order mark in front, the draft's line feed as a full line
        // break, and a closing line break that the draft does not have.
        EXPECT_EQ(Payload(text), "\xEF\xBB\xBFLine one\r\nLine two \xC3\xA9\r\n");
        if (attached) {
            const QJsonObject file = parts[1].toObject();
            EXPECT_EQ(file["type"].toString(), "text/plain");
            EXPECT_EQ(file["disposition"].toString(), "attachment");
            const QString name = QFileInfo(c.attachment).fileName();
            // The server's parser has decoded the name, and for the long one joined its pieces, so
            // equality shows that nothing was lost in splitting.
            EXPECT_EQ(file["filename"].toString(), name);
            EXPECT_EQ(file["description"].toString(), "Attached file: " + name);
            EXPECT_EQ(Payload(file), "notes\n");
        }
    }
}

TEST_F(EmailSendingTest, RefusalsCarryTheServersReplyAndNoServerIsNoLogin) {
    // Of the two recipients in the draft the server turns down the second.
    LocalSmtpServer refusing(Server(LocalSmtpServer::Plain, {}, {}, {}, {"carol@example.org"}));
    ASSERT_TRUE(refusing.isListening()) << refusing.error().toStdString();
    SmtpResult result = send(draft(), refusing, {"ann@example.org", "", "127.0.0.1", 0, false});
    EXPECT_EQ(result.outcome, SmtpResult::Refused);
    EXPECT_EQ(result.reply, "550 5.1.1 <carol@example.org>: Recipient address rejected: User unknown");
    // One refused recipient stops the mail for both; the accepted one does not get it either.
    EXPECT_TRUE(refusing.received().isEmpty());

    LocalSmtpServer auth(Server(LocalSmtpServer::StartTls, "ann@example.org", "right"));
    ASSERT_TRUE(auth.isListening()) << auth.error().toStdString();
    result = send(draft(), auth, {"ann@example.org", "wrong", "localhost", 0, false});
    // A wrong password is Refused and not LoginFailed, because the server was reached and gave a
    // reply of its own, 535, that can be shown.
    EXPECT_EQ(result.outcome, SmtpResult::Refused);
    EXPECT_TRUE(result.reply.startsWith("535")) << result.reply.toStdString();

    // A server that offers no STARTTLS never hears the password of a machine elsewhere.
    LocalSmtpServer plain(Server(LocalSmtpServer::Plain, "ann@example.org", "pw"));
    ASSERT_TRUE(plain.isListening()) << plain.error().toStdString();
    SmtpOptions elsewhere;
    // Under the name localhost the password could go out unencrypted, so the server has to be
    // reached by another machine's name here.
    elsewhere.resolve = {QStringLiteral("mail.example.test:%1:127.0.0.1").arg(plain.port())};
    result = send(draft(), plain, {"ann@example.org", "pw", "mail.example.test", 0, false}, elsewhere);
    EXPECT_EQ(result.outcome, SmtpResult::LoginFailed);
    EXPECT_TRUE(result.reason.contains("never sent unencrypted")) << result.reason.toStdString();
    EXPECT_TRUE(plain.received().isEmpty());

    // A certificate that no trusted authority signed ends the session before the log-in.
    LocalSmtpServer untrusted(Server(LocalSmtpServer::Tls));
    ASSERT_TRUE(untrusted.isListening()) << untrusted.error().toStdString();
    // Send() is called directly from here on, so the list is filled once and used for the
    // remaining attempts. The helper send() would name the server's own certificate as trusted,
    // and this case needs it not to be.
    QStringList recipients;
    EmailSending::Prepare(draft(), &recipients);
    SmtpOptions system;
    // The system's list of authorities takes the place of the server's own certificate.
    system.caFile = "/etc/ssl/certs/ca-certificates.crt";
    result =
        EmailSending::Send(draft(), recipients, {"ann@example.org", "", "localhost", untrusted.port(), true}, system);
    EXPECT_EQ(result.outcome, SmtpResult::LoginFailed);
    EXPECT_TRUE(untrusted.received().isEmpty());

    // Nothing listens on a port just closed; a server that never greets ends with the time-out.
    int closedPort = 0;
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        // The port is left at zero, so bind() lets the system choose a free one, and getsockname()
        // reads which it was. The socket never listens.
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
        closedPort = ntohs(a.sin_port);
        ::close(s);
    }
    result = EmailSending::Send(draft(), recipients, {"ann@example.org", "", "127.0.0.1", closedPort, false});
    EXPECT_EQ(result.outcome, SmtpResult::LoginFailed);
    LocalHttpServer silent;
    // The connection is accepted but nothing is sent. In SMTP the server speaks first, so the
    // client is left waiting for the greeting.
    silent.setSilent(true);
    SmtpOptions quick;
    // One second keeps the test short, as this case waits for the whole time-out.
    quick.responseTimeoutSeconds = 1;
    const int silentPort = QUrl(silent.url()).port();
    result = EmailSending::Send(draft(), recipients, {"ann@example.org", "", "127.0.0.1", silentPort, false}, quick);
    EXPECT_EQ(result.outcome, SmtpResult::LoginFailed);
    EXPECT_EQ(result.reason, "The server did not answer in time.");
}

TEST(EmailSending, BlankBoxesAndBadRecipientsAreRefusedBeforeSending) {
    // A field with nothing but blanks, tabs or line breaks counts as missing. A name before the
    // address must be in quotes: without them it becomes an entry of its own, which is no address.
    // An address with a plus sign is refused as well.
    const struct {
        QString to, subject, message;
        EmailSending::Check check;
    } cases[] = {
        {"a@example.org", "s", "m", EmailSending::Check::Ready},
        {" ", "s", "m", EmailSending::Check::MissingFields},
        {"a@example.org", " \t", "m", EmailSending::Check::MissingFields},
        {"a@example.org", "s", "\n", EmailSending::Check::MissingFields},
        {"a@example.org,", "s", "m", EmailSending::Check::InvalidRecipients},
        {"Ann <a@example.org>", "s", "m", EmailSending::Check::InvalidRecipients},
        {"a+b@example.org", "s", "m", EmailSending::Check::InvalidRecipients},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to.toStdString());
        QStringList recipients;
        // The sender may have a display name without quotes, unlike a recipient. The last field,
        // the attachment's path, is empty, and that is no missing field.
        EXPECT_EQ(EmailSending::Prepare({"x <a@example.org>", c.to, c.subject, c.message, {}}, &recipients), c.check);
    }
}

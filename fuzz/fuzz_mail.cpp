// The To text's recipients and the mail built from what the composer holds (UTF-8 input; its lines are, in
// order, the sender, the To text, the subject, the attachment's name, then the message). Whatever is typed,
// the mail is ASCII in CR LF lines, a line break in a box never starts a header of its own, and each
// recipient passes the address check when the list does.
#include "FuzzSupport.h"
#include "capture/Classify.h"
#include "sharing/MailMessage.h"
#include "sharing/Recipients.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(Fuzz::Bytes(data, size));
    QStringList fields = text.split(u'\n');
    while (fields.size() < 5) fields << QString();

    const QStringList recipients = Recipients::Split(Recipients::WithCommas(fields[1]));
    const bool valid = Recipients::Check(recipients);
    for (const QString& r : recipients) {
        if (valid) Fuzz::Check(IsEmailAddress(r), "a checked list holds addresses only");
        Recipients::AddressPart(r);
    }

    MailMessage mail;
    mail.from = fields[0];
    mail.to = recipients;
    mail.subject = fields[2];
    mail.attachmentName = fields[3];
    mail.attachment = fields[3].toUtf8();
    mail.text = fields.mid(4).join(u'\n');
    mail.messageId = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
    mail.date = QDateTime::fromSecsSinceEpoch(0);
    mail.boundary = "=_Brimora_fuzz";
    const QByteArray bytes = MailText::Build(mail);

    const QList<QByteArray> lines = bytes.split('\n');
    Fuzz::Check(bytes.endsWith("\r\n"), "the mail ends with a line end");
    bool inHeaders = true;
    static const QList<QByteArray> headers{"From:", "To:", "Subject:", "Date:", "Message-ID:", "Reply-To:",
                                           "X-mailer:", "Return-Path:", "MIME-Version:", "Content-Type:"};
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        Fuzz::Check(line.endsWith('\r'), "every line ends with CR LF");
        Fuzz::Check(line.size() <= 999, "no line is longer than SMTP allows");
        for (char c : line) Fuzz::Check(uchar(c) < 0x80, "the mail is ASCII");
        if (!inHeaders) continue;
        if (line == "\r") {
            inHeaders = false;
            continue;
        }
        const bool continued = line.startsWith(' ') || line.startsWith('\t');
        bool known = false;
        for (const QByteArray& h : headers) known |= line.startsWith(h);
        Fuzz::Check(continued || known, "a typed line break starts no header");
    }
    Fuzz::Check(bytes.count("\r\n--=_Brimora_fuzz--\r\n") == 1, "the multipart root is closed once");
    return 0;
}

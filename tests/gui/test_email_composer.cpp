/*
 * Drives the e-mail composer against local servers, then the comments link and the main window
 * that hosts the composer. The fixture keeps the settings and two lists that the composer's
 * callbacks fill: a test writes an account, opens the composer, fills its fields, presses Send and
 * then reads lists and widgets. The account comes before open(), because completeness of the
 * settings is worked out there, except where missing settings are the subject. A send ends after
 * the click has returned, so the tests keep the event loop running until its end is signalled.
 */
#include "LocalHttpServer.h"
#include "LocalSmtpServer.h"
#include "common/AppFolders.h"
#include "grid/GridTableView.h"
#include "grid/ItemGrid.h"
#include "main/StatusLine.h"
#include "main/fMain.h"
#include "platform/fake/FakeDesktopOpen.h"
#include "platform/fake/FakePlatform.h"
#include "preview/ItemPreview.h"
#include "repository/Repository.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "sharing/CommentsLink.h"
#include "sharing/fEmail.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The composer and the tests work on the same settings object: an account written after open()
// still reaches the composer when it looks again. The settings are declared first, so they are
// destroyed after the composer that uses them.
struct ComposerTest : ::testing::Test {
    IniObject settings;
    std::unique_ptr<TfrmEmail> composer;
    QStringList statuses, errors;

    // Completeness is evaluated once, at this call. Settings written later count only when the
    // composer itself checks again, as it does after its settings link was used.
    void open(const QString& to = "bob@example.org") {
        composer = std::make_unique<TfrmEmail>(to, TfrmEmail::SettingsComplete(settings), settings);
        // Errors arrive through a replaceable callback and status texts through a signal. They are
        // collected apart, so a test can tell which of the two ways an outcome took.
        composer->showError = [this](const QString& text) { errors << text; };
        QObject::connect(composer.get(), &TfrmEmail::statusMessage, [this](const QString& t) { statuses << t; });
        composer->show();
    }
    // Gives null when no child has both this name and this type. The callers use the result
    // unchecked, so the name has to exist in the window.
    template <typename W> W* child(const char* name) { return composer->findChild<W*>(name); }
    // The server is fixed to localhost, so the port alone decides which local test server a mail
    // goes to.
    void account(int port, bool ssl = false, const QString& password = {}) {
        settings.writeString(Keys::Email, "Name", "Ann Lee");
        Write(settings, Keys::EmailAddress, "ann@example.org");
        Write(settings, Keys::EmailServer, "localhost");
        Write(settings, Keys::EmailPort, port);
        Write(settings, Keys::EmailSSL, ssl);
        Write(settings, Keys::EmailPass, password);
    }
    void fill(const QString& to, const QString& subject, const QString& message) {
        child<QLineEdit>("txtTo")->setText(to);
        child<QLineEdit>("txtSubject")->setText(subject);
        child<QPlainTextEdit>("mMessage")->setPlainText(message);
    }
    // Presses Send and waits (events running) until the send has ended.
    void send() {
        // The spy exists before the click, so an end signalled during the click is recorded too.
        QSignalSpy finished(composer.get(), &TfrmEmail::sendFinished);
        QTest::mouseClick(child<QPushButton>("btnSend"), Qt::LeftButton);
        // A mail turned down by the field checks is already over when the click returns. wait()
        // only counts signals that come after its own call, so waiting then would last the full
        // minute and fail.
        if (composer->isSending()) {
            EXPECT_FALSE(child<QPushButton>("btnSend")->isEnabled()) << "Send is pressed once per mail";
            ASSERT_TRUE(finished.wait(60000));
        }
    }
};

} // namespace

TEST_F(ComposerTest, SendIsOfferedOnlyWithCompleteSettings) {
    open();
    // With no name and no address stored, From shows a default name followed by an empty pair of
    // angle brackets.
    EXPECT_EQ(child<QLineEdit>("txtFrom")->text(), "Sent By Brimora <>");
    EXPECT_EQ(child<QLineEdit>("txtTo")->text(), "bob@example.org");
    EXPECT_FALSE(child<QPushButton>("btnSend")->isEnabled());
    EXPECT_TRUE(child<QLabel>("lblNoEmail")->isVisible());
    EXPECT_EQ(child<QLabel>("lblNoEmail")->text(), "Email settings are missing");

    // The link opens the settings; what they hold afterwards decides.
    int opened = 0;
    // Takes the place of the settings dialog and writes a complete account into the shared
    // settings. Port 25 is never contacted, since this test sends nothing.
    composer->openEmailSettings = [&] {
        ++opened;
        account(25);
    };
    QTest::mouseClick(child<QLabel>("lblNoEmail"), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(child<QLineEdit>("txtFrom")->text(), "Ann Lee <ann@example.org>");
    EXPECT_TRUE(child<QPushButton>("btnSend")->isEnabled());
    EXPECT_FALSE(child<QLabel>("lblNoEmail")->isVisible());

    // The callback replaces the file dialog. The path need not exist, because only the text of the
    // field is checked.
    composer->chooseAttachment = [] { return QStringLiteral("/tmp/report.pdf"); };
    QTest::mouseClick(child<QToolButton>("beAttachmentButton"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>("beAttachment")->text(), "/tmp/report.pdf");
    composer->chooseAttachment = [] { return QString(); }; // cancelled: the choice stays
    QTest::mouseClick(child<QLineEdit>("beAttachment"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>("beAttachment")->text(), "/tmp/report.pdf");
}

TEST_F(ComposerTest, SendingTellsEachOutcomeAndKeepsTheTexts) {
    // One address is refused by the server itself, so the last case fails through the server's
    // reply and not through the composer's own checks.
    LocalSmtpServer server([] {
        LocalSmtpServer::Options o;
        o.refuse = {"eve@example.org"};
        return o;
    }());
    ASSERT_TRUE(server.isListening()) << server.error().toStdString();
    account(server.port());
    open();
    // All cases share one server and one composer, so received is a running total and not a count
    // per case: it stays 0 for the three rejected inputs, becomes 1 with the two recipients, and
    // is still 1 after the refused one, which the server does not record as a mail.
    const struct {
        const char* name;
        QString to, subject, message;
        QString toAfter;
        QString status;
        QString error;
        int received;
    } cases[] = {
        {"a blank subject",
         "bob@example.org",
         " ",
         "text",
         "bob@example.org",
         "Please fill all relevant fields before sending",
         {},
         0},
        {"a comma at the end", "bob@example.org,", "Hi", "text", "bob@example.org,", "Invalid recipients", {}, 0},
        {"a display name", "Bob <bob@example.org>", "Hi", "text", "Bob <bob@example.org>", "Invalid recipients", {}, 0},
        {"two recipients with ;",
         "bob@example.org;carol@example.org",
         "Grüße",
         "one\ntwo",
         "bob@example.org,carol@example.org",
         "Email was sent successfully",
         {},
         1},
        {"a refused recipient", "eve@example.org", "Hi", "text", "eve@example.org", "",
         "Error: 550 5.1.1 <eve@example.org>: Recipient address rejected: User unknown", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists start empty for each case, otherwise last() could return the status of the
        // case before.
        statuses.clear();
        errors.clear();
        fill(c.to, c.subject, c.message);
        send();
        EXPECT_EQ(child<QLineEdit>("txtTo")->text(), c.toAfter);
        EXPECT_EQ(child<QLineEdit>("txtSubject")->text(), c.subject) << "the texts stay for another send";
        EXPECT_EQ(child<QPlainTextEdit>("mMessage")->toPlainText(), c.message);
        // Every case has to produce a status, and last() needs a non-empty list. For the refused
        // recipient that last status is an empty text, while the server's words go to the error
        // callback.
        ASSERT_FALSE(statuses.isEmpty());
        EXPECT_EQ(statuses.last(), c.status);
        // Joining compares number and text at once: no error gives an empty string, and a second
        // error would show up behind a bar.
        EXPECT_EQ(errors.join('|'), c.error);
        EXPECT_EQ(server.received().size(), c.received);
        EXPECT_TRUE(child<QPushButton>("btnSend")->isEnabled());
    }
    // The only mail recorded is the one from the fourth case. Its semicolon list must have become
    // two separate recipients, and its non-ASCII subject must survive being encoded for the header
    // and parsed again.
    const auto mail = server.received().first();
    EXPECT_EQ(mail.rcptTos, (QStringList{"bob@example.org", "carol@example.org"}));
    EXPECT_EQ(mail.parsed["headers"].toObject()["Subject"].toString(), "Grüße");
}

// A server that accepts the connection and never answers: the window goes on answering, and the attempt ends
// with the time-out.
TEST_F(ComposerTest, AServerThatDoesNotAnswerEndsAsNoLogin) {
    // An HTTP server will do here because no protocol is ever spoken: an SMTP client first waits
    // for the server's greeting, and a silent server sends none.
    LocalHttpServer silent;
    silent.setSilent(true);
    account(QUrl(silent.url()).port());
    open();
    // Has to be set between open(), which creates the composer, and the click that starts the
    // send. The attempt then ends after about a second; the minute given to wait() below is only
    // an upper bound.
    composer->smtpOptions.responseTimeoutSeconds = 1;
    fill("bob@example.org", "Hi", "text");
    // The click is made here and not through send(), which returns only after the end, while the
    // checks below need a send still under way.
    QSignalSpy finished(composer.get(), &TfrmEmail::sendFinished);
    QTest::mouseClick(child<QPushButton>("btnSend"), Qt::LeftButton);
    ASSERT_TRUE(composer->isSending());
    EXPECT_FALSE(child<QPushButton>("btnSend")->isEnabled());
    // The window answers meanwhile: a second press does nothing, typing works.
    QTest::mouseClick(child<QPushButton>("btnSend"), Qt::LeftButton);
    // The cursor stands at the end after the text was set, so the typed keys are appended: "Hi"
    // becomes "Hi again".
    QTest::keyClicks(child<QLineEdit>("txtSubject"), " again");
    EXPECT_EQ(child<QLineEdit>("txtSubject")->text(), "Hi again");
    ASSERT_TRUE(finished.wait(60000));
    // One end signal after two presses shows that the second press did not start a send of its
    // own.
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(statuses.last(), "Could not login to mail server: The server did not answer in time.");
    EXPECT_TRUE(child<QPushButton>("btnSend")->isEnabled());
}

// The preview moves on while a mail is on its way: the composer goes, and its result is still told.
TEST_F(ComposerTest, TheResultOfASendOutlivesTheComposer) {
    LocalHttpServer silent;
    silent.setSilent(true);
    account(QUrl(silent.url()).port());
    open();
    composer->smtpOptions.responseTimeoutSeconds = 1;
    QStringList told;
    // The status signal cannot serve here, as its connection disappears with the composer. The
    // result comes through this callback, which writes to a local list that outlives the wait.
    composer->resultAfterClose = [&](const QString& text) { told << text; };
    fill("bob@example.org", "Hi", "text");
    QTest::mouseClick(child<QPushButton>("btnSend"), Qt::LeftButton);
    ASSERT_TRUE(composer->isSending());
    // Destroys the composer in the middle of the send. The result is then delivered from the event
    // loop, which the next line keeps running.
    composer.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 60000));
    EXPECT_EQ(told, QStringList{"Could not login to mail server: The server did not answer in time."});
}

TEST(CommentsLink, OpensAMailOrOffersToCopyTheAddress) {
    // Records the addresses to be opened instead of starting a mail program. The link works on
    // this same object, so the switch changed further down takes effect on the second click.
    FakeDesktopOpen desktop;
    CommentsLink link("help@example.org", desktop);
    EXPECT_EQ(link.text(), "Comments and questions: help@example.org");
    QStringList asked;
    // Answers yes and notes the question. The list staying empty after the first click proves that
    // nothing is asked when the mail could be opened.
    link.askYesNo = [&](const QString& q) {
        asked << q;
        return true;
    };
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(desktop.openedUrls, (QList<QUrl>{QUrl("mailto:help@example.org")}));
    EXPECT_TRUE(asked.isEmpty());

    desktop.programs = false;
    // A known text beforehand makes sure that the address found afterwards was put there by this
    // click.
    QApplication::clipboard()->setText("before");
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{"Can't open an email client, do you want to copy the email to the clipboard?"});
    EXPECT_EQ(QApplication::clipboard()->text(), "help@example.org");
}

// In the main window: an e-mail item's preview is the composer, its link opens the settings dialog on the
// e-mail page, and the status bar tells the result.
TEST(EmailInMainWindow, TheComposerReplacesThePreviewAndItsLinkOpensTheEmailSettings) {
    QTemporaryDir dir;
    AppContext ctx;
    ctx.folders = Folders::ForAppFolder(dir.path());
    QString error;
    ASSERT_TRUE(CreateDataFolders(ctx.folders, &error));
    ctx.platform = std::make_unique<FakePlatform>();
    ctx.config.SupportAddress = "help@example.org";
    // Keeps text left on the clipboard, for instance by an earlier test, from becoming an item
    // beside the one stored below.
    Write(ctx.settings, Keys::ClipboardAsSource, false);
    ASSERT_TRUE(SaveSettings(ctx.folders.SettingsFolder, ctx.settings));
    qint32 id = 0;
    {
        // The repository lives only in this block: it writes the item to disk and is gone before
        // the window loads the same table. Only the item's id is carried out, to focus its row
        // later.
        SystemClock clock;
        ItemSourceInfo source;
        Folders folders = ctx.folders;
        Repository repo(folders, ctx.settings, clock, source);
        ASSERT_TRUE(repo.LoadRepository(true));
        ItemRecord r;
        r.Caption = r.TheContent = "jane@example.org";
        r.ContentType = 4;
        r.LastUsed = QDateTime::currentDateTime();
        id = repo.table().append(r);
        ASSERT_TRUE(repo.SaveItemTable());
    }
    TfrmMain window(ctx);
    window.startUp();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.findChild<CommentsLink*>("lblComments")->text(), "Comments and questions: help@example.org");
    auto* preview = window.findChild<ItemPreview*>("ItemPreview");
    auto* grid = window.findChild<ItemGrid*>();
    grid->focusItem(id);
    // The preview is built asynchronously, so the composer may be asked for only once the preview
    // is idle.
    preview->RebuildFocused();
    ASSERT_TRUE(preview->waitUntilIdle(10000));
    auto* composer = qobject_cast<TfrmEmail*>(preview->emailComposer());
    ASSERT_TRUE(composer);
    EXPECT_TRUE(composer->isVisible());
    EXPECT_EQ(composer->findChild<QLineEdit*>("txtTo")->text(), "jane@example.org");
    EXPECT_FALSE(composer->findChild<QPushButton*>("btnSend")->isEnabled());

    // The dialog opens on its e-mail page; the address and server typed there enable sending.
    QString page;
    // Has to be queued before the click, because the click opens a modal dialog and does not
    // return until that is closed. The timer fires inside the dialog's own event loop, fills it in
    // and presses OK; without it the test would hang.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        page = dialog->findChild<QTabWidget*>("pcSettings")->currentWidget()->objectName();
        dialog->findChild<QLineEdit*>("txtEmail")->setText("ann@example.org");
        dialog->findChild<QLineEdit*>("txtServer")->setText("smtp.example.org");
        dialog->findChild<QPushButton*>("btnOK")->click();
    });
    QTest::mouseClick(composer->findChild<QLabel*>("lblNoEmail"), Qt::LeftButton);
    EXPECT_EQ(page, "tsEmail");
    EXPECT_TRUE(composer->findChild<QPushButton*>("btnSend")->isEnabled());
    // A name stored as empty is not replaced by the default that a missing name gets, so the text
    // begins with the space before the bracket.
    EXPECT_EQ(composer->findChild<QLineEdit*>("txtFrom")->text(), " <ann@example.org>")
        << "the dialog wrote an empty name";

    // An empty subject is turned down before any connection is made, so the server name typed
    // above is never contacted.
    composer->findChild<QLineEdit*>("txtSubject")->clear();
    QTest::mouseClick(composer->findChild<QPushButton*>("btnSend"), Qt::LeftButton);
    EXPECT_EQ(window.findChild<StatusLine*>()->text(), "Please fill all relevant fields before sending");
}

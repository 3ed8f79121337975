/*
 * Runs UpdateCommands against a local HTTP server and checks what the user would be asked and
 * told, from the menu, at start and through the button of the settings dialog. The fixture signs a
 * program file with a fresh key, serves it with its version number and signature, and replaces the
 * question, the message box and the start of the updater by functions that record into lists. A
 * click returns while a request is still running, so the tests call waitIdle, which runs the event
 * loop, before they read the outcome. The dialog tests build on the same fixture and its
 * UpdateCommands object.
 */
#include "LocalHttpServer.h"
#include "common/AppFolders.h"
#include "online/ReleaseSignature.h"
#include "online/UpdateCommands.h"
#include "platform/fake/FakeNetworkState.h"
#include "platform/fake/FakePlatform.h"
#include "settings/SettingsFile.h"
#include "settings/fSettings.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// Makes a new Ed25519 key at each call and returns it as unencrypted PEM. A signature made with it
// can be checked only with the public key that SignFile hands back for it.
QByteArray NewPrivateKey() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // BIO_get_mem_data gives a pointer into the BIO's own buffer, so the bytes are copied here,
    // before BIO_free releases them.
    QByteArray pem(data, size);
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

// Makes the missing folders on the way to the file first. A failed ASSERT in here leaves only this
// function: the test is marked as failed, but the caller goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A portable copy in a temporary folder; a product server on 127.0.0.1 that publishes build 171, signed with
// the configured key. The updater is not really started: the test records what would be.
struct UpdateCommandsTest : ::testing::Test {
    LocalHttpServer server;
    QTemporaryDir dir;
    FakeNetworkState network;
    QWidget window;
    QString folder;
    QStringList started, questions, messages, status;
    bool answerYes = true;
    QByteArray newBuild = QByteArray(2048, 'n') + "171";
    // Declared after the server, the network and the lists its callbacks write to. Members are
    // destroyed in reverse order, so it goes before them.
    std::unique_ptr<UpdateCommands> updates;
    QSignalSpy* closeRequests = nullptr;

    void SetUp() override {
        folder = dir.path() + "/";
        WriteFile(folder + "brimora", "old program");
        WriteFile(dir.filePath("server/brimora"), newBuild);
        QByteArray signature;
        QString publicKey, error;
        // The file has to be written before this line, since the signature is made from it. The
        // server then hands out the same bytes.
        ASSERT_TRUE(ReleaseSignature::SignFile(NewPrivateKey(), dir.filePath("server/brimora"), &signature, &publicKey,
                                               &error));
        // The line break is part of the answer, and other tests serve "171" without one. Both have
        // to read as build 171.
        server.serve("/version.txt", "171\n");
        server.serve("/" + VersionCheck::ServerProgramPath(), newBuild);
        server.serve("/" + VersionCheck::ServerProgramPath() + ".sig", signature);
        make(folder + "brimora", publicKey);
    }
    void TearDown() override { delete closeRequests; }

    // Builds the object under test. A test may call it again with another program path or key; the
    // object and the spy from SetUp are then replaced, because the old spy watches an object that
    // is gone.
    void make(const QString& program, const QString& publicKey) {
        VersionCheck::Setup setup;
        setup.serverUrl = server.url();
        setup.publicKey = publicKey;
        setup.programPath = program;
        // A silent server is given up after a second, well within the ten seconds waitIdle allows.
        setup.http.stallSeconds = 1;
        setup.start = [this](const QString& path, const QString&) {
            started << path;
            return true;
        };
        updates = std::make_unique<UpdateCommands>(network, setup, nullptr);
        // answerYes is read when the question comes, so a test can change the answer without
        // calling make again.
        updates->askYesNo = [this](QWidget*, const QString& question) {
            questions << question;
            return answerYes;
        };
        updates->showMessage = [this](QWidget*, const QString& text, bool) { messages << text; };
        QObject::connect(updates.get(), &UpdateCommands::statusMessage, [this](const QString& t) { status << t; });
        delete closeRequests;
        closeRequests = new QSignalSpy(updates.get(), &UpdateCommands::closeForUpdateRequested);
    }
    // Runs the event loop until no request is under way, and returns true at once when there is
    // none. That is why a second call is harmless where no download follows the check.
    bool waitIdle(int ms = 10000) {
        return QTest::qWaitFor([this] { return !updates->busy(); }, ms);
    }
    bool downloaded() const { return server.requests().contains("/" + VersionCheck::ServerProgramPath()); }
};

} // namespace

TEST_F(UpdateCommandsTest, TheMenuAsksDownloadsAndAsksTheWindowToClose) {
    updates->Update1Click();
    // Read before the event loop has run, so this text must be sent during the click itself.
    EXPECT_EQ(status.value(0), "Checking for new version...");
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(questions, QStringList{"There is a newer version, download now?"});
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(status.contains("Please wait, downloading new version..."));
    EXPECT_EQ(started, QStringList{folder + "brup"});
    EXPECT_EQ(closeRequests->size(), 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(folder + "NewVersion"));
}

TEST_F(UpdateCommandsTest, TheMenuCases) {
    const QString sig = "/" + VersionCheck::ServerProgramPath() + ".sig";
    const struct {
        const char* name;
        bool connected;
        QByteArray version;
        bool yes;
        bool signatureThere;
        QString lastStatus;
        QString message; // the start of the one message shown, or empty
        bool asked;
    } cases[] = {
        {"not connected", false, "171", true, true, "You are not connected to the internet", {}, false},
        {"up to date", true, "170", true, true, "You are using the most up-to-date version", {}, false},
        {"not a number", true, "abc", true, true, "You are using the most up-to-date version", {}, false},
        {"declined", true, "171", false, true, "", {}, true},
        {"no signature", true, "171", true, false, "", "The update could not be verified", true},
    };
    // The cases share one fixture, so the lists are cleared for each. The signature is not put
    // back once removed, so the case without it has to stay last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        status.clear();
        messages.clear();
        questions.clear();
        started.clear();
        network.connected = c.connected;
        answerYes = c.yes;
        server.serve("/version.txt", c.version);
        if (!c.signatureThere) server.remove(sig);
        updates->Update1Click();
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(waitIdle()); // the download, when there is one
        // When nothing was sent, the index is -1 and value() gives an empty string, so an expected
        // "" fits both a cleared status line and an untouched one.
        EXPECT_EQ(status.value(status.size() - 1), c.lastStatus);
        EXPECT_EQ(questions.size(), c.asked ? 1 : 0);
        EXPECT_EQ(messages.size(), c.message.isEmpty() ? 0 : 1);
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(messages.value(0).startsWith(c.message)) << messages.value(0).toStdString();
        }
        EXPECT_TRUE(started.isEmpty());
        EXPECT_FALSE(QFile::exists(folder + "brup"));
        // The spy is not cleared between the cases, so this covers the earlier ones as well.
        EXPECT_EQ(closeRequests->size(), 0);
    }
    EXPECT_EQ(network.askedFor.value(0), server.url());
}

TEST_F(UpdateCommandsTest, AServerThatDoesNotAnswerIsToldWhileTheWindowKeepsAnswering) {
    server.setSilent(true);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    // The request is given up after about a second, time for some 50 ticks of 20 ms. Asking for
    // more than 10 leaves room for a slow machine. A request that blocked the thread would let
    // hardly any through.
    timer.start(20);
    updates->Update1Click();
    ASSERT_TRUE(updates->busy());
    ASSERT_TRUE(waitIdle());
    EXPECT_GT(ticks, 10) << "the window's thread ran its timers while the request waited";
    EXPECT_EQ(status.value(status.size() - 1), UpdateCommands::CannotReachText());
    server.setSilent(false);
}

TEST_F(UpdateCommandsTest, TheStartUpCheckIsQuietUnlessThereIsANewBuild) {
    server.serve("/version.txt", "170");
    updates->CheckVersionAtStart();
    EXPECT_EQ(status.value(0), "Checking for new version...");
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(status.value(status.size() - 1), "") << "cleared in every outcome";
    EXPECT_TRUE(messages.isEmpty());

    server.setSilent(true);
    updates->CheckVersionAtStart();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(status.value(status.size() - 1), "");
    EXPECT_TRUE(messages.isEmpty()) << "an unreachable server is not told at start";
    server.setSilent(false);

    server.serve("/version.txt", "171");
    answerYes = true;
    updates->CheckVersionAtStart();
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(waitIdle());
    // The questions are not cleared between the steps, so a single entry also shows that the two
    // checks before this one asked nothing.
    EXPECT_EQ(questions, QStringList{"There is a newer version, download now?"});
    EXPECT_EQ(closeRequests->size(), 1);
    EXPECT_EQ(status.value(status.size() - 1), "");

    network.connected = false;
    // The earlier steps left their texts in the list. Without clearing it, the check for silence
    // could not hold.
    status.clear();
    updates->CheckVersionAtStart();
    EXPECT_TRUE(status.isEmpty()) << "skipped without a word";
}

TEST_F(UpdateCommandsTest, WithoutAKeyToCheckItNothingIsOfferedOrDownloaded) {
    make(folder + "brimora", "");
    // The server still publishes build 171 with its signature, so a newer build is there to be
    // offered. The refusal has to come before the question and before the program file is
    // requested.
    updates->Update1Click();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(questions.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("The update could not be verified")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("UpdatePublicKey")) << messages[0].toStdString();
    EXPECT_FALSE(downloaded());
}

TEST_F(UpdateCommandsTest, AnInstalledCopyPointsToThePackageManager) {
    WriteFile(folder + "usr/bin/brimora", "installed");
    // What sets this copy apart is its path, which ends in usr/bin/brimora. The key is not a
    // usable one, yet the message expected is about the package manager, so the place of the
    // program counts first.
    make(folder + "usr/bin/brimora", "irrelevant");
    updates->Update1Click();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(questions.isEmpty()) << "nothing to download here";
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Build 171")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("package manager")) << messages[0].toStdString();
    EXPECT_FALSE(downloaded());
}

// The settings dialog's "Check Version" downloads without asking and closes the dialog with Tag -1.
struct CheckVersionButtonTest : UpdateCommandsTest {
    Folders folders;
    IniObject settings;
    FakePlatform platform;
    // As a member of the derived fixture it is destroyed before updates, which it points to, and
    // being declared last but one it also goes before the settings, folders and platform it was
    // built with.
    std::unique_ptr<TfrmSettings> dialog;
    QStringList dialogMessages;

    // May be called again in one test. The new dialog is built before the assignment destroys the
    // old one, and it is given the UpdateCommands object only after that.
    void open() {
        folders = Folders::ForAppFolder(dir.path() + "/app");
        QString error;
        ASSERT_TRUE(CreateDataFolders(folders, &error));
        dialog = std::make_unique<TfrmSettings>(settings, folders, platform, folder + "brimora");
        dialog->showMessage = [this](const QString& text) { dialogMessages << text; };
        dialog->setUpdateCommands(updates.get());
        dialog->show();
    }
    // Found by object name. Renaming the widget in the dialog makes this return null, and the
    // tests would then crash rather than fail.
    QPushButton* button() { return dialog->findChild<QPushButton*>("btnCheckVersion"); }
    QLabel* wait() { return dialog->findChild<QLabel*>("lblWait"); }
};

TEST_F(CheckVersionButtonTest, DownloadsWithoutAskingAndClosesTheDialog) {
    open();
    ASSERT_TRUE(button()->isEnabled());
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);
    button()->click();
    EXPECT_FALSE(button()->isEnabled());
    // isHidden() tells only whether the label itself was hidden. isVisible() would also be false
    // while the label lies on a tab that is not in front.
    EXPECT_FALSE(wait()->isHidden()) << "shown on its tab";
    EXPECT_EQ(wait()->text(), "Please wait...");
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(started, QStringList{folder + "brup"});
    // Tag and the single rejected signal are how the caller of the dialog learns that the updater
    // was started.
    EXPECT_EQ(dialog->Tag, -1);
    EXPECT_EQ(rejected.size(), 1);
    EXPECT_EQ(closeRequests->size(), 0) << "the main window closes through its ordinary close";
}

TEST_F(CheckVersionButtonTest, Cases) {
    const struct {
        const char* name;
        bool connected;
        bool silent;
        QByteArray version;
        QString label; // empty: hidden
        QString message;
    } cases[] = {
        {"not connected", false, false, "171", "You are not connected to the internet", {}},
        {"up to date", true, false, "170", {}, "You are using the most up-to-date version"},
        {"unreachable", true, true, "171", UpdateCommands::CannotReachText(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog for each case, so that the label, the button and Tag do not carry over
        // from the one before.
        open();
        messages.clear();
        network.connected = c.connected;
        server.setSilent(c.silent);
        server.serve("/version.txt", c.version);
        button()->click();
        ASSERT_TRUE(waitIdle());
        server.setSilent(false);
        EXPECT_TRUE(button()->isEnabled());
        EXPECT_EQ(!wait()->isHidden(), !c.label.isEmpty());
        if (!c.label.isEmpty()) {
            EXPECT_EQ(wait()->text(), c.label);
        }
        // This list is filled by the showMessage of UpdateCommands, not by that of the dialog,
        // which writes to dialogMessages.
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(dialog->Tag, 0);
        EXPECT_TRUE(started.isEmpty());
    }
}

TEST_F(CheckVersionButtonTest, ClosingTheDialogCancelsTheRequest) {
    // Without an answer the request is sure to be still running when the dialog is destroyed.
    server.setSilent(true);
    open();
    button()->click();
    ASSERT_TRUE(updates->busy());
    dialog.reset();
    // No event loop runs between the two lines, so destroying the dialog must end the request at
    // once and not wait for the one-second limit.
    EXPECT_FALSE(updates->busy());
    EXPECT_TRUE(messages.isEmpty());
    server.setSilent(false);
}

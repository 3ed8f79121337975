/*
 * Checks how the program learns of a newer build, downloads it and verifies its signature before
 * an updater is started. The first tests take the parts alone: reading the published number,
 * telling a local server address, signing and verifying with Ed25519, and fetching over HTTP.
 * VersionCheckTest then runs them together against a local server, where the version text decides
 * whether the program and its .sig file are needed, and a build that fails verification must not
 * reach the start callback. That callback records its arguments, so these tests run no downloaded
 * program.
 */
#include "LocalHttpServer.h"
#include "online/HttpGet.h"
#include "online/PublishedVersion.h"
#include "online/ReleaseSignature.h"
#include "online/ServerAddress.h"
#include "online/VersionCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>

namespace {

// A new Ed25519 private key in PEM form, as `openssl genpkey -algorithm ed25519` writes it.
QByteArray NewPrivateKey() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // BIO_get_mem_data hands out a pointer into the BIO's own memory, so the bytes are copied
    // here, before BIO_free releases them.
    QByteArray pem(data, size);
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Signed {
    QByteArray signature;
    QString publicKey;
};

// A failure is reported with EXPECT, since the ASSERT macros return without a value and cannot be
// used in a function that returns one.
Signed Sign(const QByteArray& pem, const QString& path) {
    Signed s;
    QString error;
    EXPECT_TRUE(ReleaseSignature::SignFile(pem, path, &s.signature, &s.publicKey, &error)) << error.toStdString();
    return s;
}

// The mask keeps the set-id and sticky bits beside the nine permission bits. A path for which stat
// fails gives 0, which differs from the mode the tests expect.
mode_t Mode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST(PublishedVersion, TheServersTextAgainstThisBuild) {
    // The newer column below holds for build 170 alone, so another build number ends the test here
    // instead of failing row after row.
    ASSERT_EQ(BuildNumber(), 170) << "the project's version is 1.7.0, build 170";
    // Blanks and line ends around the number are dropped, but one inside it, a sign or a hex
    // prefix makes the text invalid, and so does 99999999999, which is too large for a 32-bit int.
    // Invalid text gives -1, which is lower than 170 and so does not count as newer.
    const struct {
        const char* text;
        int number;
        bool newer;
    } cases[] = {
        {"170", 170, false}, {" 171\r\n", 171, true}, {"171", 171, true},         {"abc", -1, false},
        {"", -1, false},     {"\r\n", -1, false},     {"169\n", 169, false},      {"17 1", -1, false},
        {"-171", -1, false}, {"0x200", -1, false},    {"99999999999", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PublishedBuildNumber(c.text), c.number);
        EXPECT_EQ(IsNewerBuild(PublishedBuildNumber(c.text)), c.newer);
    }
}

TEST(ServerAddress, AServerOnThisMachineIsReachableWithoutANetwork) {
    // The 127 block, localhost in either letter case and the IPv6 loopback count as local. A host
    // name that merely begins with the loopback digits does not, and neither does a quad with 256
    // in it, which is no valid address.
    const struct {
        const char* url;
        bool local;
    } cases[] = {
        {"http://127.0.0.1:8000/", true},
        {"http://127.1.2.3/", true},
        {"http://localhost/", true},
        {"http://LOCALHOST:80/", true},
        {"http://[::1]:8080/", true},
        {"https://www.brimora.app/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://128.0.0.1/", false},
        {"http://10.0.0.1/", false},
        {"", false},
        {"http://127.0.0.256/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsServerOnThisMachine(c.url), c.local) << c.url;
}

TEST(ReleaseSignature, OnlyTheConfiguredKeysSignatureOfTheWholeFileVerifies) {
    QTemporaryDir dir;
    const QString program = dir.filePath("brimora");
    QByteArray bytes(100000, 'x');
    bytes[5000] = 'y';
    WriteFile(program, bytes);
    const QByteArray key = NewPrivateKey();
    const Signed good = Sign(key, program);
    const Signed other = Sign(NewPrivateKey(), program);
    ASSERT_EQ(good.signature.size(), 64);
    ASSERT_EQ(QByteArray::fromBase64(good.publicKey.toLatin1()).size(), 32);

    // A signature is 64 bytes and a public key 32, so the 63-byte and 31-byte rows are each one
    // short. The 31-byte key is valid base64, which leaves its length as the reason for refusal.
    const struct {
        const char* name;
        QByteArray data;
        QByteArray signature;
        QString publicKey;
        bool verifies;
    } cases[] = {
        {"good", bytes, good.signature, good.publicKey, true},
        {"wrong key", bytes, other.signature, good.publicKey, false},
        {"signed by the configured key, checked with another", bytes, good.signature, other.publicKey, false},
        {"truncated file", bytes.left(99999), good.signature, good.publicKey, false},
        {"one byte changed", QByteArray(bytes).replace(5000, 1, "z"), good.signature, good.publicKey, false},
        {"missing signature", bytes, {}, good.publicKey, false},
        {"truncated signature", bytes, good.signature.left(63), good.publicKey, false},
        {"no key configured", bytes, good.signature, {}, false},
        {"key that is not base64", bytes, good.signature, "not a key!", false},
        {"key of the wrong size", bytes, good.signature, QString::fromLatin1(QByteArray(31, 'k').toBase64()), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(program, c.data);
        QString error;
        EXPECT_EQ(ReleaseSignature::VerifyFile(program, c.signature, c.publicKey, &error), c.verifies);
        EXPECT_EQ(error.isEmpty(), c.verifies) << error.toStdString();
    }
}

TEST(ReleaseSignature, SigningRefusesWhatIsNotAnEd25519PrivateKey) {
    QTemporaryDir dir;
    WriteFile(dir.filePath("f"), "data");
    QByteArray signature;
    QString publicKey, error;
    EXPECT_FALSE(ReleaseSignature::SignFile("not a key", dir.filePath("f"), &signature, &publicKey, &error));
    EXPECT_TRUE(error.contains("Ed25519")) << error.toStdString();
    EXPECT_FALSE(ReleaseSignature::SignFile(NewPrivateKey(), dir.filePath("missing"), &signature, &publicKey, &error));
}

TEST(HttpGet, AServerThatDoesNotAnswerEndsAfterTheTimeOut) {
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.setSilent(true);
    HttpOptions options;
    options.stallSeconds = 1;
    QByteArray body;
    QElapsedTimer clock;
    clock.start();
    const HttpResult result = HttpGet::FetchBytes(server.url() + "version.txt", &body, options);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.cancelled);
    EXPECT_TRUE(result.error.contains("did not answer")) << result.error.toStdString();
    server.setSilent(false);
}

TEST(HttpGet, CancelEndsARequestThatWaits) {
    LocalHttpServer server;
    server.setSilent(true);
    // The flag is set before the request starts, so the outcome does not depend on timing. The
    // options hold its address, so it has to outlive the fetch.
    std::atomic_bool cancel{true};
    HttpOptions options;
    options.cancel = &cancel;
    QByteArray body;
    const HttpResult result = HttpGet::FetchBytes(server.url() + "version.txt", &body, options);
    EXPECT_TRUE(result.cancelled);
    server.setSilent(false);
}

TEST(HttpGet, OnlyHttpAndHttpsAreFetched) {
    QTemporaryDir dir;
    // The file exists and holds data, so the refusal and the empty body below come from the file
    // scheme and not from a missing file.
    WriteFile(dir.filePath("local"), "secret");
    QByteArray body;
    EXPECT_FALSE(HttpGet::FetchBytes("file://" + dir.filePath("local"), &body).ok);
    EXPECT_TRUE(body.isEmpty());
}

// A portable copy in a temporary folder, a product server on 127.0.0.1 that publishes a signed build 171.
class VersionCheckTest : public ::testing::Test {
protected:
    // Also called again by the signature test for each of its rows. It then makes a new key, signs
    // again and puts the three server paths back, but leaves other files in the folder and the
    // recorded starts as they are.
    void SetUp() override {
        ASSERT_TRUE(server.isListening());
        folder = dir.path() + "/";
        program = folder + "brimora";
        WriteFile(program, "the old program");
        ::chmod(QFile::encodeName(program).constData(), 0751);
        newBuild = QByteArray(4096, 'n') + "build 171";
        signingKey = NewPrivateKey();
        QTemporaryDir scratch;
        WriteFile(scratch.filePath("brimora"), newBuild);
        signedBuild = Sign(signingKey, scratch.filePath("brimora"));
        server.serve("/version.txt", " 171\r\n");
        server.serve("/" + VersionCheck::ServerProgramPath(), newBuild);
        server.serve("/" + VersionCheck::ServerProgramPath() + ".sig", signedBuild.signature);
    }

    VersionCheck makeCheck(const QString& programPath = {}) {
        VersionCheck::Setup setup;
        setup.serverUrl = server.url();
        setup.publicKey = signedBuild.publicKey;
        setup.programPath = programPath.isEmpty() ? program : programPath;
        setup.http.stallSeconds = 2;
        // Takes the place of starting a process: it notes the program and the folder it is given
        // and reports success. It captures this, so a check must not outlive the fixture.
        setup.start = [this](const QString& started, const QString& in) {
            starts << started + " in " + in;
            return true;
        };
        return VersionCheck(setup);
    }

    // The files of the folder besides the program.
    QStringList leftovers() const {
        // Hidden files are listed too, because a temporary download with a leading dot would
        // otherwise stay unnoticed.
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.removeAll("brimora");
        names.sort();
        return names;
    }

    LocalHttpServer server;
    QTemporaryDir dir;
    QString folder, program;
    QByteArray newBuild, signingKey;
    Signed signedBuild;
    QStringList starts;
};

TEST_F(VersionCheckTest, TheCheckReadsTheVersionText) {
    // Text that is no number counts as up to date, while a status of 500 or 404 means the server
    // cannot be reached, even though the body of those rows says 171.
    const struct {
        const char* name;
        QByteArray text;
        int status;
        VersionCheck::Outcome outcome;
    } cases[] = {
        {"same build", "170", 200, VersionCheck::Outcome::UpToDate},
        {"newer between blanks", " 171\r\n", 200, VersionCheck::Outcome::Newer},
        {"not a number", "abc", 200, VersionCheck::Outcome::UpToDate},
        {"empty", "", 200, VersionCheck::Outcome::UpToDate},
        {"server error", "171", 500, VersionCheck::Outcome::CannotReach},
        {"missing", "171", 404, VersionCheck::Outcome::CannotReach},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.serve("/version.txt", c.text, c.status);
        const VersionCheck::Result result = makeCheck().CheckVersion(true);
        EXPECT_EQ(result.outcome, c.outcome) << result.detail.toStdString();
        // Without checkOnly an up-to-date build downloads nothing.
        if (c.outcome == VersionCheck::Outcome::UpToDate) {
            EXPECT_EQ(makeCheck().CheckVersion(false).outcome, c.outcome);
        }
    }
    EXPECT_FALSE(server.requests().contains("/" + VersionCheck::ServerProgramPath()));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
    EXPECT_TRUE(starts.isEmpty());
}

TEST_F(VersionCheckTest, ASignedBuildIsHandedToTheUpdaterWithTheProgramsModeBits) {
    const VersionCheck::Result result = makeCheck().CheckVersion(false);
    ASSERT_EQ(result.outcome, VersionCheck::Outcome::UpdaterStarted) << result.detail.toStdString();
    EXPECT_EQ(result.publishedBuild, 171);
    EXPECT_EQ(ReadFile(folder + "NewVersion"), newBuild);
    // Both files hold the new build: NewVersion is the download, and brup is the copy that gets
    // started and is to replace the program.
    EXPECT_EQ(ReadFile(folder + "brup"), newBuild);
    EXPECT_EQ(Mode(folder + "NewVersion"), 0751u);
    EXPECT_EQ(Mode(folder + "brup"), 0751u);
    EXPECT_EQ(ReadFile(program), "the old program") << "the updater replaces it, not the check";
    EXPECT_EQ(starts, QStringList{folder + "brup in " + folder});
    EXPECT_EQ(leftovers(), (QStringList{"NewVersion", "brup"}));
}

TEST_F(VersionCheckTest, ADownloadWithoutTheConfiguredKeysSignatureIsRemovedAndNothingStarts) {
    const QString sig = "/" + VersionCheck::ServerProgramPath() + ".sig";
    const QString exe = "/" + VersionCheck::ServerProgramPath();
    // newBuild is 4096 + 9 = 4105 bytes long. The truncated row serves 4104 of them, which passes
    // as a download and fails at the signature, while the 512-byte page is turned down earlier, as
    // a failed download.
    const struct {
        const char* name;
        std::function<void()> change;
        VersionCheck::Outcome outcome;
    } cases[] = {
        {"missing signature", [&] { server.remove(sig); }, VersionCheck::Outcome::NotVerified},
        {"signed with another key",
         [&] {
             QTemporaryDir scratch;
             WriteFile(scratch.filePath("b"), newBuild);
             server.serve(sig, Sign(NewPrivateKey(), scratch.filePath("b")).signature);
         },
         VersionCheck::Outcome::NotVerified},
        {"truncated download", [&] { server.serve(exe, newBuild.left(newBuild.size() - 1)); },
         VersionCheck::Outcome::NotVerified},
        {"an error page of 512 bytes", [&] { server.serve(exe, QByteArray(512, 'e')); },
         VersionCheck::Outcome::DownloadFailed},
        {"download missing", [&] { server.remove(exe); }, VersionCheck::Outcome::DownloadFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the change of the row before, which may have removed or replaced a served file,
        // and must run before c.change spoils the new state.
        SetUp();
        // An older download lies ready so that the check has something to clear away: after a
        // failed verification NewVersion must be gone, whether old or new.
        WriteFile(folder + "NewVersion", "an earlier download");
        c.change();
        const VersionCheck::Result result = makeCheck().CheckVersion(false);
        EXPECT_EQ(result.outcome, c.outcome) << result.detail.toStdString();
        EXPECT_FALSE(result.detail.isEmpty());
        EXPECT_FALSE(QFile::exists(folder + "brup"));
        if (c.outcome == VersionCheck::Outcome::NotVerified) {
            EXPECT_FALSE(QFile::exists(folder + "NewVersion"));
        }
        QStringList rest = leftovers();
        // A failed download may leave the earlier NewVersion in place, so it is taken out before
        // the rest is required to be empty.
        rest.removeAll("NewVersion");
        EXPECT_TRUE(rest.isEmpty()) << "no temporary file stays: " << rest.join(", ").toStdString();
        EXPECT_TRUE(starts.isEmpty());
    }
}

TEST_F(VersionCheckTest, WithoutAConfiguredKeyNothingIsDownloaded) {
    // publicKey is left unset. The check has to stop before the download, since without a key
    // nothing could be verified, and its message must name the setting UpdatePublicKey.
    VersionCheck::Setup setup;
    setup.serverUrl = server.url();
    setup.programPath = program;
    setup.start = [this](const QString& started, const QString&) {
        starts << started;
        return true;
    };
    const VersionCheck::Result result = VersionCheck(setup).CheckVersion(false);
    EXPECT_EQ(result.outcome, VersionCheck::Outcome::NotVerified);
    EXPECT_TRUE(result.detail.contains("UpdatePublicKey")) << result.detail.toStdString();
    EXPECT_FALSE(server.requests().contains("/" + VersionCheck::ServerProgramPath()));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(VersionCheckTest, AnInstalledCopyLeavesTheUpdateToThePackageManager) {
    ASSERT_TRUE(QDir(folder).mkpath("usr/bin"));
    const QString installed = folder + "usr/bin/brimora";
    WriteFile(installed, "installed");
    VersionCheck check = makeCheck(installed);
    EXPECT_FALSE(check.CanReplaceItself());
    EXPECT_TRUE(makeCheck().CanReplaceItself());
    // Asked to check alone, an installed copy still reports the newer build. The difference shows
    // on the next call, which would update: it ends as PackageManaged and fetches no program.
    EXPECT_EQ(check.CheckVersion(true).outcome, VersionCheck::Outcome::Newer);
    const VersionCheck::Result result = check.CheckVersion(false);
    EXPECT_EQ(result.outcome, VersionCheck::Outcome::PackageManaged);
    EXPECT_EQ(result.publishedBuild, 171);
    EXPECT_EQ(QDir(folder + "usr/bin").entryList(QDir::Files), QStringList{"brimora"});
    EXPECT_FALSE(server.requests().contains("/" + VersionCheck::ServerProgramPath()));
}

TEST_F(VersionCheckTest, AnUnreachableServerIsToldAsSuch) {
    server.setSilent(true);
    const VersionCheck::Result result = makeCheck().CheckVersion(true);
    EXPECT_EQ(result.outcome, VersionCheck::Outcome::CannotReach);
    EXPECT_FALSE(result.detail.isEmpty());
    server.setSilent(false);
}

#include "settings/SecretKeeper.h"
#include "settings/SettingsFile.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A keyring that can come and go between runs; its entries stay.
class TestKeyring : public SecretStore {
public:
    bool available() override { return up; }
    Status read(const QString& key, QString* value, QString*) override {
        if (!up) return Status::Unavailable;
        if (!entries.contains(key)) return Status::NotFound;
        *value = entries.value(key);
        return Status::Ok;
    }
    Status write(const QString& key, const QString& value, QString* error) override {
        if (!up) return Status::Unavailable;
        if (refuse) {
            *error = "access denied";
            return Status::Failed;
        }
        entries[key] = value;
        return Status::Ok;
    }
    Status remove(const QString& key, QString*) override {
        if (!up) return Status::Unavailable;
        return entries.remove(key) ? Status::Ok : Status::NotFound;
    }
    bool up = false;
    bool refuse = false;
    QMap<QString, QString> entries;
};

struct SecretKeeperTest : ::testing::Test {
    QTemporaryDir dir;
    TestKeyring keyring;
    QString folder() const { return dir.path() + "/"; }

    // One run of the program: loads the settings file, attaches the secrets, saves when asked to.
    struct Run {
        IniObject settings;
        std::unique_ptr<SecretKeeper> keeper;
        QStringList problems;
    };
    std::unique_ptr<Run> start() {
        auto run = std::make_unique<Run>();
        LoadSettings(folder() + "BrimoraSettings.stm", run->settings);
        run->keeper = std::make_unique<SecretKeeper>(keyring, run->settings);
        bool changed = false;
        run->problems = run->keeper->Attach(folder(), &changed);
        if (changed) {
            EXPECT_TRUE(SaveSettings(folder(), run->settings));
        }
        return run;
    }
    QStringList fileLines() {
        IniObject plain;
        LoadSettings(folder() + "BrimoraSettings.stm", plain);
        return plain.lines();
    }
    void writeFile(const QString& pass) {
        IniObject s;
        s.writeString("Email", "Email", "ann@example.org");
        s.writeString("Email", "Pass", pass);
        ASSERT_TRUE(SaveSettings(folder(), s));
    }
};

} // namespace

TEST_F(SecretKeeperTest, WithoutAKeyringThePasswordStaysInTheSettingsFile) {
    writeFile("s3cret");
    auto run = start();
    EXPECT_TRUE(run->problems.isEmpty());
    EXPECT_EQ(run->settings.readString("Email", "Pass", {}), "s3cret");
    EXPECT_TRUE(fileLines().contains("Pass=s3cret"));
    EXPECT_TRUE(keyring.entries.isEmpty());
}

// The first start that finds a keyring moves the password there; the file keeps only the mark, the next start
// takes the password from the keyring, and a password changed in the settings goes there too.
TEST_F(SecretKeeperTest, APasswordMovesIntoTheKeyringAndTheFileKeepsNoCopy) {
    writeFile("s3cret");
    keyring.up = true;
    auto run = start();
    EXPECT_TRUE(run->problems.isEmpty());
    EXPECT_EQ(run->settings.readString("Email", "Pass", {}), "s3cret") << "the run goes on with it";
    ASSERT_EQ(keyring.entries.size(), 1);
    EXPECT_EQ(keyring.entries.first(), "s3cret");
    EXPECT_TRUE(keyring.entries.firstKey().contains(folder()));
    QStringList lines = fileLines();
    EXPECT_FALSE(lines.join('\n').contains("s3cret"));
    EXPECT_TRUE(lines.contains("PassInKeyring=1"));

    auto next = start();
    EXPECT_TRUE(next->problems.isEmpty());
    EXPECT_EQ(next->settings.readString("Email", "Pass", {}), "s3cret");

    // The settings dialog changes it: written to the file without it, then to the keyring.
    next->settings.writeString("Email", "Pass", "n3w");
    ASSERT_TRUE(SaveSettings(folder(), next->settings));
    bool changed = true;
    EXPECT_TRUE(next->keeper->Store(&changed).isEmpty());
    EXPECT_FALSE(changed);
    EXPECT_EQ(keyring.entries.first(), "n3w");
    EXPECT_FALSE(fileLines().join('\n').contains("n3w"));
}

// The keyring goes (another desktop, a session without it): nothing fails silently, the user learns where the
// password is and types it again, and it is then kept in the file.
TEST_F(SecretKeeperTest, AKeyringThatIsGoneIsToldAndThePasswordAskedForAgain) {
    writeFile("s3cret");
    keyring.up = true;
    start();
    keyring.up = false;
    auto run = start();
    ASSERT_EQ(run->problems.size(), 1);
    EXPECT_TRUE(run->problems.first().contains("desktop's keyring, which cannot be reached now"));
    EXPECT_TRUE(run->problems.first().contains("Type it again"));
    EXPECT_FALSE(run->keeper->MissingReason(SecretKeeper::Secrets().first()).isEmpty());
    EXPECT_EQ(keyring.entries.size(), 1) << "the keyring's copy is not touched";

    run->settings.writeString("Email", "Pass", "typed");
    bool changed = false;
    EXPECT_TRUE(run->keeper->Store(&changed).isEmpty());
    EXPECT_TRUE(changed);
    ASSERT_TRUE(SaveSettings(folder(), run->settings));
    EXPECT_TRUE(fileLines().contains("Pass=typed"));
    EXPECT_TRUE(fileLines().contains("PassInKeyring=0"));
    EXPECT_TRUE(run->keeper->MissingReason(SecretKeeper::Secrets().first()).isEmpty());

    // A keyring that lost its entry is told as well.
    keyring.up = true;
    start(); // "typed" moves over
    keyring.entries.clear();
    auto lost = start();
    ASSERT_EQ(lost->problems.size(), 1);
    EXPECT_TRUE(lost->problems.first().contains("was not found in the desktop's keyring"));
}

TEST_F(SecretKeeperTest, AKeyringThatRefusesLeavesThePasswordInTheFile) {
    writeFile("s3cret");
    keyring.up = true;
    keyring.refuse = true;
    auto run = start();
    ASSERT_EQ(run->problems.size(), 1);
    EXPECT_TRUE(run->problems.first().contains("access denied"));
    EXPECT_TRUE(fileLines().contains("Pass=s3cret"));
}

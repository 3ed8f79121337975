// The secrets against a real keyring: GNOME Keyring on a private D-Bus session (run_keyring_tests.sh starts
// both). The first run moves a password from the settings file into the keyring; a second run of the same
// folder finds it there; a run with no session bus (the keyring gone) says where the password went.
#include "platform/x11/KeychainSecretStore.h"
#include "settings/SecretKeeper.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

QString Folder() {
    return qEnvironmentVariable("BRIMORA_KEYRING_FOLDER") + "/";
}

QStringList FileLines() {
    IniObject plain;
    LoadSettings(Folder() + "BrimoraSettings.stm", plain);
    return plain.lines();
}

} // namespace

TEST(Keyring, APasswordMovesIntoTheKeyringAndIsFoundThereAgain) {
    KeychainSecretStore store;
    ASSERT_TRUE(store.available()) << "GNOME Keyring answers on the private session bus";
    QDir().mkpath(Folder());
    {
        IniObject s;
        s.writeString("Email", "Email", "ann@example.org");
        s.writeString("Email", "Pass", "pä55 word");
        ASSERT_TRUE(SaveSettings(Folder(), s));
    }
    {
        IniObject settings;
        LoadSettings(Folder() + "BrimoraSettings.stm", settings);
        SecretKeeper keeper(store, settings);
        bool changed = false;
        EXPECT_TRUE(keeper.Attach(Folder(), &changed).isEmpty());
        EXPECT_TRUE(changed);
        ASSERT_TRUE(SaveSettings(Folder(), settings));
    }
    const QString file = FileLines().join('\n');
    EXPECT_FALSE(file.contains("pä55")) << file.toStdString();
    EXPECT_TRUE(file.contains("PassInKeyring=1"));

    IniObject settings;
    LoadSettings(Folder() + "BrimoraSettings.stm", settings);
    SecretKeeper keeper(store, settings);
    bool changed = false;
    EXPECT_TRUE(keeper.Attach(Folder(), &changed).isEmpty());
    EXPECT_EQ(settings.readString("Email", "Pass", {}), "pä55 word");
}

TEST(KeyringGone, TheUserIsToldWhereThePasswordWent) {
    KeychainSecretStore store;
    ASSERT_FALSE(store.available());
    IniObject settings;
    LoadSettings(Folder() + "BrimoraSettings.stm", settings);
    SecretKeeper keeper(store, settings);
    bool changed = false;
    const QStringList problems = keeper.Attach(Folder(), &changed);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.first().contains("kept in the desktop's keyring, which cannot be reached now"));
    EXPECT_FALSE(changed);
}

#pragma once

#include "settings/IniObject.h"
#include "settings/SecretStore.h"

#include <QStringList>

// Keeps the secrets of the settings (the e-mail password Email/Pass, the sharing token AccessToken) in the
// desktop's keyring when there is one: the settings object holds their values for the run, the settings file
// holds none, only a mark that says the keyring has them. Without a keyring they stay in the enciphered
// settings file. A value in the file moves into the keyring the first time a keyring is found; when the
// keyring later goes, the mark tells the user where the secret went and that it must be typed again.
class SecretKeeper {
public:
    struct Secret {
        const char* section;
        const char* key;
        const char* marker; // the key of the mark, in the same section
        const char* what;   // for the user: "e-mail password"
    };
    static const QList<Secret>& Secrets();

    SecretKeeper(SecretStore& store, IniObject& settings);

    // After a data folder's settings were loaded (their settings folder names the keyring's entries): moves
    // secrets from the file into the keyring, or takes them from there. changed is set when the settings
    // object must be saved; the answer lists what the user must be told.
    QStringList Attach(const QString& settingsFolder, bool* changed);
    // After the secrets may have changed in the settings object (the settings dialog's OK): writes them to
    // the keyring, or to the file when there is none. changed as above.
    QStringList Store(bool* changed);

    // Why a secret is empty when the user must be asked for it again (its keyring is gone); empty otherwise.
    QString MissingReason(const Secret& secret) const;
    bool usesKeyring() const { return m_keyring; }

private:
    QString entryName(const Secret& secret) const;

    SecretStore& m_store;
    IniObject& m_settings;
    QString m_settingsFolder;
    bool m_keyring = false;
    QStringList m_missing; // the keys whose mark says "in the keyring" and whose value it could not give
};

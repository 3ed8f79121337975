#include "settings/SecretKeeper.h"

const QList<SecretKeeper::Secret>& SecretKeeper::Secrets() {
    static const QList<Secret> secrets{
        {"Email", "Pass", "PassInKeyring", "e-mail password"},
        {"General Settings", "AccessToken", "AccessTokenInKeyring", "Facebook access token"},
    };
    return secrets;
}

namespace {
bool HasSecrets(const IniObject& settings) {
    for (const SecretKeeper::Secret& s : SecretKeeper::Secrets()) {
        if (!settings.readString(s.section, s.key, {}).isEmpty() || settings.readBool(s.section, s.marker, false))
            return true;
    }
    return false;
}
} // namespace

SecretKeeper::SecretKeeper(SecretStore& store, IniObject& settings) : m_store(store), m_settings(settings) {}

QString SecretKeeper::entryName(const Secret& secret) const {
    // One entry per data folder: each has its own e-mail settings.
    return QStringLiteral("%1/%2 (%3)").arg(QLatin1String(secret.section), QLatin1String(secret.key), m_settingsFolder);
}

QStringList SecretKeeper::Attach(const QString& settingsFolder, bool* changed) {
    m_settingsFolder = settingsFolder;
    m_missing.clear();
    *changed = false;
    QStringList problems;
    // Without a secret to keep the keyring is not asked (a locked one would ask the user to unlock it).
    m_keyring = HasSecrets(m_settings) && m_store.available();
    for (const Secret& s : Secrets()) {
        const QString value = m_settings.readString(s.section, s.key, {});
        const bool marked = m_settings.readBool(s.section, s.marker, false);
        if (!m_keyring) {
            if (marked && value.isEmpty()) {
                m_missing << s.key;
                problems << QStringLiteral("The %1 is kept in the desktop's keyring, which cannot be reached now. "
                                           "Type it again in the settings to keep it in the settings file.")
                                .arg(QLatin1String(s.what));
            }
            continue;
        }
        // With a keyring the file never holds the secret, even for a moment (a value typed later included).
        m_settings.setKeptOutOfFile(s.section, s.key, true);
        QString error;
        if (!value.isEmpty()) {
            // A value in the file (the first start with a keyring, or typed while there was none) moves over.
            if (m_store.write(entryName(s), value, &error) != SecretStore::Status::Ok) {
                m_settings.setKeptOutOfFile(s.section, s.key, false);
                problems << QStringLiteral("The %1 stays in the settings file: the keyring refused it (%2).")
                                .arg(QLatin1String(s.what), error);
                continue;
            }
            m_settings.writeBool(s.section, s.marker, true);
            *changed = true;
            continue;
        }
        if (!marked) continue;
        QString stored;
        const SecretStore::Status status = m_store.read(entryName(s), &stored, &error);
        if (status == SecretStore::Status::Ok) {
            m_settings.writeString(s.section, s.key, stored);
        } else {
            m_missing << s.key;
            problems << QStringLiteral("The %1 was not found in the desktop's keyring%2. Type it again in the "
                                       "settings.")
                            .arg(QLatin1String(s.what), error.isEmpty() ? QString() : " (" + error + ")");
        }
    }
    return problems;
}

QStringList SecretKeeper::Store(bool* changed) {
    *changed = false;
    QStringList problems;
    if (!m_keyring) m_keyring = HasSecrets(m_settings) && m_store.available();
    for (const Secret& s : Secrets()) {
        const QString value = m_settings.readString(s.section, s.key, {});
        const bool marked = m_settings.readBool(s.section, s.marker, false);
        if (!value.isEmpty()) m_missing.removeAll(QString::fromLatin1(s.key));
        QString error;
        if (m_keyring) {
            const SecretStore::Status status =
                value.isEmpty() ? m_store.remove(entryName(s), &error) : m_store.write(entryName(s), value, &error);
            if (status == SecretStore::Status::Ok || (value.isEmpty() && status == SecretStore::Status::NotFound)) {
                m_settings.setKeptOutOfFile(s.section, s.key, true);
                if (marked != !value.isEmpty()) {
                    m_settings.writeBool(s.section, s.marker, !value.isEmpty());
                    *changed = true;
                }
                continue;
            }
            problems << QStringLiteral("The %1 is kept in the settings file: the keyring refused it (%2).")
                            .arg(QLatin1String(s.what), error);
        }
        // No keyring: the value goes into the file, and the mark no longer holds once a value was typed.
        if (m_settings.isKeptOutOfFile(s.section, s.key)) {
            m_settings.setKeptOutOfFile(s.section, s.key, false);
            *changed = true;
        }
        if (marked && !value.isEmpty()) {
            m_settings.writeBool(s.section, s.marker, false);
            *changed = true;
        }
    }
    return problems;
}

QString SecretKeeper::MissingReason(const Secret& secret) const {
    if (!m_missing.contains(QString::fromLatin1(secret.key))) return {};
    return m_keyring ? QStringLiteral("The %1 was not found in the desktop's keyring: type it again in the settings.")
                           .arg(QLatin1String(secret.what))
                     : QStringLiteral("The %1 is kept in the desktop's keyring, which cannot be reached now: type it "
                                      "again in the settings.")
                           .arg(QLatin1String(secret.what));
}

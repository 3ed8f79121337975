#pragma once

#include "settings/SecretStore.h"

// The desktop's keyring (GNOME Keyring, KWallet, KeePassXC: whatever serves the Secret Service) through
// QtKeychain, under the service name "Brimora". Each call waits for the keyring's answer, events running.
class KeychainSecretStore : public SecretStore {
public:
    bool available() override;
    Status read(const QString& key, QString* value, QString* error) override;
    Status write(const QString& key, const QString& value, QString* error) override;
    Status remove(const QString& key, QString* error) override;
};

#pragma once

#include "settings/SecretStore.h"

#include <QMap>

// A keyring for tests: entries in memory; without a keyring by default, as on a desktop without one.
class FakeSecretStore : public SecretStore {
public:
    bool available() override { return isAvailable; }
    Status read(const QString& key, QString* value, QString* error) override;
    Status write(const QString& key, const QString& value, QString* error) override;
    Status remove(const QString& key, QString* error) override;

    bool isAvailable = false;
    QMap<QString, QString> entries;

    // What CreateSecretStore makes next: available or not, with these entries.
    static bool nextAvailable;
    static QMap<QString, QString>* nextEntries; // shared with the test when set
    static FakeSecretStore* last;
};

#include "platform/fake/FakeSecretStore.h"

#include "platform/SecretStoreFactory.h"

bool FakeSecretStore::nextAvailable = false;
QMap<QString, QString>* FakeSecretStore::nextEntries = nullptr;
FakeSecretStore* FakeSecretStore::last = nullptr;

SecretStore::Status FakeSecretStore::read(const QString& key, QString* value, QString* error) {
    if (!isAvailable) {
        *error = QStringLiteral("no keyring");
        return Status::Unavailable;
    }
    QMap<QString, QString>& all = nextEntries ? *nextEntries : entries;
    if (!all.contains(key)) return Status::NotFound;
    *value = all.value(key);
    return Status::Ok;
}

SecretStore::Status FakeSecretStore::write(const QString& key, const QString& value, QString* error) {
    if (!isAvailable) {
        *error = QStringLiteral("no keyring");
        return Status::Unavailable;
    }
    (nextEntries ? *nextEntries : entries)[key] = value;
    return Status::Ok;
}

SecretStore::Status FakeSecretStore::remove(const QString& key, QString* error) {
    if (!isAvailable) {
        *error = QStringLiteral("no keyring");
        return Status::Unavailable;
    }
    return (nextEntries ? *nextEntries : entries).remove(key) ? Status::Ok : Status::NotFound;
}

std::unique_ptr<SecretStore> CreateSecretStore() {
    auto store = std::make_unique<FakeSecretStore>();
    store->isAvailable = FakeSecretStore::nextAvailable;
    FakeSecretStore::last = store.get();
    return store;
}

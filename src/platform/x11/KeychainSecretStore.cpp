#include "platform/x11/KeychainSecretStore.h"

#include "platform/SecretStoreFactory.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {

const QString Service = QStringLiteral("Brimora");

SecretStore::Status Run(QKeychain::Job& job, QString* error) {
    job.setAutoDelete(false);
    // Never the plain-file fallback: a secret goes to a keyring or stays in the enciphered settings.
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    switch (job.error()) {
    case QKeychain::NoError:
        return SecretStore::Status::Ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        if (error) *error = job.errorString();
        return SecretStore::Status::Unavailable;
    default:
        if (error) *error = job.errorString();
        return SecretStore::Status::Failed;
    }
}

} // namespace

bool KeychainSecretStore::available() {
    // A read of an entry that is never written: a keyring answers "not found".
    QString value, error;
    const Status status = read(QStringLiteral("keyring check"), &value, &error);
    return status == Status::Ok || status == Status::NotFound;
}

SecretStore::Status KeychainSecretStore::read(const QString& key, QString* value, QString* error) {
    QKeychain::ReadPasswordJob job(Service);
    job.setKey(key);
    const Status status = Run(job, error);
    if (status == Status::Ok) *value = job.textData();
    return status;
}

SecretStore::Status KeychainSecretStore::write(const QString& key, const QString& value, QString* error) {
    QKeychain::WritePasswordJob job(Service);
    job.setKey(key);
    job.setTextData(value);
    return Run(job, error);
}

SecretStore::Status KeychainSecretStore::remove(const QString& key, QString* error) {
    QKeychain::DeletePasswordJob job(Service);
    job.setKey(key);
    return Run(job, error);
}

std::unique_ptr<SecretStore> CreateSecretStore() {
    return std::make_unique<KeychainSecretStore>();
}

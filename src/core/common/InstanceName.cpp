/*
 * Hashes the cleaned path of the lock file and puts 16 hex digits of it after the user name, which
 * keeps the name short.
 */
#include "common/InstanceName.h"

#include <QCryptographicHash>
#include <QDir>

QString InstanceServerName(const QString& settingsFolder) {
    const QString lockPath = QDir(settingsFolder).filePath(InstanceLockFileName());
    const QByteArray hash = QCryptographicHash::hash(QDir::cleanPath(lockPath).toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("brimora-%1-%2").arg(qEnvironmentVariable("USER"), QString::fromLatin1(hash.toHex().left(16)));
}

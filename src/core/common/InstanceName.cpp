#include "common/InstanceName.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

bool IsPrivateFolder(const QString& folder) {
    struct stat info {};
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QStringList InstanceServerPaths(const QString& settingsFolder) {
    QStringList paths;
    // One runtime folder serves every data folder of the user: the name tells them apart.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && IsPrivateFolder(runtime)) {
        const QString lockPath = QDir(settingsFolder).filePath(InstanceLockFileName());
        const QByteArray hash = QCryptographicHash::hash(QDir::cleanPath(lockPath).toUtf8(), QCryptographicHash::Sha1);
        paths << QDir(runtime).filePath(
            QStringLiteral("brimora-%1.sock").arg(QString::fromLatin1(hash.toHex().left(16))));
    }
    if (IsPrivateFolder(settingsFolder)) paths << QDir(settingsFolder).filePath(QStringLiteral("brimora.sock"));
    return paths;
}

#include "common/InstanceName.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

bool IsPrivateFolder(const QString& folder) {
    struct stat info {};
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QStringList InstanceServerPaths(const QString& settingsFolder) {
    QStringList paths;
    // The folder as the disk names it: "data", "./data" and a link to it reach the same program. An absolute
    // path also keeps the socket out of the shared temporary folder, where a bare name would go.
    const QString canonical = QFileInfo(settingsFolder).canonicalFilePath();
    const QString folder =
        canonical.isEmpty() ? QDir::cleanPath(QFileInfo(settingsFolder).absoluteFilePath()) : canonical;
    // One runtime folder serves every data folder of the user: the name tells them apart.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && IsPrivateFolder(runtime)) {
        const QString lockPath = QDir(folder).filePath(InstanceLockFileName());
        const QByteArray hash = QCryptographicHash::hash(lockPath.toUtf8(), QCryptographicHash::Sha1);
        paths << QDir(runtime).filePath(
            QStringLiteral("brimora-%1.sock").arg(QString::fromLatin1(hash.toHex().left(16))));
    }
    if (IsPrivateFolder(folder)) paths << QDir(folder).filePath(QStringLiteral("brimora.sock"));
    return paths;
}

#include "common/InstanceSocket.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

QString InstanceServerName(const QString& settingsFolder) {
    // The same folder reached by another spelling (relative, through a link) names the same socket.
    QString folder = QFileInfo(settingsFolder).canonicalFilePath();
    if (folder.isEmpty()) folder = QDir::cleanPath(QFileInfo(settingsFolder).absoluteFilePath());
    const QString lockPath = QDir(folder).filePath(QStringLiteral("brimora.lock"));
    const QByteArray hash = QCryptographicHash::hash(lockPath.toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("brimora-%1-%2")
        .arg(qEnvironmentVariable("USER"), QString::fromLatin1(hash.toHex().left(16)));
}

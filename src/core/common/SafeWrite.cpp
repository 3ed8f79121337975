#include "common/SafeWrite.h"

#include <QSaveFile>

bool SafeWrite(const QString& path, const QByteArray& bytes, QString* errorText, bool ownerOnly) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    if (ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (errorText)
            *errorText = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

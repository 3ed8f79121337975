#include "repository/ContainerWriter.h"

#include "common/SafeWrite.h"

#include <QFile>

bool ContainerWriter::append(const QString& path, qint64 size, const QByteArray& bytes, QString* error) {
    QFile file(path);
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("Cannot write %1: %2").arg(path, why);
        if (file.isOpen() && file.size() > size) file.resize(size);
        return false;
    };
    if (!file.exists()) return fail(QStringLiteral("the file is missing"));
    if (!file.open(QIODevice::ReadWrite)) return fail(file.errorString());
    if (file.size() < size) return fail(QStringLiteral("the file is shorter than expected"));
    if (file.size() > size && !file.resize(size)) return fail(file.errorString());
    if (!file.seek(size) || file.write(bytes) != bytes.size() || !file.flush()) return fail(file.errorString());
    return true;
}

bool ContainerWriter::replace(const QString& path, const QByteArray& bytes, QString* error) {
    return SafeWrite(path, bytes, error);
}

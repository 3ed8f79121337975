#include "repository/ContainerWriter.h"

#include "common/SafeWrite.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

bool ContainerWriter::append(const QString& path, qint64 size, const Pieces& pieces, QString* error) {
    QFile file(path);
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("Cannot write %1: %2").arg(path, why);
        if (file.isOpen() && file.size() > size) file.resize(size);
        return false;
    };
    if (!file.exists()) return fail(QStringLiteral("the file is missing"));
    // Unbuffered: a refused write fails here, and no bytes wait in a buffer to be written after the cut.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) return fail(file.errorString());
    if (file.size() < size) return fail(QStringLiteral("the file is shorter than expected"));
    if (file.size() > size && !file.resize(size)) return fail(file.errorString());
    if (!file.seek(size)) return fail(file.errorString());
    for (QByteArray piece = pieces(); !piece.isEmpty(); piece = pieces())
        if (file.write(piece) != piece.size()) return fail(file.errorString());
    if (!file.flush()) return fail(file.errorString());
    // The record counts as saved only once it is on the disk: a full disk may refuse it only now.
    if (::fsync(file.handle()) != 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

bool ContainerWriter::replace(const QString& path, const ReplacePieces& pieces, QString* error) {
    SafeWriteStream out(path);
    if (!out.open(error)) return false;
    for (;;) {
        const std::optional<QByteArray> piece = pieces();
        if (!piece) {
            out.abandon();
            if (error) *error = QStringLiteral("Cannot write %1: the items to write could not be read").arg(path);
            return false;
        }
        if (piece->isEmpty()) break;
        if (!out.write(piece->constData(), piece->size())) break;
    }
    return out.commit(error);
}

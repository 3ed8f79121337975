/*
 * Builds text records with predictable fields, and simulates a disk that runs out of room partway
 * through an append.
 */
#include "ItemFixtures.h"

#include <QFile>

ItemRecord TextItem(const QString& text, qint32 id, QDateTime lastUsed) {
    ItemRecord r;
    r.ID = id;
    r.Caption = text.section('\n', 0, 0).trimmed();
    r.TheContent = text + "\r\n";
    // Without a valid date the id sets the time: id 5 gives 08:00:05 on 1 March 2026, so small ids
    // sort in id order.
    r.LastUsed = lastUsed.isValid() ? lastUsed : QDateTime(QDate(2026, 3, 1), QTime(8, 0).addSecs(id));
    r.CopiedFrom = "Editor";
    r.ApplicationName = "editor";
    r.ItemSize = r.TheContent.size() / 1024.0;
    return r;
}

bool FailingWriter::append(const QString& path, qint64 size, const Pieces& pieces, QString* error) {
    ++appends;
    if (allowedBytes < 0) return ContainerWriter::append(path, size, pieces, error);
    // An empty piece ends the data, so pieces must be called until it returns one.
    QByteArray bytes;
    for (QByteArray piece = pieces(); !piece.isEmpty(); piece = pieces())
        bytes += piece;
    QFile f(path);
    f.open(QIODevice::ReadWrite);
    // Anything past size is dropped first, so the partial write starts exactly there.
    f.resize(size);
    f.seek(size);
    f.write(bytes.left(allowedBytes)); // the part that fitted stays behind, as after ENOSPC
    if (error) *error = "No space left on device";
    return false;
}

bool FailingWriter::replace(const QString& path, const ReplacePieces& pieces, QString* error) {
    if (allowedBytes < 0) return ContainerWriter::replace(path, pieces, error);
    if (error) *error = "No space left on device";
    return false;
}

#pragma once

#include "repository/ItemRows.h"

#include <QString>

class QFile;

// What an index knows of the item log it was made from, and what the log's reader needs to go on reading
// after the bytes the index covers.
struct IndexedLog {
    qint64 plainSize = 0;  // bytes of the log the index covers: the header and every record up to there
    quint16 keyAtEnd = 0;  // the cipher's running key after those bytes
    qint64 headerSize = 0; // bytes of the log's header
    qint64 nextId = 1;     // the ID the next appended row receives (MaxItemId + 1 when none is left)
    bool lineText = false; // the log's header says the content is line text
    quint32 headCheck = 0; // CRC-32 of the log's first bytes as stored (up to 4 KB)
    quint32 tailCheck = 0; // CRC-32 of the log's last bytes before plainSize as stored (up to 64 KB)

    bool operator==(const IndexedLog&) const = default;
};

// "ClipboardContainer.index": the rows of the item table in their compact form (ItemRows) with where each
// one's content lies in the item log, written whole and atomically (at a compaction of the log and at
// close), enciphered as the log is. The start reads it instead of replaying the whole log, then replays only
// the records appended after the bytes it covers. It is only ever a copy: a missing, stale or damaged index
// is made again from the log, which stays the one record of the items.
class ItemIndexFile {
public:
    enum class Status {
        Loaded,  // rows and log read; the log's file matches them
        Missing, // no index
        Stale,   // made from another log, or the log was cut or rewritten since
        Damaged, // unreadable (a checksum, a length or a value is wrong), or of another version
    };

    explicit ItemIndexFile(QString path);
    const QString& path() const { return m_path; }

    // The checks of the log's file for an index covering its first plainSize bytes; false when the file is
    // shorter or unreadable.
    static bool DescribeLog(const QString& logPath, qint64 plainSize, IndexedLog* log);

    // Writes the rows and what is known of the log (its checks made by DescribeLog), atomically.
    bool write(const ItemRows& rows, const IndexedLog& log, QString* error = nullptr) const;
    // Reads the index and compares it with the log's file at logPath. On Loaded, rows and log hold what
    // was written; otherwise they are left empty and why says what was wrong.
    Status read(const QString& logPath, ItemRows* rows, IndexedLog* log, QString* why = nullptr) const;
    // Removes the index (the log was replaced by other means); true when none is left.
    bool remove() const;

    // The stored bytes of an index whose plain bytes (without the check) are given: the check appended, then
    // enciphered; and back, deciphered with the check left on. For tests and the fuzz target, which make
    // indexes by hand.
    static QByteArray StoredFromPlain(QByteArray plain);
    static QByteArray PlainFromStored(QByteArray stored);

private:
    // Reads the index file of size bytes into rows and log; false with why on a wrong value or checksum.
    static bool Decode(QFile* file, qint64 size, ItemRows* rows, IndexedLog* log, QString* why);

    QString m_path;
};

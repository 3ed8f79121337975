#pragma once

#include "repository/ContainerFormat.h"
#include "repository/ContainerWriter.h"
#include "repository/ItemRecord.h"
#include "settings/Cipher.h"

#include <QHash>
#include <memory>
#include <vector>

// What reading "ClipboardContainer.stm" found.
struct ContainerLoadResult {
    enum class Status {
        Missing,   // no file: an empty table
        Loaded,    // the designed field list: rows as stored
        Converted, // another field list: rows copied by field name, IDs renumbered in stored order
        Damaged,   // unreadable from some point on: the rows before it, error says where
    };
    Status status = Status::Missing;
    std::vector<std::unique_ptr<ItemRecord>> rows; // in stored order, each made once (no copy at start)
    qint64 nextId = 1;                             // MaxItemId + 1 when no ID is left
    bool lineText = false;                         // the header says the content is line text
    bool tornTail = false;                         // an incomplete last record was dropped
    QString error;                                 // for Damaged
    QString setAsidePath;                          // where a damaged file was moved
};

// The item log "ClipboardContainer.stm": the whole file is always EncryptBuffer of its plain bytes
// (ContainerFormat.h). Changes are appended as records enciphered from the key state at the end of the
// file; rewrite() writes the live rows as a fresh log, atomically.
class ContainerFile {
public:
    explicit ContainerFile(QString path, std::shared_ptr<ContainerWriter> writer = {});

    const QString& path() const { return m_path; }
    // Replays the file. Unless readOnly, a damaged or unreadable file is renamed aside (never overwritten)
    // and the file is then missing until the caller rewrites it; a torn last record is cut off before the
    // next append. An unreadable file that cannot be moved aside is never written in this run.
    ContainerLoadResult load(bool readOnly = false);

    // True when there is a file in the designed layout to append to.
    bool canAppend() const { return m_appendable; }
    bool lineText() const { return m_lineText; }
    // Appends puts (record given) and deletes (record null) in one write.
    struct Change {
        qint32 id;
        const ItemRecord* record;
    };
    bool append(const std::vector<Change>& changes, QString* error);
    // Writes the rows (in their order) as a fresh log.
    bool rewrite(const std::vector<const ItemRecord*>& rows, qint32 nextId, bool lineText, QString* error);
    // Dead bytes (replaced or deleted rows) outweigh live ones in a file worth compacting.
    bool compactionDue() const;
    // Bytes of records that a compaction would drop (replaced or deleted rows, delete records).
    qint64 deadBytes() const { return m_recordBytes - m_liveBytes; }
    // Bytes of the live record of a row, 0 when it has none in the file.
    qint64 recordSize(qint32 id) const { return m_liveRecordSize.value(id, 0); }
    qint64 size() const { return m_size; }

private:
    bool restoreStateAt(qint64 plainSize);
    void notePut(qint32 id, qint64 recordSize);
    void noteDelete(qint32 id, qint64 recordSize);
    QString setAside();
    // A file that exists but could not be read is moved aside; when even that fails it is never written.
    void keepUnread(const QString& why, bool readOnly, ContainerLoadResult* result);
    bool refuseBlocked(QString* error) const;

    QString m_path;
    std::shared_ptr<ContainerWriter> m_writer;
    bool m_appendable = false;
    bool m_blocked = false;
    bool m_lineText = false;
    qint64 m_size = 0; // plain bytes = file bytes up to the last good record
    CipherState m_state{DefaultCipherKey()};
    QHash<qint32, qint64> m_liveRecordSize;
    qint64 m_liveBytes = 0;
    qint64 m_recordBytes = 0;
};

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
    std::vector<ItemRecord> rows; // in stored order
    qint32 nextId = 1;
    bool lineText = false; // the header says the content is line text
    bool tornTail = false; // an incomplete last record was dropped
    QString error;         // for Damaged
    QString setAsidePath;  // where a damaged file was moved
};

// The item log "ClipboardContainer.stm": the whole file is always EncryptBuffer of its plain bytes
// (ContainerFormat.h). Changes are appended as records enciphered from the key state at the end of the
// file; rewrite() writes the live rows as a fresh log, atomically.
class ContainerFile {
public:
    explicit ContainerFile(QString path, std::shared_ptr<ContainerWriter> writer = {});

    const QString& path() const { return m_path; }
    // Replays the file. Unless readOnly, a damaged file is renamed aside (never overwritten) and the file
    // is then missing until the caller rewrites it; a torn last record is cut off before the next append.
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
    qint64 size() const { return m_size; }

private:
    bool restoreStateAt(qint64 plainSize);
    void notePut(qint32 id, qint64 recordSize);
    void noteDelete(qint32 id, qint64 recordSize);
    QString setAside();

    QString m_path;
    std::shared_ptr<ContainerWriter> m_writer;
    bool m_appendable = false;
    bool m_lineText = false;
    qint64 m_size = 0; // plain bytes = file bytes up to the last good record
    CipherState m_state{DefaultCipherKey()};
    QHash<qint32, qint64> m_liveRecordSize;
    qint64 m_liveBytes = 0;
    qint64 m_recordBytes = 0;
};

#pragma once

#include "repository/ContainerFormat.h"
#include "repository/ContainerWriter.h"
#include "repository/ItemIndexFile.h"
#include "repository/ItemRecord.h"
#include "repository/ItemRows.h"
#include "settings/Cipher.h"

#include <QFile>
#include <functional>
#include <memory>
#include <optional>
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
    // With LoadMode::RowsOnly and the designed field list: the rows without their contents, in ID order,
    // each with where its content lies (rows above stays empty then).
    ItemRows storedRows;
    bool fromIndex = false; // the rows came from the index, and only the records after it were replayed
    bool indexDue = false;  // the index is missing, stale or far behind the log: worth writing again
    qint64 nextId = 1;      // MaxItemId + 1 when no ID is left
    bool lineText = false;  // the header says the content is line text
    bool tornTail = false;  // an incomplete last record was dropped
    QString error;          // for Damaged
    QString setAsidePath;   // where a damaged file was moved
};

// The item log "ClipboardContainer.stm": the whole file is always EncryptBuffer of its plain bytes
// (ContainerFormat.h). Changes are appended as records enciphered from the key state at the end of the
// file; rewrite() writes the live rows as a fresh log, atomically.
//
// Its index ("ClipboardContainer.index", ItemIndexFile) holds the rows without their contents; a load in
// RowsOnly mode reads it and replays only the records appended after it, and falls back on replaying the
// whole log when the index is missing, stale or damaged.
class ContainerFile {
public:
    enum class LoadMode {
        WithContent, // every row whole (tools, import)
        RowsOnly,    // the rows without their contents (storedRows), read later with readContent
    };

    explicit ContainerFile(QString path, std::shared_ptr<ContainerWriter> writer = {});

    const QString& path() const { return m_path; }
    QString indexPath() const;
    // Replays the file. Unless readOnly, a damaged or unreadable file is renamed aside (never overwritten)
    // and the file is then missing until the caller rewrites it; a torn last record is cut off before the
    // next append. An unreadable file that cannot be moved aside is never written in this run.
    ContainerLoadResult load(bool readOnly = false, LoadMode mode = LoadMode::WithContent);

    // The content of the row with this ID from its record at where (in the file as loaded, or in the
    // damaged file kept aside until the next rewrite); nullopt with the reason when it cannot be read.
    std::optional<QString> readContent(qint32 id, const ContentLocation& where, QString* error) const;

    // True when there is a file in the designed layout to append to.
    bool canAppend() const { return m_appendable; }
    bool lineText() const { return m_lineText; }
    // Appends puts (record given) and deletes (record null) in one write.
    struct Change {
        qint32 id;
        const ItemRecord* record;
    };
    bool append(const std::vector<Change>& changes, QString* error);
    // The row of a put, made when it is written (its content read then, not all at once); false with the
    // reason when it cannot be made.
    using RowSource = std::function<bool(qint32 id, ItemRecord* row, QString* error)>;
    // Appends puts (deleted false) and deletes in one write; written receives where each put's record
    // went (in the order of the puts).
    struct Pending {
        qint32 id;
        bool deleted;
    };
    bool append(const std::vector<Pending>& changes, const RowSource& rowOf, std::vector<ContentLocation>* written,
                QString* error);
    // Writes the rows (in their order) as a fresh log.
    bool rewrite(const std::vector<const ItemRecord*>& rows, qint32 nextId, bool lineText, QString* error,
                 std::vector<ContentLocation>* written = nullptr);
    // Writes count rows made by rowAt(0 .. count-1) as a fresh log, streamed to the disk. A row reported
    // Lost (its content can no longer be read) is left out and gets no location in written.
    enum class RowStatus { Made, Lost, Failed };
    using RowAt = std::function<RowStatus(int index, ItemRecord* row, QString* error)>;
    bool rewrite(int count, const RowAt& rowAt, qint32 nextId, bool lineText, QString* error,
                 std::vector<ContentLocation>* written);
    // Writes the index of the log as it is now: the rows in their compact form with where they lie.
    bool writeIndex(const ItemRows& rows, qint64 nextId, QString* error = nullptr);
    // Removes the index (it no longer matches the log).
    void removeIndex();
    // Bytes of the log the index on disk covers (0 when none was written or read in this run).
    qint64 indexedSize() const { return m_indexedSize; }
    // Dead bytes (replaced or deleted rows) outweigh live ones in a file worth compacting. liveBytes: the
    // bytes of the records the table's rows lie in.
    bool compactionDue(qint64 liveBytes) const;
    // Bytes of records that a compaction would drop (replaced or deleted rows, delete records).
    qint64 deadBytes(qint64 liveBytes) const { return m_recordBytes - liveBytes; }
    qint64 size() const { return m_size; }

private:
    bool restoreStateAt(qint64 plainSize);
    QString setAside();
    void openReader() const;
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
    qint64 m_headerSize = 0;
    qint64 m_recordBytes = 0; // bytes of every record in the file, live or not
    qint64 m_indexedSize = 0;
    QString m_readPath; // where readContent reads: the file, or the damaged one kept aside
    mutable std::unique_ptr<QFile> m_reader;
};

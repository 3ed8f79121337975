#include "repository/ContainerFile.h"

#include "repository/Crc32.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

using namespace ContainerFormat;

namespace {

constexpr qint64 ChunkSize = 1 << 20;
// Below this many record bytes a file is never compacted: rewriting it would save nothing worth a write.
constexpr qint64 MinCompactionBytes = 64 * 1024;

// A different number or order of fields counts as another layout too, and sends load() down the
// converting path.
bool SameLayout(const std::vector<FieldDef>& stored) {
    const auto& designed = ItemFields();
    return std::equal(stored.begin(), stored.end(), designed.begin(), designed.end());
}

// Copies a stored value into a field of the item record, converting between compatible types.
void AssignField(ItemRecord& r, int field, const QVariant& v) {
    // Size 0 means uncut, as used for TheContent.
    auto text = [&](int size) { return size > 0 ? CutToField(v.toString(), size) : v.toString(); };
    // A value of another type gives a null date; text is not parsed as one.
    auto date = [&]() { return v.metaType().id() == QMetaType::QDateTime ? v.toDateTime() : QDateTime(); };
    // The ID has no case here: load() numbers converted rows itself.
    switch (field) {
    case FieldCaption:
        r.Caption = text(255);
        break;
    case FieldTheContent:
        r.TheContent = text(0);
        break;
    case FieldLastUsed:
        r.LastUsed = date();
        break;
    case FieldCopiedFrom:
        r.CopiedFrom = text(255);
        break;
    case FieldGroup:
        r.Group = text(50);
        break;
    case FieldContentType:
        r.ContentType = v.toInt();
        break;
    case FieldProtected:
        r.Protected = v.toBool();
        break;
    case FieldFavorite:
        r.Favorite = v.toBool();
        break;
    case FieldTimesUsed:
        r.TimesUsed = v.toLongLong();
        break;
    case FieldApplicationName:
        r.ApplicationName = text(100);
        break;
    case FieldReminderDate:
        r.ReminderDate = date();
        break;
    case FieldItemSize:
        r.ItemSize = v.toDouble();
        break;
    case FieldWithReminder:
        r.WithReminder = v.toInt();
        break;
    case FieldEventType:
        r.EventType = v.toInt();
        break;
    default:
        break;
    }
}

// Replays records into rows keyed by ID; a later put replaces, a delete removes.
template <typename Row> class Replay {
public:
    // A replaced row keeps its place: put 7, put 9, put 7 gives the order 7, 9. After a delete the
    // same ID is added at the end.
    void put(qint32 id, Row row) {
        // Deleted IDs count as well, so the next ID lies above every one seen in the log.
        maxId = std::max(maxId, id);
        const auto it = m_slot.constFind(id);
        if (it != m_slot.cend() && m_rows[static_cast<std::size_t>(*it)]) {
            *m_rows[static_cast<std::size_t>(*it)] = std::move(row);
            return;
        }
        m_slot.insert(id, static_cast<qsizetype>(m_rows.size()));
        // Each row is made once where it stays: growing the list moves pointers, not rows.
        m_rows.push_back(std::make_unique<Row>(std::move(row)));
    }
    void remove(qint32 id) {
        maxId = std::max(maxId, id);
        const auto it = m_slot.constFind(id);
        // Leaves a null in the list, because removing the element would shift the positions that
        // m_slot holds for later rows.
        if (it != m_slot.cend()) m_rows[static_cast<std::size_t>(*it)].reset();
        m_slot.remove(id);
    }
    // The live rows in stored order.
    std::vector<std::unique_ptr<Row>> take() {
        // The positions in m_slot no longer fit after this, so it is called once, when the replay
        // is over.
        m_rows.erase(std::remove(m_rows.begin(), m_rows.end(), nullptr), m_rows.end());
        return std::move(m_rows);
    }
    qint32 maxId = 0;

private:
    std::vector<std::unique_ptr<Row>> m_rows; // null: deleted
    QHash<qint32, qsizetype> m_slot;
};

// Replays records into compact rows without their contents, kept in ID order: a put of a new ID appends (the
// log hands IDs out increasing), a later put of an ID replaces its row, a delete marks it for removal.
class StoredReplay {
public:
    explicit StoredReplay(ItemRows rows = {}) : m_rows(std::move(rows)), m_removed(std::size_t(m_rows.size())) {
        if (!m_rows.empty()) maxId = m_rows.at(m_rows.size() - 1).id;
    }
    void put(const StoredPut& put, ContentLocation where) {
        const qint32 id = put.fields.ID;
        const quint64 hash = ContentHash(put.content);
        if (m_rows.empty() || id > m_rows.at(m_rows.size() - 1).id) {
            m_rows.appendStored(put.fields, put.caption, hash, where);
            m_removed.push_back(false);
        } else {
            int at = m_rows.indexOfId(id);
            if (at < 0) {
                // An ID below the last one that was never seen: kept in order (no log of ours has one).
                ItemRows sorted;
                sorted.reserve(m_rows.size() + 1);
                std::vector<bool> removed;
                bool placed = false;
                for (int i = 0; i < m_rows.size(); ++i) {
                    if (!placed && m_rows.at(i).id > id) {
                        sorted.appendStored(put.fields, put.caption, hash, where);
                        removed.push_back(false);
                        placed = true;
                    }
                    sorted.appendStored(m_rows.fields(i), m_rows.captionUtf8(i), m_rows.at(i).contentHash,
                                        m_rows.at(i).location);
                    removed.push_back(m_removed[std::size_t(i)]);
                }
                m_rows = std::move(sorted);
                m_removed = std::move(removed);
            } else {
                ItemRecord fields = put.fields;
                fields.Caption = QString::fromUtf8(put.caption);
                m_rows.assign(at, fields);
                m_rows.setContent(at, hash, where);
                m_removed[std::size_t(at)] = false;
            }
        }
        maxId = std::max(maxId, id);
    }
    void remove(qint32 id) {
        maxId = std::max(maxId, id);
        const int at = m_rows.indexOfId(id);
        if (at >= 0) m_removed[std::size_t(at)] = true;
    }
    ItemRows take() {
        m_rows.eraseMarked(m_removed);
        m_removed.clear();
        return std::move(m_rows);
    }
    qint32 maxId = 0;

private:
    ItemRows m_rows;
    std::vector<bool> m_removed;
};

// Deciphers a file chunk by chunk into a buffer that the parser consumes from the front. Bytes are
// deciphered only as far as they are asked for, so the key at the start of each record is known.
class PlainStream {
public:
    // Reads from offset start, where the cipher's running key is key.
    PlainStream(QFile& file, qint64 start, quint16 key)
        : m_file(file), m_total(file.size()), m_base(start), m_state(KeyAt(key)) {
        if (start > 0 && !m_file.seek(start)) m_failed = true;
    }
    explicit PlainStream(QFile& file) : PlainStream(file, 0, DefaultCipherKey().startKey) {}

    static CipherKey KeyAt(quint16 key) {
        CipherKey k = DefaultCipherKey();
        k.startKey = key;
        return k;
    }
    // Makes at least n plain bytes available from the read position; false at the end of the file.
    bool ensure(qint64 n) {
        const bool whole = fill(n);
        // What there is is deciphered, also at the end of the file (a header shorter than the first look).
        const qint64 end = std::min(m_pos + n, m_size);
        if (m_plain < end) {
            m_state.decrypt(m_buffer.data() + m_plain, m_buffer.data() + m_plain, std::size_t(end - m_plain));
            m_plain = end;
        }
        return whole;
    }
    qint64 available() const { return m_plain - m_pos; }

private:
    // Reads until n bytes from the read position are in the buffer; false at the end of the file.
    bool fill(qint64 n) {
        while (m_size - m_pos < n) {
            if (m_file.atEnd()) {
                // The file is shorter than it was when opened: nothing more can be read reliably.
                if (offset() + (m_size - m_pos) < m_total) m_failed = true;
                return false;
            }
            if (m_pos > ChunkSize) {
                // The bytes read go; the buffer is kept (a new one for every chunk costs its pages again).
                std::memmove(m_buffer.data(), m_buffer.data() + m_pos, std::size_t(m_size - m_pos));
                m_size -= m_pos;
                m_plain -= m_pos;
                m_base += m_pos;
                m_pos = 0;
            }
            const qint64 want = std::max<qint64>(ChunkSize, n - (m_size - m_pos));
            if (m_size + want > qint64(m_buffer.size())) m_buffer.resize(std::size_t(m_size + want));
            const qint64 got = m_file.read(m_buffer.data() + m_size, want);
            if (got <= 0) {
                m_failed = true;
                return false;
            }
            m_size += got;
        }
        return true;
    }

public:
    const char* data() const { return m_buffer.data() + m_pos; }
    QByteArray peek(qsizetype n) const { return QByteArray(data(), std::min<qint64>(n, available())); }
    void skip(qint64 n) { m_pos += n; }
    qint64 offset() const { return m_base + m_pos; } // plain offset of the read position
    qint64 remainingInFile() const { return m_total - offset(); }
    // The running key before the byte at the read position (all bytes before it are deciphered).
    quint16 keyHere() const {
        if (m_plain == m_pos) return m_state.runningKey();
        // Deciphered ahead (the header is read with some bytes to spare): the key is worked out again from
        // the last known one over the plain bytes between.
        CipherState s = m_keyState;
        const qint64 from = m_keyOffset - m_base;
        std::vector<char> scratch(std::size_t(m_pos - from));
        s.encrypt(m_buffer.data() + from, scratch.data(), scratch.size());
        return s.runningKey();
    }
    // The key at the read position, remembered so that keyHere can work out later keys from it.
    quint16 markKey() {
        const quint16 key = keyHere();
        m_keyState = CipherState(KeyAt(key));
        m_keyOffset = offset();
        return key;
    }
    // The key state after every byte deciphered so far, and how far that is.
    const CipherState& state() const { return m_state; }
    qint64 decipheredTo() const { return m_base + m_plain; }
    // A read failed (an I/O error) or the file shrank: what follows is unknown, not torn.
    bool failed() const { return m_failed; }
    QString errorString() const { return m_file.errorString(); }

private:
    QFile& m_file;
    qint64 m_total;
    std::vector<char> m_buffer; // bytes read; the first m_plain are deciphered, m_size are filled
    qint64 m_size = 0;
    qint64 m_plain = 0;
    qint64 m_pos = 0;
    qint64 m_base = 0;
    bool m_failed = false;
    CipherState m_state;
    CipherState m_keyState{DefaultCipherKey()};
    qint64 m_keyOffset = 0;
};

// What one write of the item log holds at most when many records go at once (a large record's slices go
// one by one).
constexpr qsizetype WriteSize = 1 << 20;
// Small records go to the file together (one write for a batch of them), a large one a slice at a time.
template <typename NextPiece> QByteArray NextWrite(NextPiece& nextPiece) {
    QByteArray bytes;
    for (QByteArray piece = nextPiece(); !piece.isEmpty(); piece = nextPiece()) {
        bytes += piece;
        if (bytes.size() >= WriteSize) break;
    }
    return bytes;
}
// The start writes a fresh index when it replayed more than this many bytes of the log.
constexpr qint64 IndexDueBytes = 4 << 20;
} // namespace

ContainerFile::ContainerFile(QString path, std::shared_ptr<ContainerWriter> writer)
    : m_path(std::move(path)), m_writer(writer ? std::move(writer) : std::make_shared<ContainerWriter>()),
      m_readPath(m_path) {}

QString ContainerFile::indexPath() const {
    QString p = m_path;
    if (p.endsWith(QLatin1String(".stm"))) p.chop(4);
    return p + QStringLiteral(".index");
}

void ContainerFile::openReader() const {
    // Kept open: the rows' records stay readable through it should another program remove or replace the
    // file, so the next write can put them into a fresh one.
    m_reader = std::make_unique<QFile>(m_readPath);
    m_reader->open(QIODevice::ReadOnly);
}

ContainerLoadResult ContainerFile::load(bool readOnly, LoadMode mode) {
    ContainerLoadResult result;
    m_blocked = false;
    m_appendable = false;
    m_lineText = false;
    m_size = 0;
    m_headerSize = 0;
    m_recordBytes = 0;
    m_indexedSize = 0;
    m_readPath = m_path;
    m_reader.reset();

    QFile file(m_path);
    if (!file.exists()) return result;
    auto damaged = [&](const QString& why) {
        result.status = ContainerLoadResult::Status::Damaged;
        result.error = why;
        if (readOnly) return;
        result.setAsidePath = setAside();
        m_blocked = result.setAsidePath.isEmpty();        // never written over while it cannot be kept
        if (!m_blocked) m_readPath = result.setAsidePath; // the rows' contents are read from there
    };
    if (!file.open(QIODevice::ReadOnly)) {
        // Never written over: a file that cannot be read now may be whole (permissions, too many open files).
        keepUnread(QStringLiteral("Cannot read %1: %2.").arg(m_path, file.errorString()), readOnly, &result);
        return result;
    }

    // The rows up to some point of the log from its index, when it matches the log.
    const bool rowsOnly = mode == LoadMode::RowsOnly;
    IndexedLog indexed;
    ItemRows indexedRows;
    if (rowsOnly) {
        const auto status = ItemIndexFile(indexPath()).read(m_path, &indexedRows, &indexed);
        result.fromIndex = status == ItemIndexFile::Status::Loaded;
        if (!result.fromIndex) indexedRows.clear();
    }

    Header header;
    qsizetype headerSize = 0;
    std::optional<PlainStream> stream;
    if (result.fromIndex) {
        stream.emplace(file, indexed.plainSize, indexed.keyAtEnd);
        header.nextId = static_cast<qint32>(std::min<qint64>(indexed.nextId, MaxItemId));
        header.flags = indexed.lineText ? FlagLineText : 0;
        header.fields.assign(ItemFields().begin(), ItemFields().end());
        headerSize = static_cast<qsizetype>(indexed.headerSize);
        m_indexedSize = indexed.plainSize;
    } else {
        stream.emplace(file);
        PlainStream& in = *stream;
        HeaderStatus hs = HeaderStatus::Incomplete;
        for (qint64 want = 256; hs == HeaderStatus::Incomplete; want *= 4) {
            const bool more = in.ensure(want);
            hs = ParseHeader(in.peek(static_cast<qsizetype>(std::min(want, in.available()))), &header, &headerSize);
            if (!more) break;
        }
        if (in.failed()) {
            const QString why = in.errorString();
            file.close();
            keepUnread(QStringLiteral("Cannot read %1: %2.").arg(m_path, why), readOnly, &result);
            return result;
        }
        if (hs != HeaderStatus::Ok) {
            file.close();
            damaged(hs == HeaderStatus::NewerVersion
                        ? QStringLiteral("%1 was written by a newer version of Brimora.").arg(m_path)
                        : QStringLiteral("The header of %1 is damaged.").arg(m_path));
            return result;
        }
        in.skip(headerSize);
    }
    PlainStream& in = *stream;
    m_headerSize = headerSize;
    result.lineText = (header.flags & FlagLineText) != 0;
    const bool designed = SameLayout(header.fields);
    const bool stored = rowsOnly && designed;
    // The records the index covers, live or not, then every record replayed after them.
    if (result.fromIndex) m_recordBytes = indexed.plainSize - indexed.headerSize;

    Replay<ItemRecord> rows;
    StoredReplay storedReplay(std::move(indexedRows));
    TextPool pool;
    Replay<QVariantList> genericRows;
    QString damage;
    while (in.remainingInFile() > 0) {
        const qint64 start = in.offset();
        if (in.remainingInFile() < RecordHeaderSize) {
            result.tornTail = true;
            break;
        }
        const quint16 key = stored ? in.markKey() : 0;
        if (!in.ensure(RecordHeaderSize)) break;
        const auto* h = in.data();
        const auto op = static_cast<quint8>(h[0]);
        const quint32 length = qFromLittleEndian<quint32>(h + 1);
        const quint16 check = qFromLittleEndian<quint16>(h + 5);
        if (check != static_cast<quint16>(Crc32(h, 5)) || length > MaxPayload ||
            (op != quint8(Operation::Put) && op != quint8(Operation::Delete))) {
            damage = QStringLiteral("a record header at byte %1 is damaged").arg(start);
            break;
        }
        const qint64 recordSize = RecordHeaderSize + qint64(length) + RecordTrailerSize;
        if (in.remainingInFile() < recordSize) {
            result.tornTail = true;
            break;
        }
        if (!in.ensure(recordSize)) break;
        const char* payload = in.data() + RecordHeaderSize;
        const quint32 crc = qFromLittleEndian<quint32>(payload + length);
        if (crc != Crc32(payload, length)) {
            if (in.remainingInFile() == recordSize) { // the last record: a write that did not finish
                result.tornTail = true;
                break;
            }
            damage = QStringLiteral("the record at byte %1 is damaged").arg(start);
            break;
        }
        bool ok = true;
        if (op == quint8(Operation::Delete)) {
            ok = length == 4;
            if (ok) {
                const qint32 id = qFromLittleEndian<qint32>(payload);
                if (stored)
                    storedReplay.remove(id);
                else
                    designed ? rows.remove(id) : genericRows.remove(id);
            }
        } else if (stored) {
            StoredPut put;
            ok = DecodeStoredPut(payload, length, &put, &pool);
            if (ok) storedReplay.put(put, ContentLocation{start, static_cast<quint32>(recordSize), key});
        } else if (designed) {
            auto record = DecodePut(payload, length, &pool);
            ok = record.has_value();
            if (ok) {
                const qint32 id = record->ID;
                rows.put(id, std::move(*record));
            }
        } else {
            auto values = DecodeGenericPut(header.fields, payload, length);
            ok = values.has_value() && !values->isEmpty();
            if (ok) {
                const qint32 id = values->first().toInt();
                genericRows.put(id, std::move(*values));
            }
        }
        if (!ok) {
            damage = QStringLiteral("the record at byte %1 cannot be read").arg(start);
            break;
        }
        m_recordBytes += recordSize;
        in.skip(recordSize);
    }
    if (in.failed()) {
        const QString why = in.errorString();
        file.close();
        keepUnread(QStringLiteral("Cannot read %1 past byte %2: %3.").arg(m_path).arg(in.offset()).arg(why), readOnly,
                   &result);
        return result;
    }
    const qint64 goodSize = in.offset();
    const bool atEnd = in.decipheredTo() == goodSize;
    const CipherState endState = in.state();
    file.close();
    result.indexDue = rowsOnly && designed && goodSize - (result.fromIndex ? indexed.plainSize : 0) > IndexDueBytes;

    if (stored) {
        result.status = ContainerLoadResult::Status::Loaded;
        result.storedRows = storedReplay.take();
        result.nextId = std::max<qint64>(header.nextId, qint64(storedReplay.maxId) + 1);
        if (result.fromIndex) result.nextId = std::max<qint64>(result.nextId, indexed.nextId);
    } else if (designed) {
        result.status = ContainerLoadResult::Status::Loaded;
        result.rows = rows.take();
        result.nextId = std::max<qint64>(header.nextId, qint64(rows.maxId) + 1);
    } else {
        // Another field list: copy the fields the item record has, by name; new IDs in stored order.
        std::vector<int> target;
        for (const FieldDef& f : header.fields) {
            int t = -1;
            for (int i = 1; i < ItemFieldCount; ++i)
                if (ItemFields()[static_cast<std::size_t>(i)].name.compare(f.name, Qt::CaseInsensitive) == 0) t = i;
            target.push_back(t);
        }
        qint32 id = 1;
        for (const auto& values : genericRows.take()) {
            auto r = std::make_unique<ItemRecord>();
            r->ID = id++;
            for (std::size_t i = 1; i < target.size(); ++i)
                if (target[i] > 0) AssignField(*r, target[i], (*values)[static_cast<qsizetype>(i)]);
            result.rows.push_back(std::move(r));
        }
        result.nextId = id;
        result.status = ContainerLoadResult::Status::Converted;
    }

    if (!damage.isEmpty()) {
        damaged(QStringLiteral("%1 is damaged: %2. The rows before it were loaded.").arg(m_path, damage));
        if (stored && !readOnly && !m_blocked) openReader();
        if (!result.setAsidePath.isEmpty())
            result.error += QStringLiteral(" The damaged file was kept as %1.").arg(result.setAsidePath);
        return result;
    }
    m_lineText = result.lineText;
    if (stored && !readOnly) openReader();
    if (designed && !readOnly) {
        if (result.tornTail || !atEnd) {
            m_appendable = restoreStateAt(goodSize);
        } else {
            m_state = endState;
            m_appendable = true;
        }
        m_size = goodSize;
    }
    return result;
}

bool ContainerFile::restoreStateAt(qint64 plainSize) {
    // The key state at the end of the good bytes, so that the next record continues the stream.
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    CipherState state(DefaultCipherKey());
    QByteArray chunk;
    for (qint64 done = 0; done < plainSize;) {
        chunk = file.read(std::min(ChunkSize, plainSize - done));
        if (chunk.isEmpty()) return false;
        state.decrypt(chunk.constData(), chunk.data(), static_cast<std::size_t>(chunk.size()));
        done += chunk.size();
    }
    // Assigned only once all bytes were read, so a failure leaves the old state.
    m_state = state;
    return true;
}

std::optional<QString> ContainerFile::readContent(qint32 id, const ContentLocation& where, QString* error) const {
    auto fail = [&](const QString& why) -> std::optional<QString> {
        if (error) *error = QStringLiteral("Cannot read item %1 from %2: %3.").arg(id).arg(m_readPath, why);
        return std::nullopt;
    };
    if (!m_reader || m_reader->fileName() != m_readPath) openReader();
    if (!m_reader->isOpen()) return fail(m_reader->errorString());
    if (!m_reader->seek(where.offset)) return fail(m_reader->errorString());
    QByteArray bytes = m_reader->read(where.size);
    if (bytes.size() != qsizetype(where.size)) return fail(QStringLiteral("the file is shorter than expected"));
    CipherState(PlainStream::KeyAt(where.key)).decrypt(bytes.constData(), bytes.data(), std::size_t(bytes.size()));
    const char* h = bytes.constData();
    const quint32 length = qFromLittleEndian<quint32>(h + 1);
    if (bytes.size() < RecordHeaderSize + RecordTrailerSize || static_cast<quint8>(h[0]) != quint8(Operation::Put) ||
        qint64(length) + RecordHeaderSize + RecordTrailerSize != bytes.size() ||
        qFromLittleEndian<quint32>(h + RecordHeaderSize + length) != Crc32(h + RecordHeaderSize, length))
        return fail(QStringLiteral("its record is damaged"));
    qint32 storedId = 0;
    QString content;
    if (!DecodePutContent(h + RecordHeaderSize, length, &storedId, &content) || storedId != id)
        return fail(QStringLiteral("its record is damaged"));
    return content;
}

bool ContainerFile::compactionDue(qint64 liveBytes) const {
    return m_recordBytes >= MinCompactionBytes && m_recordBytes - liveBytes > liveBytes;
}

void ContainerFile::keepUnread(const QString& why, bool readOnly, ContainerLoadResult* result) {
    result->status = ContainerLoadResult::Status::Damaged;
    result->rows.clear();
    result->storedRows.clear();
    result->error = why;
    if (readOnly) return;
    result->setAsidePath = setAside();
    if (result->setAsidePath.isEmpty()) {
        m_blocked = true;
        result->error += QStringLiteral(" It is left as it is, and no item is saved to it in this run.");
    } else {
        result->error +=
            QStringLiteral(" It was kept as %1 and an empty item table is used.").arg(result->setAsidePath);
    }
}

bool ContainerFile::append(const std::vector<Change>& changes, QString* error) {
    std::vector<Pending> pending;
    pending.reserve(changes.size());
    QHash<qint32, const ItemRecord*> records;
    for (const Change& c : changes) {
        pending.push_back({c.id, c.record == nullptr});
        if (c.record) records.insert(c.id, c.record);
    }
    return append(
        pending,
        [&](qint32 id, ItemRecord* row, QString*) {
            *row = *records.value(id);
            return true;
        },
        nullptr, error);
}

bool ContainerFile::append(const std::vector<Pending>& changes, const RowSource& rowOf,
                           std::vector<ContentLocation>* written, QString* error) {
    if (m_blocked) return refuseBlocked(error);
    if (!m_appendable) {
        if (error) *error = QStringLiteral("%1 cannot be appended to").arg(m_path);
        return false;
    }
    // The records are made and enciphered piece by piece as they are written: a large text is not held a
    // second time as its encoding, and the rows' contents are read one at a time.
    std::vector<ContentLocation> locations;
    CipherState state = m_state;
    std::size_t index = 0;
    std::optional<PutRecordPieces> put;
    qint64 written_ = 0, recordStart = 0, recordBytes = 0;
    quint16 recordKey = 0;
    QString sourceError;
    const auto nextPiece = [&]() -> QByteArray {
        QByteArray piece;
        while (piece.isEmpty() && index < changes.size() && sourceError.isEmpty()) {
            const Pending& c = changes[index];
            if (!c.deleted) {
                if (!put) {
                    ItemRecord row;
                    if (!rowOf(c.id, &row, &sourceError)) break;
                    put.emplace(row);
                    recordKey = state.runningKey();
                }
                piece = put->next();
            } else {
                recordKey = state.runningKey();
                piece = EncodeDelete(c.id);
            }
            if (c.deleted || piece.isEmpty()) { // the change's record is complete
                put.reset();
                const qint64 size = written_ + piece.size() - recordStart;
                if (!c.deleted) locations.push_back({m_size + recordStart, static_cast<quint32>(size), recordKey});
                recordBytes += size;
                recordStart = written_ + piece.size();
                ++index;
            }
        }
        state.encrypt(piece.data(), piece.data(), static_cast<std::size_t>(piece.size()));
        written_ += piece.size();
        return piece;
    };
    const auto nextWrite = [&] { return NextWrite(nextPiece); };
    const bool ok = m_writer->append(m_path, m_size, nextWrite, error);
    if (ok && !sourceError.isEmpty()) {
        // What was written before the row that could not be made is cut off again.
        QFile file(m_path);
        if (file.open(QIODevice::ReadWrite)) file.resize(m_size);
    }
    if (!sourceError.isEmpty()) {
        if (error) *error = sourceError;
        return false;
    }
    if (!ok) return false;
    m_state = state;
    m_size += written_;
    m_recordBytes += recordBytes;
    if (written) *written = std::move(locations);
    return true;
}

bool ContainerFile::refuseBlocked(QString* error) const {
    if (error) *error = QStringLiteral("%1 could not be read, so it is not written over.").arg(m_path);
    return false;
}

bool ContainerFile::rewrite(const std::vector<const ItemRecord*>& rows, qint32 nextId, bool lineText, QString* error,
                            std::vector<ContentLocation>* written) {
    return rewrite(
        static_cast<int>(rows.size()),
        [&](int i, ItemRecord* row, QString*) {
            *row = *rows[std::size_t(i)];
            return RowStatus::Made;
        },
        nextId, lineText, error, written);
}

bool ContainerFile::rewrite(int count, const RowAt& rowAt, qint32 nextId, bool lineText, QString* error,
                            std::vector<ContentLocation>* written) {
    if (m_blocked) return refuseBlocked(error);
    Header header;
    header.flags = lineText ? FlagLineText : 0;
    header.nextId = nextId;
    header.fields.assign(ItemFields().begin(), ItemFields().end());
    const QByteArray headerBytes = EncodeHeader(header);
    std::vector<ContentLocation> locations;
    locations.reserve(std::size_t(count));
    CipherState state(DefaultCipherKey());
    qint64 size = 0;
    int index = 0;
    bool headerDone = false;
    std::optional<PutRecordPieces> put;
    qint64 recordStart = 0;
    quint16 recordKey = 0;
    QString sourceError;
    const auto nextPiece = [&]() -> QByteArray {
        QByteArray piece;
        if (!headerDone) {
            headerDone = true;
            piece = headerBytes;
        }
        while (piece.isEmpty() && index < count) {
            if (!put) {
                ItemRecord row;
                const RowStatus status = rowAt(index, &row, &sourceError);
                if (status == RowStatus::Failed) break;
                if (status == RowStatus::Lost) {
                    locations.push_back({});
                    ++index;
                    continue;
                }
                put.emplace(row);
                recordKey = state.runningKey();
                recordStart = size;
            }
            piece = put->next();
            if (piece.isEmpty()) {
                put.reset();
                locations.push_back({recordStart, static_cast<quint32>(size - recordStart), recordKey});
                ++index;
            }
        }
        state.encrypt(piece.data(), piece.data(), static_cast<std::size_t>(piece.size()));
        size += piece.size();
        return piece;
    };
    const auto nextWrite = [&] { return NextWrite(nextPiece); };
    // A row that cannot be made stops the write before anything replaces the file.
    const ContainerWriter::ReplacePieces pieces = [&]() -> std::optional<QByteArray> {
        QByteArray bytes = nextWrite();
        if (!sourceError.isEmpty()) return std::nullopt;
        return bytes;
    };
    QString why;
    const bool ok = m_writer->replace(m_path, pieces, &why);
    if (!sourceError.isEmpty()) {
        if (error) *error = sourceError;
        return false;
    }
    if (!ok) {
        if (error) *error = why;
        return false;
    }
    m_readPath = m_path;
    openReader();
    m_state = state;
    m_size = size;
    m_headerSize = headerBytes.size();
    m_appendable = true;
    m_lineText = lineText;
    m_recordBytes = size - headerBytes.size();
    m_indexedSize = 0;
    if (written) *written = std::move(locations);
    return true;
}

bool ContainerFile::writeIndex(const ItemRows& rows, qint64 nextId, QString* error) {
    if (!m_appendable) {
        if (error) *error = QStringLiteral("%1 has no index to write").arg(m_path);
        return false;
    }
    IndexedLog log;
    log.plainSize = m_size;
    log.keyAtEnd = m_state.runningKey();
    log.headerSize = m_headerSize;
    log.nextId = nextId;
    log.lineText = m_lineText;
    if (!ItemIndexFile::DescribeLog(m_path, m_size, &log)) {
        if (error) *error = QStringLiteral("Cannot read %1 for its index").arg(m_path);
        return false;
    }
    if (!ItemIndexFile(indexPath()).write(rows, log, error)) return false;
    m_indexedSize = m_size;
    return true;
}

void ContainerFile::removeIndex() {
    ItemIndexFile(indexPath()).remove();
    m_indexedSize = 0;
}

// Renames the file within its folder and returns the new path, or an empty string on failure,
// which the callers turn into m_blocked.
QString ContainerFile::setAside() {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = m_path + QStringLiteral(".damaged-") + stamp;
    // A second file set aside within the same second gets "-2", the next "-3".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = m_path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    return QFile::rename(m_path, target) ? target : QString();
}

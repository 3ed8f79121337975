/*
 * Keeps the items as an enciphered log of put and delete records after a header. load() deciphers
 * and checks the log, replays it into rows and leaves m_state and m_size at the end of the good
 * bytes; append() carries on from there, and rewrite() replaces the whole file and starts the
 * cipher anew. The key state runs on through the stream, so m_state and m_size must describe the
 * same point. m_blocked stops both kinds of write, while m_appendable being false stops append()
 * until a rewrite succeeds.
 */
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

// Deciphers a file chunk by chunk into a plain buffer that the parser consumes from the front.
class PlainStream {
public:
    explicit PlainStream(QFile& file) : m_file(file), m_total(file.size()) {}
    // Makes at least n plain bytes available from the read position; false at the end of the file.
    bool ensure(qint64 n) {
        // Loops because a read may bring fewer bytes than asked. Pointers from data() do not
        // outlive a call, since the buffer may be moved or resized.
        while (available() < n) {
            if (m_file.atEnd()) {
                // The file is shorter than it was when opened: nothing more can be read reliably.
                if (offset() + available() < m_total) m_failed = true;
                return false;
            }
            if (m_pos > ChunkSize) {
                // The bytes read go; the buffer is kept (a new one for every chunk costs its pages again).
                std::memmove(m_buffer.data(), m_buffer.data() + m_pos, std::size_t(available()));
                // Size and position drop by the same amount and the base grows by it, so offset()
                // stays the same.
                m_size -= m_pos;
                m_base += m_pos;
                m_pos = 0;
            }
            // A record longer than a chunk is asked for in full; otherwise a whole chunk is read
            // ahead.
            const qint64 want = std::max<qint64>(ChunkSize, n - available());
            if (m_size + want > qint64(m_buffer.size())) m_buffer.resize(std::size_t(m_size + want));
            const qint64 got = m_file.read(m_buffer.data() + m_size, want);
            if (got <= 0) {
                m_failed = true;
                return false;
            }
            // Each byte passes through the cipher once and in file order, as the key state depends
            // on it.
            m_state.decrypt(m_buffer.data() + m_size, m_buffer.data() + m_size, static_cast<std::size_t>(got));
            m_size += got;
        }
        return true;
    }
    qint64 available() const { return m_size - m_pos; }
    const char* data() const { return m_buffer.data() + m_pos; }
    QByteArray peek(qsizetype n) const { return QByteArray(data(), std::min<qint64>(n, available())); }
    // No check against the filled part: the caller must have ensured n bytes first.
    void skip(qint64 n) { m_pos += n; }
    qint64 offset() const { return m_base + m_pos; } // plain offset of the read position
    qint64 remainingInFile() const { return m_total - offset(); }
    // The key state after every byte deciphered so far.
    const CipherState& state() const { return m_state; }
    // A read failed (an I/O error) or the file shrank: what follows is unknown, not torn.
    bool failed() const { return m_failed; }
    QString errorString() const { return m_file.errorString(); }

private:
    QFile& m_file;
    qint64 m_total;
    std::vector<char> m_buffer; // deciphered bytes; m_size of them are filled
    qint64 m_size = 0;
    qint64 m_pos = 0;
    qint64 m_base = 0;
    bool m_failed = false;
    CipherState m_state{DefaultCipherKey()};
};

// What one write of the item log holds at most when many records go at once (a large record's slices go
// one by one).
constexpr qsizetype WriteSize = 1 << 20;
} // namespace

ContainerFile::ContainerFile(QString path, std::shared_ptr<ContainerWriter> writer)
    : m_path(std::move(path)), m_writer(writer ? std::move(writer) : std::make_shared<ContainerWriter>()) {}

ContainerLoadResult ContainerFile::load(bool readOnly) {
    ContainerLoadResult result;
    // Everything is reset first so that load() can run again. When the file does not exist
    // m_appendable stays false, and the first save has to be a rewrite.
    m_blocked = false;
    m_appendable = false;
    m_lineText = false;
    m_size = 0;
    m_liveRecordSize.clear();
    m_liveBytes = m_recordBytes = 0;

    QFile file(m_path);
    if (!file.exists()) return result;
    // Callers close the file before this, because setAside() renames it and Windows refuses that
    // while it is open.
    auto damaged = [&](const QString& why) {
        result.status = ContainerLoadResult::Status::Damaged;
        result.error = why;
        if (readOnly) return;
        result.setAsidePath = setAside();
        m_blocked = result.setAsidePath.isEmpty(); // never written over while it cannot be kept
    };
    if (!file.open(QIODevice::ReadOnly)) {
        // Never written over: a file that cannot be read now may be whole (permissions, too many open files).
        keepUnread(QStringLiteral("Cannot read %1: %2.").arg(m_path, file.errorString()), readOnly, &result);
        return result;
    }

    PlainStream in(file);
    Header header;
    qsizetype headerSize = 0;
    HeaderStatus hs = HeaderStatus::Incomplete;
    // The header's length is not known beforehand, so parsing is tried with 256, 1024, 4096 and
    // more bytes until it is complete or the file ends.
    for (qint64 want = 256; hs == HeaderStatus::Incomplete; want *= 4) {
        const bool more = in.ensure(want);
        hs = ParseHeader(in.peek(static_cast<qsizetype>(std::min(want, in.available()))), &header, &headerSize);
        if (!more) break;
    }
    // Asked before the header status, since a header cut short by a read error would otherwise
    // pass for a damaged one.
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
    result.lineText = (header.flags & FlagLineText) != 0;
    const bool designed = SameLayout(header.fields);

    Replay<ItemRecord> rows;
    TextPool pool;
    Replay<QVariantList> storedRows;
    QString damage;
    while (in.remainingInFile() > 0) {
        const qint64 start = in.offset();
        // Too few bytes for a record header are taken as an unfinished append, not as damage: the
        // rows before them count as loaded.
        if (in.remainingInFile() < RecordHeaderSize) {
            result.tornTail = true;
            break;
        }
        // The bytes were just counted as present, so a failure here is a read error; it is dealt
        // with after the loop.
        if (!in.ensure(RecordHeaderSize)) break;
        const auto* h = in.data();
        const auto op = static_cast<quint8>(h[0]);
        const quint32 length = qFromLittleEndian<quint32>(h + 1);
        const quint16 check = qFromLittleEndian<quint16>(h + 5);
        // The check covers the operation byte and the four length bytes. It comes before the
        // length is used, as a wrong length could pass for a torn tail or ask for a huge buffer.
        if (check != static_cast<quint16>(Crc32(h, 5)) || length > MaxPayload ||
            (op != quint8(Operation::Put) && op != quint8(Operation::Delete))) {
            damage = QStringLiteral("a record header at byte %1 is damaged").arg(start);
            break;
        }
        // Added up in 64 bits, so the sum cannot overflow.
        const qint64 recordSize = RecordHeaderSize + qint64(length) + RecordTrailerSize;
        if (in.remainingInFile() < recordSize) {
            result.tornTail = true;
            break;
        }
        if (!in.ensure(recordSize)) break;
        const char* payload = in.data() + RecordHeaderSize;
        const quint32 crc = qFromLittleEndian<quint32>(payload + length);
        if (crc != Crc32(payload, length)) {
            // A bad checksum counts as torn only in the record that ends the file; with more bytes
            // behind it, it is damage.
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
                designed ? rows.remove(id) : storedRows.remove(id);
                noteDelete(id, recordSize);
            }
        } else if (designed) {
            auto record = DecodePut(payload, length, &pool);
            ok = record.has_value();
            if (ok) {
                const qint32 id = record->ID;
                rows.put(id, std::move(*record));
                notePut(id, recordSize);
            }
        } else {
            auto values = DecodeGenericPut(header.fields, payload, length);
            // The first value is taken as the row's ID, so an empty list cannot be used.
            ok = values.has_value() && !values->isEmpty();
            if (ok) {
                const qint32 id = values->first().toInt();
                storedRows.put(id, std::move(*values));
            }
        }
        if (!ok) {
            damage = QStringLiteral("the record at byte %1 cannot be read").arg(start);
            break;
        }
        // Moves on only after the record was replayed, so on every break offset() is the end of
        // the last good record.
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
    // Covers all bytes deciphered, including those of a torn record, so it matches goodSize only
    // when there is no torn tail.
    const CipherState endState = in.state();
    file.close();

    if (designed) {
        result.status = ContainerLoadResult::Status::Loaded;
        result.rows = rows.take();
        // With 10 in the header and 14 as the highest ID in the log the next is 15. The sum is
        // made in 64 bits, as 32 would overflow at the largest ID.
        result.nextId = std::max<qint64>(header.nextId, qint64(rows.maxId) + 1);
    } else {
        // Another field list: copy the fields the item record has, by name; new IDs in stored order.
        std::vector<int> target;
        // target maps a stored position to the item record's field, or to -1 for a name it lacks.
        // The search starts at 1, so no stored field is mapped to the ID.
        for (const FieldDef& f : header.fields) {
            int t = -1;
            for (int i = 1; i < ItemFieldCount; ++i)
                if (ItemFields()[static_cast<std::size_t>(i)].name.compare(f.name, Qt::CaseInsensitive) == 0) t = i;
            target.push_back(t);
        }
        qint32 id = 1;
        for (const auto& values : storedRows.take()) {
            auto r = std::make_unique<ItemRecord>();
            r->ID = id++;
            for (std::size_t i = 1; i < target.size(); ++i)
                if (target[i] > 0) AssignField(*r, target[i], (*values)[static_cast<qsizetype>(i)]);
            result.rows.push_back(std::move(r));
        }
        result.nextId = id;
        result.status = ContainerLoadResult::Status::Converted;
    }

    // The rows read so far stay in the result, but the file is moved away and m_appendable stays
    // false.
    if (!damage.isEmpty()) {
        damaged(QStringLiteral("%1 is damaged: %2. The rows before it were loaded.").arg(m_path, damage));
        if (!result.setAsidePath.isEmpty())
            result.error += QStringLiteral(" The damaged file was kept as %1.").arg(result.setAsidePath);
        return result;
    }
    m_lineText = result.lineText;
    // A converted file is left unappendable: its header names other fields than the records
    // append() would write.
    if (designed && !readOnly) {
        if (result.tornTail) {
            // The stream has already deciphered bytes past goodSize, so the state is worked out
            // again from the start of the file.
            m_appendable = restoreStateAt(goodSize);
        } else {
            m_state = endState;
            m_appendable = true;
        }
        // The next append begins here, at the start of any torn record.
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

// Keeps the two totals behind compactionDue(). A put of 100 bytes replaced by one of 60 makes
// m_recordBytes 160 and m_liveBytes 60.
void ContainerFile::notePut(qint32 id, qint64 recordSize) {
    m_recordBytes += recordSize;
    auto it = m_liveRecordSize.find(id);
    if (it != m_liveRecordSize.end()) {
        m_liveBytes -= *it;
        *it = recordSize;
    } else {
        m_liveRecordSize.insert(id, recordSize);
    }
    m_liveBytes += recordSize;
}

void ContainerFile::noteDelete(qint32 id, qint64 recordSize) {
    // The delete record itself is dead weight: it adds to the total but not to the live bytes.
    m_recordBytes += recordSize;
    const auto it = m_liveRecordSize.constFind(id);
    if (it != m_liveRecordSize.cend()) {
        m_liveBytes -= *it;
        m_liveRecordSize.erase(it);
    }
}

bool ContainerFile::compactionDue() const {
    // Due when more than half of the record bytes are dead: of 100000 bytes, 40000 live ones make
    // it due and 50000 do not.
    return m_recordBytes >= MinCompactionBytes && m_recordBytes - m_liveBytes > m_liveBytes;
}

void ContainerFile::keepUnread(const QString& why, bool readOnly, ContainerLoadResult* result) {
    result->status = ContainerLoadResult::Status::Damaged;
    // Unlike with a damaged record, rows read before the error are dropped, as the rest of the
    // file may be whole.
    result->rows.clear();
    result->error = why;
    if (readOnly) return;
    result->setAsidePath = setAside();
    // The file could not be moved, so append() and rewrite() refuse from now on, until another
    // load().
    if (result->setAsidePath.isEmpty()) {
        m_blocked = true;
        result->error += QStringLiteral(" It is left as it is, and no item is saved to it in this run.");
    } else {
        result->error +=
            QStringLiteral(" It was kept as %1 and an empty item table is used.").arg(result->setAsidePath);
    }
}

bool ContainerFile::append(const std::vector<Change>& changes, QString* error) {
    if (m_blocked) return refuseBlocked(error);
    if (!m_appendable) {
        if (error) *error = QStringLiteral("%1 cannot be appended to").arg(m_path);
        return false;
    }
    // The records are made and enciphered piece by piece as they are written: a large text is not held a
    // second time as its encoding.
    std::vector<qint64> sizes;
    sizes.reserve(changes.size());
    // A copy, so that a failed write leaves m_state and m_size together at the old end.
    CipherState state = m_state;
    std::size_t index = 0;
    std::optional<PutRecordPieces> put;
    qint64 written = 0, recordStart = 0;
    const auto nextPiece = [&]() -> QByteArray {
        QByteArray piece;
        // An empty piece from a put means its record is complete; the loop then goes on to the
        // next change, so an empty result means that no changes are left.
        while (piece.isEmpty() && index < changes.size()) {
            const Change& c = changes[index];
            if (c.record) {
                if (!put) put.emplace(*c.record);
                piece = put->next();
            } else {
                piece = EncodeDelete(c.id);
            }
            if (!c.record || piece.isEmpty()) { // the change's record is complete
                put.reset();
                // Pieces of 20 and 30 bytes and then an empty one give 50 + 0 - 0 = 50; a delete
                // of 15 bytes after them gives 50 + 15 - 50 = 15.
                sizes.push_back(written + piece.size() - recordStart);
                recordStart = written + piece.size();
                ++index;
            }
        }
        // Pieces are enciphered in the order they are produced, so the writer has to store them in
        // that order, each once.
        state.encrypt(piece.data(), piece.data(), static_cast<std::size_t>(piece.size()));
        written += piece.size();
        return piece;
    };
    // Small records go to the file together (one write for a batch of them), a large one a slice at a time.
    const auto nextWrite = [&]() -> QByteArray {
        QByteArray bytes;
        // Stops once a megabyte is reached, so a write can exceed WriteSize by part of its last
        // piece. Asking again after the end gives another empty piece.
        for (QByteArray piece = nextPiece(); !piece.isEmpty(); piece = nextPiece()) {
            bytes += piece;
            if (bytes.size() >= WriteSize) break;
        }
        return bytes;
    };
    if (!m_writer->append(m_path, m_size, nextWrite, error)) return false;
    m_state = state;
    m_size += written;
    // Counted only after the write succeeded. The id must be set for a put as well, since the
    // sizes are kept under it.
    for (std::size_t i = 0; i < changes.size(); ++i)
        changes[i].record ? notePut(changes[i].id, sizes[i]) : noteDelete(changes[i].id, sizes[i]);
    return true;
}

bool ContainerFile::refuseBlocked(QString* error) const {
    if (error) *error = QStringLiteral("%1 could not be read, so it is not written over.").arg(m_path);
    return false;
}

bool ContainerFile::rewrite(const std::vector<const ItemRecord*>& rows, qint32 nextId, bool lineText, QString* error) {
    if (m_blocked) return refuseBlocked(error);
    Header header;
    header.flags = lineText ? FlagLineText : 0;
    header.nextId = nextId;
    header.fields.assign(ItemFields().begin(), ItemFields().end());
    // Header and records are built as one buffer, because they form a single cipher stream.
    QByteArray plain = EncodeHeader(header);
    std::vector<qint64> sizes;
    sizes.reserve(rows.size());
    for (const ItemRecord* r : rows) {
        const qsizetype before = plain.size();
        plain.append(EncodePut(*r));
        sizes.push_back(plain.size() - before);
    }
    // The file is replaced from its first byte, so the cipher starts from the default key and not
    // from m_state.
    CipherState state(DefaultCipherKey());
    state.encrypt(plain.constData(), plain.data(), static_cast<std::size_t>(plain.size()));
    // On failure the members still describe the old file.
    if (!m_writer->replace(m_path, plain, error)) return false;
    m_state = state;
    m_size = plain.size();
    m_appendable = true;
    m_lineText = lineText;
    m_liveRecordSize.clear();
    // Counting starts afresh: with each ID given once, all record bytes are live and no compaction
    // is due.
    m_liveBytes = m_recordBytes = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        notePut(rows[i]->ID, sizes[i]);
    return true;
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

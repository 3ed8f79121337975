#include "repository/ContainerFormat.h"

#include "repository/Crc32.h"

#include <QStringEncoder>
#include <QtEndian>
#include <cstring>
#include <limits>

namespace ContainerFormat {
namespace {

constexpr qint64 MsecsPerDay = 86400000;
constexpr qint64 NullDate = std::numeric_limits<qint64>::min();

template <typename T> void Put(QByteArray& out, T value) {
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// Length and UTF-8 bytes, encoded straight into the record (a large text is not held once more).
void PutText(QByteArray& out, const QString& text) {
    const qsizetype at = out.size();
    QStringEncoder encoder(QStringEncoder::Utf8);
    // The required space is an upper bound, so the buffer is sized for the worst case and trimmed
    // after encoding. The byte count is known only then and is written last into the four bytes
    // left free: a text of two ASCII letters ends up as 6 bytes.
    out.resize(at + 4 + encoder.requiredSpace(text.size()));
    char* const begin = out.data() + at + 4;
    const qsizetype size = encoder.appendToBuffer(begin, text) - begin;
    out.resize(at + 4 + size);
    qToLittleEndian(static_cast<quint32>(size), out.data() + at);
}

void PutDouble(QByteArray& out, double value) {
    quint64 bits;
    // Copying the bits gives the double the same byte order as the integers and brings back
    // exactly the same value.
    std::memcpy(&bits, &value, sizeof bits);
    Put<quint64>(out, bits);
}

// Reads values from a byte range; every read fails once the range is exhausted.
class Reader {
public:
    Reader(const char* data, qsizetype size) : m_p(data), m_end(data + size) {}
    template <typename T> bool get(T* value) {
        if (m_end - m_p < static_cast<qsizetype>(sizeof(T))) return false;
        *value = qFromLittleEndian<T>(m_p);
        m_p += sizeof(T);
        return true;
    }
    bool getText(QString* text) {
        quint32 n;
        if (!get(&n) || static_cast<quint64>(m_end - m_p) < n) return false;
        *text = QString::fromUtf8(m_p, static_cast<qsizetype>(n));
        m_p += n;
        return true;
    }
    bool getTextView(QByteArrayView* text) {
        quint32 n;
        if (!get(&n) || static_cast<quint64>(m_end - m_p) < n) return false;
        *text = QByteArrayView(m_p, static_cast<qsizetype>(n));
        m_p += n;
        return true;
    }
    bool getBytes(QByteArray* bytes, qsizetype n) {
        if (m_end - m_p < n) return false;
        *bytes = QByteArray(m_p, n);
        m_p += n;
        return true;
    }
    bool getDouble(double* value) {
        quint64 bits;
        if (!get(&bits)) return false;
        std::memcpy(value, &bits, sizeof bits);
        return true;
    }
    bool getDate(QDateTime* value) {
        qint64 stored;
        if (!get(&stored)) return false;
        *value = DateFromStored(stored);
        return true;
    }
    bool getBool(bool* value) {
        quint8 b;
        if (!get(&b)) return false;
        *value = b != 0;
        return true;
    }
    bool atEnd() const { return m_p == m_end; }
    qsizetype consumed(const char* start) const { return m_p - start; }

private:
    const char* m_p;
    const char* m_end;
};

// A new field type needs its number admitted here as well as a case in both generic switches.
bool ValidType(quint8 type) {
    return type >= 1 && type <= 8;
}

} // namespace

qint64 DateToStored(const QDateTime& dateTime) {
    if (!dateTime.isValid()) return NullDate;
    // Only the clock reading is stored, without its time zone; DateFromStored builds a local time
    // from it.
    return dateTime.date().toJulianDay() * MsecsPerDay + dateTime.time().msecsSinceStartOfDay();
}

QDateTime DateFromStored(qint64 stored) {
    if (stored == NullDate) return {};
    qint64 day = stored / MsecsPerDay, ms = stored % MsecsPerDay;
    // Division truncates toward zero, so a negative value has to borrow a day: -1 gives day 0 and
    // ms -1, which become day -1 and ms 86399999.
    if (ms < 0) {
        ms += MsecsPerDay;
        --day;
    }
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

QByteArray EncodeHeader(const Header& header) {
    QByteArray out;
    out.append(Magic, sizeof Magic);
    Put<quint16>(out, header.version);
    Put<quint16>(out, header.flags);
    Put<qint32>(out, header.nextId);
    Put<quint16>(out, static_cast<quint16>(header.fields.size()));
    for (const FieldDef& f : header.fields) {
        // The length field is one byte, so the cut is made on the UTF-8 bytes and not on the
        // characters.
        const QByteArray name = f.name.toUtf8().left(255);
        Put<quint8>(out, static_cast<quint8>(name.size()));
        out.append(name);
        Put<quint8>(out, static_cast<quint8>(f.type));
        Put<quint16>(out, f.size);
    }
    Put<quint32>(out, Crc32(out.constData(), static_cast<std::size_t>(out.size())));
    return out;
}

// Incomplete means that the bytes ran out, Damaged that the bytes present are wrong. The header
// and size outputs are set only on Ok.
HeaderStatus ParseHeader(const QByteArray& plain, Header* header, qsizetype* size) {
    if (plain.size() < qsizetype(sizeof Magic)) return HeaderStatus::Incomplete;
    if (std::memcmp(plain.constData(), Magic, sizeof Magic) != 0) return HeaderStatus::Damaged;
    Reader r(plain.constData() + sizeof Magic, plain.size() - qsizetype(sizeof Magic));
    Header h;
    quint16 count;
    if (!r.get(&h.version) || !r.get(&h.flags) || !r.get(&h.nextId) || !r.get(&count)) return HeaderStatus::Incomplete;
    for (quint16 i = 0; i < count; ++i) {
        quint8 nameLength, type;
        QByteArray name;
        FieldDef f;
        if (!r.get(&nameLength) || !r.getBytes(&name, nameLength) || !r.get(&type) || !r.get(&f.size))
            return HeaderStatus::Incomplete;
        f.name = QString::fromUtf8(name);
        f.type = static_cast<FieldType>(type);
        h.fields.push_back(f);
    }
    // The checksum covers the magic as well. Without fields the body is 8 + 2 + 2 + 4 + 2 = 18
    // bytes, and the reported size is 22 with the checksum.
    const qsizetype bodySize = r.consumed(plain.constData());
    quint32 crc;
    if (!r.get(&crc)) return HeaderStatus::Incomplete;
    if (crc != Crc32(plain.constData(), static_cast<std::size_t>(bodySize))) return HeaderStatus::Damaged;
    // The version is judged before the field types, so a newer header with types unknown here is
    // reported as newer and not as damaged.
    if (h.version > Version) return HeaderStatus::NewerVersion;
    for (const FieldDef& f : h.fields) {
        if (!ValidType(static_cast<quint8>(f.type))) return HeaderStatus::Damaged;
    }
    *header = std::move(h);
    *size = bodySize + 4;
    return HeaderStatus::Ok;
}

QByteArray EncodeRecord(Operation op, const QByteArray& payload) {
    QByteArray out;
    out.reserve(RecordHeaderSize + payload.size() + RecordTrailerSize);
    Put<quint8>(out, static_cast<quint8>(op));
    Put<quint32>(out, static_cast<quint32>(payload.size()));
    // At this point the output holds just the operation and the length, so the length can be
    // verified before the payload is read.
    Put<quint16>(out, static_cast<quint16>(Crc32(out.constData(), 5)));
    out.append(payload);
    Put<quint32>(out, Crc32(payload.constData(), static_cast<std::size_t>(payload.size())));
    return out;
}

namespace {
// The next slice of a content to encode from pos: at most SliceChars characters, never ending between the
// two halves of a surrogate pair, so each slice encodes on its own as the whole text would.
QStringView ContentSlice(const QString& content, qsizetype pos, qsizetype sliceChars) {
    qsizetype n = std::min(sliceChars, content.size() - pos);
    // A pair cut at the end moves whole into the next slice. The test for n > 1 keeps a slice from
    // becoming empty, which would stall the counting loop in the constructor and end the record
    // early in next().
    if (pos + n < content.size() && n > 1 && content.at(pos + n - 1).isHighSurrogate()) --n;
    return QStringView(content).sliced(pos, n);
}
} // namespace

// Everything but a long content is encoded here, because the record header needs the payload
// length before the first piece goes out.
PutRecordPieces::PutRecordPieces(const ItemRecord& r) : m_content(r.TheContent) {
    // Keeps room for the record header, which is filled in once the payload size is known.
    m_head = QByteArray(RecordHeaderSize, '\0');
    Put<qint32>(m_head, r.ID);
    PutText(m_head, r.Caption.left(255));
    // The content's UTF-8 length goes before it: a short content is encoded now, a long one is counted by
    // encoding it once in the same slices that are written later (the same bytes, not held).
    qsizetype contentBytes = 0;
    if (shortContent()) {
        m_shortContent = m_content.toUtf8();
        contentBytes = m_shortContent.size();
    } else {
        for (qsizetype pos = 0; pos < m_content.size();) {
            const QStringView slice = ContentSlice(m_content, pos, SliceChars);
            contentBytes += slice.toUtf8().size();
            pos += slice.size();
        }
    }
    Put<quint32>(m_head, static_cast<quint32>(contentBytes));
    Put<qint64>(m_tail, DateToStored(r.LastUsed));
    PutText(m_tail, r.CopiedFrom.left(255));
    PutText(m_tail, r.Group.left(50));
    Put<qint32>(m_tail, r.ContentType);
    Put<quint8>(m_tail, r.Protected ? 1 : 0);
    Put<quint8>(m_tail, r.Favorite ? 1 : 0);
    Put<qint64>(m_tail, r.TimesUsed);
    PutText(m_tail, r.ApplicationName.left(100));
    Put<qint64>(m_tail, DateToStored(r.ReminderDate));
    PutDouble(m_tail, r.ItemSize);
    Put<qint32>(m_tail, r.WithReminder);
    Put<qint32>(m_tail, r.EventType);
    // The head includes the 7 record header bytes, which are not payload. With caption "ab",
    // content "abc" and the other texts empty, the head is 21 bytes and the tail 58, so the
    // payload is 21 - 7 + 3 + 58 = 75 and size() gives 86.
    m_payloadSize = m_head.size() - RecordHeaderSize + contentBytes + m_tail.size();
    char* header = m_head.data();
    header[0] = static_cast<char>(Operation::Put);
    qToLittleEndian(static_cast<quint32>(m_payloadSize), header + 1);
    qToLittleEndian(static_cast<quint16>(Crc32(header, 5)), header + 5);
    // The running checksum starts with the payload part of the head; next() continues it over the
    // content and the tail, in the order written.
    m_crc = Crc32(m_head.constData() + RecordHeaderSize, static_cast<std::size_t>(m_head.size() - RecordHeaderSize));
}

// A short content goes from Head straight to Tail, a long one through Content once per slice. Each
// piece is given out once and its buffer released, so a record cannot be replayed from the same
// object. Since an empty piece means the end to the caller, no stage before Done may return one.
QByteArray PutRecordPieces::next() {
    switch (m_stage) {
    case Stage::Head:
        if (shortContent()) {
            // One piece up to the fields after the content.
            m_stage = Stage::Tail;
            m_crc = Crc32(m_shortContent.constData(), static_cast<std::size_t>(m_shortContent.size()), m_crc);
            return std::exchange(m_head, QByteArray()) + std::exchange(m_shortContent, QByteArray());
        }
        m_stage = Stage::Content;
        return std::exchange(m_head, QByteArray());
    case Stage::Content: {
        const QStringView slice = ContentSlice(m_content, m_contentPos, SliceChars);
        QByteArray piece = slice.toUtf8(); // never empty: the slice holds a character at least
        m_crc = Crc32(piece.constData(), static_cast<std::size_t>(piece.size()), m_crc);
        m_contentPos += slice.size();
        if (m_contentPos >= m_content.size()) m_stage = Stage::Tail;
        return piece;
    }
    case Stage::Tail:
        m_stage = Stage::Done;
        m_crc = Crc32(m_tail.constData(), static_cast<std::size_t>(m_tail.size()), m_crc);
        // The checksum is appended after the tail has been counted into it, so it does not cover
        // itself.
        Put<quint32>(m_tail, m_crc);
        return std::exchange(m_tail, QByteArray());
    case Stage::Done:
        break;
    }
    return {};
}

QByteArray EncodePut(const ItemRecord& r) {
    PutRecordPieces pieces(r);
    QByteArray out;
    out.reserve(pieces.size());
    for (QByteArray piece = pieces.next(); !piece.isEmpty(); piece = pieces.next())
        out.append(piece);
    return out;
}

QByteArray EncodeDelete(qint32 id) {
    QByteArray p;
    Put<qint32>(p, id);
    return EncodeRecord(Operation::Delete, p);
}

QByteArray EncodeGenericPut(const std::vector<FieldDef>& fields, const QVariantList& values) {
    QByteArray p;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // A missing value is written as zero, false, an empty text or the null date, so the record
        // still has a value for each field; surplus values are ignored.
        const QVariant v = i < static_cast<std::size_t>(values.size()) ? values[static_cast<qsizetype>(i)] : QVariant();
        switch (fields[i].type) {
        case FieldType::AutoInc:
        case FieldType::Int32:
            Put<qint32>(p, v.toInt());
            break;
        case FieldType::Int64:
            Put<qint64>(p, v.toLongLong());
            break;
        case FieldType::Boolean:
            Put<quint8>(p, v.toBool() ? 1 : 0);
            break;
        case FieldType::Double:
            PutDouble(p, v.toDouble());
            break;
        case FieldType::DateTime:
            Put<qint64>(p, DateToStored(v.toDateTime()));
            break;
        case FieldType::String:
        case FieldType::Memo:
            PutText(p, v.toString());
            break;
        }
    }
    return EncodeRecord(Operation::Put, p);
}

QString TextPool::share(QString text) {
    if (text.isEmpty() || text.size() > MaxLength) return text;
    const auto it = m_texts.constFind(text);
    // Returning the stored string lets the caller's equal copy be freed.
    if (it != m_texts.cend()) return *it;
    // A full pool still shares the texts it holds; new ones are returned unshared.
    if (m_texts.size() < MaxEntries) m_texts.insert(text);
    return text;
}

std::optional<ItemRecord> DecodePut(const char* payload, qsizetype size, TextPool* pool) {
    Reader in(payload, size);
    ItemRecord r;
    // Runs last in the chain below, so only texts of a fully decoded record enter the pool. It
    // returns true just to fit into that condition.
    auto shareTexts = [&] {
        if (pool) {
            r.CopiedFrom = pool->share(std::move(r.CopiedFrom));
            r.Group = pool->share(std::move(r.Group));
            r.ApplicationName = pool->share(std::move(r.ApplicationName));
        }
        return true;
    };
    // The chain stops at the first failed read, and bytes left over after the last field reject
    // the record too.
    if (in.get(&r.ID) && in.getText(&r.Caption) && in.getText(&r.TheContent) && in.getDate(&r.LastUsed) &&
        in.getText(&r.CopiedFrom) && in.getText(&r.Group) && in.get(&r.ContentType) && in.getBool(&r.Protected) &&
        in.getBool(&r.Favorite) && in.get(&r.TimesUsed) && in.getText(&r.ApplicationName) &&
        in.getDate(&r.ReminderDate) && in.getDouble(&r.ItemSize) && in.get(&r.WithReminder) && in.get(&r.EventType) &&
        in.atEnd() && shareTexts())
        return r;
    return std::nullopt;
}

bool DecodeStoredPut(const char* payload, qsizetype size, StoredPut* put, TextPool* pool) {
    Reader in(payload, size);
    ItemRecord& r = put->fields;
    if (!(in.get(&r.ID) && in.getTextView(&put->caption) && in.getTextView(&put->content) && in.getDate(&r.LastUsed) &&
          in.getText(&r.CopiedFrom) && in.getText(&r.Group) && in.get(&r.ContentType) && in.getBool(&r.Protected) &&
          in.getBool(&r.Favorite) && in.get(&r.TimesUsed) && in.getText(&r.ApplicationName) &&
          in.getDate(&r.ReminderDate) && in.getDouble(&r.ItemSize) && in.get(&r.WithReminder) && in.get(&r.EventType) &&
          in.atEnd()))
        return false;
    if (pool) {
        r.CopiedFrom = pool->share(std::move(r.CopiedFrom));
        r.Group = pool->share(std::move(r.Group));
        r.ApplicationName = pool->share(std::move(r.ApplicationName));
    }
    return true;
}

bool DecodePutContent(const char* payload, qsizetype size, qint32* id, QString* content) {
    Reader in(payload, size);
    QByteArrayView caption;
    return in.get(id) && in.getTextView(&caption) && in.getText(content);
}

std::optional<QVariantList> DecodeGenericPut(const std::vector<FieldDef>& fields, const char* payload, qsizetype size) {
    Reader in(payload, size);
    QVariantList values;
    values.reserve(static_cast<qsizetype>(fields.size()));
    for (const FieldDef& f : fields) {
        // Stays false for a type without a case, which rejects the record instead of shifting the
        // fields after it.
        bool ok = false;
        switch (f.type) {
        case FieldType::AutoInc:
        case FieldType::Int32: {
            qint32 v = 0;
            ok = in.get(&v);
            values.append(v);
            break;
        }
        case FieldType::Int64: {
            qint64 v = 0;
            ok = in.get(&v);
            values.append(v);
            break;
        }
        case FieldType::Boolean: {
            bool v = false;
            ok = in.getBool(&v);
            values.append(v);
            break;
        }
        case FieldType::Double: {
            double v = 0;
            ok = in.getDouble(&v);
            values.append(v);
            break;
        }
        case FieldType::DateTime: {
            QDateTime v;
            ok = in.getDate(&v);
            values.append(v);
            break;
        }
        case FieldType::String:
        case FieldType::Memo: {
            QString v;
            ok = in.getText(&v);
            values.append(v);
            break;
        }
        }
        if (!ok) return std::nullopt;
    }
    // Leftover bytes mean that the payload does not fit this field list.
    if (!in.atEnd()) return std::nullopt;
    return values;
}

} // namespace ContainerFormat

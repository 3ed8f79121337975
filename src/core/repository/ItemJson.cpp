/*
 * Turns item records into a JSON array and back again. Write formats every field by hand into one
 * growing byte array. Read moves a single cursor over the bytes, looks each key up in a table of
 * field numbers and passes the value to ReadField, which checks its type and range before storing
 * it. IDs are handled in Read itself, since they must be compared across items, and items without
 * one are numbered in a second pass once the highest ID is known. The caller's rows and next ID
 * are set only after everything has succeeded, so a refused text leaves both as they were.
 */
#include "repository/ItemJson.h"

#include <QHash>
#include <QJsonValue>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

namespace ItemJson {
namespace {

// Works on UTF-8 bytes, not characters: every byte of a multi-byte character is 0x80 or above, so
// none can be mistaken for a quote, a backslash or a control character, and they pass through
// unescaped.
void AppendString(QByteArray& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    out.append('"');
    for (char c : utf8) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below; the unsigned copy prevents that.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (u < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
                out.append(escaped);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

// An invalid date becomes null, which ReadDate turns back into an invalid date. Milliseconds are
// dropped, and the text has the 19-character form that ParseLocalSeconds takes without help from
// Qt.
void AppendDate(QByteArray& out, const QDateTime& dateTime) {
    if (!dateTime.isValid()) {
        out.append("null");
        return;
    }
    // Written by hand: QDateTime::toString with a format costs more than the rest of a row.
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    char text[32];
    std::snprintf(text, sizeof text, "\"%04d-%02d-%02dT%02d:%02d:%02d\"", d.year(), d.month(), d.day(), t.hour(),
                  t.minute(), t.second());
    out.append(text);
}

void AppendDouble(QByteArray& out, double value) {
    // JSON has no notation for infinity or NaN, so either is stored as 0.
    if (!std::isfinite(value)) value = 0;
    char buffer[32];
    // Without a format argument to_chars gives the shortest text that reads back as the same
    // double, with a point whatever the locale. It writes no terminator, so the length comes from
    // the returned pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

// "yyyy-MM-ddTHH:mm:ss" read by hand (the common case, and fast); other ISO forms through Qt.
QDateTime ParseLocalSeconds(const QString& text) {
    // The length is tested first, because the index accesses after it rely on all 19 characters
    // being there.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return {};
    auto number = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const QChar c = text[i];
            if (c < '0' || c > '9') return -1;
            value = value * 10 + (c.unicode() - '0');
        }
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time);
}

// Null is a valid value meaning no date. A string that neither parser understands returns false,
// which makes Read refuse the whole array.
bool ReadDate(const QJsonValue& v, QDateTime* out) {
    if (v.isNull()) {
        *out = {};
        return true;
    }
    if (!v.isString()) return false;
    const QString text = v.toString();
    QDateTime d = ParseLocalSeconds(text);
    if (!d.isValid()) d = QDateTime::fromString(text, Qt::ISODateWithMs);
    *out = d;
    return d.isValid();
}

bool ReadInteger(const QJsonValue& v, qint64 low, qint64 high, qint64* out) {
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    // The range is checked while the value is still a double, since casting one that qint64 cannot
    // hold is undefined. 3.0 passes as 3, while 3.5 differs from its floor and is refused.
    if (d != std::floor(d) || d < double(low) || d > double(high)) return false;
    *out = static_cast<qint64>(d);
    return true;
}

// A size of 0 stores the text whole; a larger size sends it through CutToField first.
bool ReadText(const QJsonValue& v, int size, QString* out) {
    if (!v.isString()) return false;
    *out = size > 0 ? CutToField(v.toString(), size) : v.toString();
    return true;
}

// Stores one value in the record, or returns false when its type or range does not fit. The ID
// field ends in the default branch, as Read deals with it before calling here.
bool ReadField(ItemRecord& r, int field, const QJsonValue& v) {
    qint64 n = 0;
    const qint64 i32min = std::numeric_limits<qint32>::min(), i32max = std::numeric_limits<qint32>::max();
    // Numbers arrive as doubles, which hold every whole number only up to 2^53; beyond that
    // neighbours merge, 2^53 + 1 reading as 2^53.
    const qint64 i53 = qint64(1) << 53;
    switch (field) {
    case FieldCaption:
        return ReadText(v, 255, &r.Caption);
    case FieldTheContent:
        return ReadText(v, 0, &r.TheContent);
    case FieldLastUsed:
        return ReadDate(v, &r.LastUsed);
    case FieldCopiedFrom:
        return ReadText(v, 255, &r.CopiedFrom);
    case FieldGroup:
        return ReadText(v, 50, &r.Group);
    case FieldContentType:
        // The assignment runs only when the check passed, and the comma then yields true, so that
        // storing 0 does not count as a failure. The cases below use the same form.
        return ReadInteger(v, i32min, i32max, &n) && ((r.ContentType = qint32(n)), true);
    case FieldProtected:
        return v.isBool() && ((r.Protected = v.toBool()), true);
    case FieldFavorite:
        return v.isBool() && ((r.Favorite = v.toBool()), true);
    case FieldTimesUsed:
        return ReadInteger(v, -i53, i53, &n) && ((r.TimesUsed = n), true);
    case FieldApplicationName:
        return ReadText(v, 100, &r.ApplicationName);
    case FieldReminderDate:
        return ReadDate(v, &r.ReminderDate);
    case FieldItemSize:
        return v.isDouble() && ((r.ItemSize = v.toDouble()), true);
    case FieldWithReminder:
        return ReadInteger(v, i32min, i32max, &n) && ((r.WithReminder = qint32(n)), true);
    case FieldEventType:
        return ReadInteger(v, i32min, i32max, &n) && ((r.EventType = qint32(n)), true);
    default:
        return false;
    }
}

} // namespace

// The pointers are followed without a test, so none may be null. Read refuses any key that
// ItemFields does not list, so a key changed here must change there as well.
QByteArray Write(const std::vector<const ItemRecord*>& rows) {
    QByteArray out;
    // 400 bytes a row is only an estimate that saves regrowing, and a longer row still fits. The 4
    // covers the opening bracket and the three closing bytes.
    out.reserve(static_cast<qsizetype>(rows.size()) * 400 + 4);
    out.append('[');
    bool first = true;
    for (const ItemRecord* r : rows) {
        // The separator goes before each row, so no comma follows the last one, which Read would
        // refuse. With no rows the result is an empty array, read back as no items and a next ID
        // of 1.
        out.append(first ? "\n" : ",\n");
        first = false;
        out.append("{\"ID\":").append(QByteArray::number(r->ID));
        out.append(",\"Caption\":"), AppendString(out, r->Caption);
        out.append(",\"TheContent\":"), AppendString(out, r->TheContent);
        out.append(",\"LastUsed\":"), AppendDate(out, r->LastUsed);
        out.append(",\"CopiedFrom\":"), AppendString(out, r->CopiedFrom);
        out.append(",\"Group\":"), AppendString(out, r->Group);
        out.append(",\"ContentType\":").append(QByteArray::number(r->ContentType));
        out.append(",\"Protected\":").append(r->Protected ? "true" : "false");
        out.append(",\"Favorite\":").append(r->Favorite ? "true" : "false");
        out.append(",\"TimesUsed\":").append(QByteArray::number(r->TimesUsed));
        out.append(",\"ApplicationName\":"), AppendString(out, r->ApplicationName);
        out.append(",\"ReminderDate\":"), AppendDate(out, r->ReminderDate);
        out.append(",\"ItemSize\":"), AppendDouble(out, r->ItemSize);
        out.append(",\"WithReminder\":").append(QByteArray::number(r->WithReminder));
        out.append(",\"EventType\":").append(QByteArray::number(r->EventType));
        out.append('}');
    }
    out.append("\n]\n");
    return out;
}

namespace {

// Reads the flat JSON of an item array: objects whose values are strings, numbers, Booleans or null.
// Written for speed: QJsonDocument needs seconds for a table of 100,000 items.
class FlatJsonReader {
public:
    // Keeps pointers into the caller's bytes, so the array must outlive the reader and stay
    // unchanged.
    explicit FlatJsonReader(const QByteArray& json)
        : m_begin(json.constData()), m_p(m_begin), m_end(m_begin + json.size()) {}

    void skipBlanks() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    // On a mismatch the character stays unread, so a caller can try one delimiter after another;
    // only the blanks before it are consumed.
    bool take(char c) {
        skipBlanks();
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    bool peek(char c) {
        skipBlanks();
        return m_p < m_end && *m_p == c;
    }
    bool atEnd() {
        skipBlanks();
        return m_p == m_end;
    }
    qsizetype offset() const { return m_p - m_begin; }

    // Scans ahead to the first byte that needs attention and, if that is the closing quote,
    // converts the whole span at once. Otherwise the span is copied and the rest decoded byte by
    // byte. The output is assigned only on success.
    bool string(QString* out) {
        if (!take('"')) return false;
        const char* start = m_p;
        while (m_p < m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20)
            ++m_p;
        if (m_p < m_end && *m_p == '"') { // no escapes: the common case
            *out = QString::fromUtf8(start, m_p - start);
            ++m_p;
            return true;
        }
        // The scan stopped at a backslash, a control character or the end of the data. The loop
        // decodes the first and refuses the second; the check after it refuses the third.
        QByteArray bytes(start, m_p - start);
        while (m_p < m_end && *m_p != '"') {
            const char c = *m_p++;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                bytes.append(c);
                continue;
            }
            if (m_p == m_end) return false;
            switch (const char e = *m_p++) {
            case '"':
            case '\\':
            case '/':
                bytes.append(e);
                break;
            case 'b':
                bytes.append('\b');
                break;
            case 'f':
                bytes.append('\f');
                break;
            case 'n':
                bytes.append('\n');
                break;
            case 'r':
                bytes.append('\r');
                break;
            case 't':
                bytes.append('\t');
                break;
            case 'u': {
                char32_t code = 0;
                if (!hex4(&code)) return false;
                if (code >= 0xD800 && code < 0xDC00 && m_end - m_p >= 6 && m_p[0] == '\\' && m_p[1] == 'u') {
                    m_p += 2;
                    char32_t low = 0;
                    if (!hex4(&low) || low < 0xDC00 || low > 0xDFFF) return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                bytes.append(QString::fromUcs4(&code, 1).toUtf8());
                break;
            }
            default:
                return false;
            }
        }
        if (m_p == m_end) return false;
        ++m_p;
        *out = QString::fromUtf8(bytes);
        return true;
    }

    // A scalar value; false for bad syntax. Objects and arrays are reported through nested.
    bool value(QJsonValue* out, bool* nested) {
        skipBlanks();
        *nested = false;
        if (m_p == m_end) return false;
        if (*m_p == '"') {
            QString text;
            if (!string(&text)) return false;
            *out = QJsonValue(text);
            return true;
        }
        // The cursor stays on the bracket and the call still succeeds, so the caller must test
        // nested and stop; Read then names the item and key instead of reporting a syntax error.
        if (*m_p == '{' || *m_p == '[') {
            *nested = true;
            return true;
        }
        for (const auto& [word, v] : {std::pair{"true", QJsonValue(true)}, std::pair{"false", QJsonValue(false)},
                                      std::pair{"null", QJsonValue(QJsonValue::Null)}}) {
            const qsizetype n = qsizetype(std::strlen(word));
            // Only the word's own length is compared. In "nullx" the x is left over, and Read
            // fails on it when it looks for a comma or closing brace.
            if (m_end - m_p >= n && std::memcmp(m_p, word, std::size_t(n)) == 0) {
                m_p += n;
                *out = v;
                return true;
            }
        }
        double number = 0;
        // Bounded by the end pointer, so the data needs no terminator, and independent of the
        // locale. A number too large for a double is an error.
        const auto result = std::from_chars(m_p, m_end, number);
        if (result.ec != std::errc() || result.ptr == m_p) return false;
        m_p = result.ptr;
        *out = QJsonValue(number);
        return true;
    }

private:
    // Adds digits to what code already holds, so it must start at 0: "00e9" goes 0, 0, 14, 233.
    bool hex4(char32_t* code) {
        if (m_end - m_p < 4) return false;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return false;
            *code = *code * 16 + char32_t(digit);
        }
        return true;
    }

    const char* m_begin;
    const char* m_p;
    const char* m_end;
};

} // namespace

// The error pointer may be null, but rows and nextId must not be.
bool Read(const QByteArray& json, std::vector<ItemRecord>* rows, qint32* nextId, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    FlatJsonReader in(json);
    // Captures the reader by reference, so the offset reported is where the cursor stands at the
    // moment of failure.
    auto syntax = [&] { return fail(QStringLiteral("Not valid JSON at offset %1.").arg(in.offset())); };
    if (!in.take('[')) return fail(QStringLiteral("The JSON must be an array of items."));

    QHash<QString, int> fieldOf;
    for (int f = 0; f < ItemFieldCount; ++f)
        fieldOf.insert(ItemFields()[static_cast<std::size_t>(f)].name, f);

    std::vector<ItemRecord> out;
    out.reserve(static_cast<std::size_t>(json.size() / 400));
    QHash<qint32, qsizetype> seen;
    qint32 highest = 0;
    bool more = !in.take(']');
    for (qsizetype i = 0; more; ++i) {
        // Text that simply stops is a syntax error; anything else in an object's place is reported
        // with its number, counted from 1.
        if (!in.take('{')) return in.atEnd() ? syntax() : fail(QStringLiteral("Item %1 is not an object.").arg(i + 1));
        ItemRecord r;
        // An empty object is accepted: it keeps the record's defaults, as any field without a key
        // does.
        bool fields = !in.take('}');
        while (fields) {
            QString key;
            QJsonValue value;
            bool nested = false;
            if (!in.string(&key) || !in.take(':') || !in.value(&value, &nested)) return syntax();
            const auto field = fieldOf.constFind(key);
            if (field == fieldOf.cend())
                return fail(QStringLiteral("Item %1 has an unknown key \"%2\".").arg(i + 1).arg(key));
            if (nested) return fail(QStringLiteral("Item %1 has a wrong value for \"%2\".").arg(i + 1).arg(key));
            if (*field == FieldID) {
                qint64 id = 0;
                // A null ID counts as none, and the item is numbered after the loop.
                if (!value.isNull()) {
                    // The largest ID would leave no next ID: the next item would repeat or overflow it.
                    if (!ReadInteger(value, 1, std::numeric_limits<qint32>::max() - 1, &id))
                        return fail(QStringLiteral("Item %1 has an ID that is not a positive whole number below %2.")
                                        .arg(i + 1)
                                        .arg(std::numeric_limits<qint32>::max()));
                    // The map holds each ID's zero-based item index, so the message can name both
                    // items; hence the + 1.
                    if (seen.contains(qint32(id)))
                        return fail(QStringLiteral("Items %1 and %2 have the same ID %3.")
                                        .arg(seen.value(qint32(id)) + 1)
                                        .arg(i + 1)
                                        .arg(id));
                    seen.insert(qint32(id), i);
                    r.ID = qint32(id);
                    highest = std::max(highest, r.ID);
                }
            } else if (!ReadField(r, *field, value)) {
                return fail(QStringLiteral("Item %1 has a wrong value for \"%2\".").arg(i + 1).arg(key));
            }
            if (in.take('}'))
                fields = false;
            else if (!in.take(','))
                return syntax();
        }
        out.push_back(std::move(r));
        if (in.take(']'))
            more = false;
        else if (!in.take(','))
            return syntax();
    }
    if (!in.atEnd()) return syntax();
    // Numbering waits until all items are read, so a new ID cannot collide with one given later in
    // the array. With IDs 5, none, 9, none, the gaps become 10 and 11 and the next ID is 12.
    for (ItemRecord& r : out) {
        if (r.ID == 0) {
            // Tested before the increment, so the highest ID stays at 2147483646 or below and
            // adding 1 for the next ID cannot overflow.
            if (highest >= std::numeric_limits<qint32>::max() - 1)
                return fail(QStringLiteral("No ID is left for the items without one."));
            r.ID = ++highest;
        }
    }
    *rows = std::move(out);
    *nextId = highest + 1; // at most the largest ID: never one in use
    return true;
}

} // namespace ItemJson

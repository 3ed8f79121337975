#include "repository/ItemJson.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace ItemJson {
namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

void AppendString(QByteArray& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    out.append('"');
    for (char c : utf8) {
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

void AppendDate(QByteArray& out, const QDateTime& dateTime) {
    if (dateTime.isValid())
        AppendString(out, dateTime.toString(DateFormat));
    else
        out.append("null");
}

void AppendDouble(QByteArray& out, double value) {
    if (!std::isfinite(value)) value = 0;
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

bool ReadDate(const QJsonValue& v, QDateTime* out) {
    if (v.isNull()) {
        *out = {};
        return true;
    }
    if (!v.isString()) return false;
    QDateTime d = QDateTime::fromString(v.toString(), DateFormat);
    if (!d.isValid()) d = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    *out = d;
    return d.isValid();
}

bool ReadInteger(const QJsonValue& v, qint64 low, qint64 high, qint64* out) {
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    if (d != std::floor(d) || d < double(low) || d > double(high)) return false;
    *out = static_cast<qint64>(d);
    return true;
}

bool ReadText(const QJsonValue& v, int size, QString* out) {
    if (!v.isString()) return false;
    *out = size > 0 ? CutToField(v.toString(), size) : v.toString();
    return true;
}

bool ReadField(ItemRecord& r, int field, const QJsonValue& v) {
    qint64 n = 0;
    const qint64 i32min = std::numeric_limits<qint32>::min(), i32max = std::numeric_limits<qint32>::max();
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

QByteArray Write(const std::vector<const ItemRecord*>& rows) {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(rows.size()) * 400 + 4);
    out.append('[');
    bool first = true;
    for (const ItemRecord* r : rows) {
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

bool Read(const QByteArray& json, std::vector<ItemRecord>* rows, qint32* nextId, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(
            QStringLiteral("Not valid JSON at offset %1: %2").arg(parseError.offset).arg(parseError.errorString()));
    if (!doc.isArray()) return fail(QStringLiteral("The JSON must be an array of items."));

    QHash<QString, int> fieldOf;
    for (int f = 0; f < ItemFieldCount; ++f)
        fieldOf.insert(ItemFields()[static_cast<std::size_t>(f)].name, f);

    const QJsonArray array = doc.array();
    std::vector<ItemRecord> out;
    out.reserve(static_cast<std::size_t>(array.size()));
    QHash<qint32, qsizetype> seen;
    qint32 highest = 0;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue item = array.at(i);
        if (!item.isObject()) return fail(QStringLiteral("Item %1 is not an object.").arg(i + 1));
        const QJsonObject object = item.toObject();
        ItemRecord r;
        for (auto it = object.begin(); it != object.end(); ++it) {
            const auto field = fieldOf.constFind(it.key());
            if (field == fieldOf.cend())
                return fail(QStringLiteral("Item %1 has an unknown key \"%2\".").arg(i + 1).arg(it.key()));
            if (*field == FieldID) {
                qint64 id = 0;
                if (it.value().isNull()) continue;
                if (!ReadInteger(it.value(), 1, std::numeric_limits<qint32>::max(), &id))
                    return fail(QStringLiteral("Item %1 has an ID that is not a positive whole number.").arg(i + 1));
                if (seen.contains(qint32(id)))
                    return fail(QStringLiteral("Items %1 and %2 have the same ID %3.")
                                    .arg(seen.value(qint32(id)) + 1)
                                    .arg(i + 1)
                                    .arg(id));
                seen.insert(qint32(id), i);
                r.ID = qint32(id);
                highest = std::max(highest, r.ID);
            } else if (!ReadField(r, *field, it.value())) {
                return fail(QStringLiteral("Item %1 has a wrong value for \"%2\".").arg(i + 1).arg(it.key()));
            }
        }
        out.push_back(std::move(r));
    }
    for (ItemRecord& r : out) {
        if (r.ID == 0) {
            if (highest == std::numeric_limits<qint32>::max())
                return fail(QStringLiteral("No ID is left for the items without one."));
            r.ID = ++highest;
        }
    }
    *rows = std::move(out);
    *nextId = highest == std::numeric_limits<qint32>::max() ? highest : highest + 1;
    return true;
}

} // namespace ItemJson

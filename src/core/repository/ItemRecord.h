#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <limits>

// Kinds of content, stored in ContentType. Codes 0 to 6 are also the indexes of the built-in icons;
// a code of 7 or more is the index of an icon added for one file or image item.
namespace ContentKind {
inline constexpr qint32 Text = 0;
inline constexpr qint32 File = 1;
inline constexpr qint32 Folder = 2;
inline constexpr qint32 Image = 3;
inline constexpr qint32 UrlOrEmail = 4;
inline constexpr qint32 Html = 5;
inline constexpr qint32 RichText = 6;
inline constexpr qint32 FirstOwnIcon = 7;

// Kinds that own a copy of a file in the working folder.
inline bool IsFileKind(qint32 kind) {
    return kind == File || kind == Image || kind >= FirstOwnIcon;
}
inline bool IsFolderKind(qint32 kind) {
    return kind == Folder;
}
} // namespace ContentKind

// IDs are handed out from 1 up to this one; after it no row can be added (they never wrap round).
inline constexpr qint32 MaxItemId = std::numeric_limits<qint32>::max();

// The range of values each numeric field may hold; a stored or restored value outside it is refused.
namespace FieldRange {
// Codes 0 to 6 and the indexes of icons added per item; far more icons than any history holds.
inline constexpr qint32 MaxContentType = 9'999'999;
inline bool ContentTypeOk(qint64 v) {
    return v >= 0 && v <= MaxContentType;
}
inline bool CountOk(qint64 v) {
    return v >= 0;
} // TimesUsed, WithReminder, EventType
inline bool SizeOk(double v) {
    return v >= 0 && v <= 1e15;
} // ItemSize in KB, finite
} // namespace FieldRange

// One item of the repository. The fields, their order, types and sizes are those of the stored table.
// A null QDateTime stands for the zero date-time ("no reminder").
struct ItemRecord {
    qint32 ID = 0;          // auto-increment key, assigned when the row is first posted
    QString Caption;        // up to 255 characters
    QString TheContent;     // no length limit
    QDateTime LastUsed;     // stored, then last used
    QString CopiedFrom;     // up to 255
    QString Group;          // up to 50
    qint32 ContentType = 0; // ContentKind code or icon index
    bool Protected = false; // safe from deletion and from the limits
    bool Favorite = false;
    qint64 TimesUsed = 0;
    QString ApplicationName; // up to 100
    QDateTime ReminderDate;  // null when none
    double ItemSize = 0;     // KB
    qint32 WithReminder = 0; // calendar option bits: 0 none, 4 reminder set
    qint32 EventType = 0;

    bool operator==(const ItemRecord&) const = default;
};

// Field types of the stored table.
enum class FieldType : std::uint8_t {
    AutoInc = 1, // 32-bit auto-increment
    String = 2,  // Unicode text with a maximum length (the field's size)
    Memo = 3,    // Unicode text without limit
    DateTime = 4,
    Int32 = 5,
    Boolean = 6,
    Int64 = 7,
    Double = 8,
};

struct FieldDef {
    QString name;
    FieldType type;
    quint16 size; // maximum length of a String field, 0 otherwise

    bool operator==(const FieldDef&) const = default;
};

// Field indexes of ItemRecord, in stored order.
enum ItemField : int {
    FieldID,
    FieldCaption,
    FieldTheContent,
    FieldLastUsed,
    FieldCopiedFrom,
    FieldGroup,
    FieldContentType,
    FieldProtected,
    FieldFavorite,
    FieldTimesUsed,
    FieldApplicationName,
    FieldReminderDate,
    FieldItemSize,
    FieldWithReminder,
    FieldEventType,
    ItemFieldCount
};

// The designed field list of the item table.
const std::array<FieldDef, ItemFieldCount>& ItemFields();

// Cuts a text to the size of a String field, between characters (never inside a surrogate pair).
inline QString CutToField(const QString& text, int size) {
    if (text.size() <= size) return text;
    qsizetype length = size;
    if (length > 0 && text.at(length - 1).isHighSurrogate()) --length;
    return text.left(length);
}

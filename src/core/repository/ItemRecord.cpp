/*
 * Builds the table's field list once, on the first call, and hands out a reference to that one
 * constant array.
 */
#include "repository/ItemRecord.h"

const std::array<FieldDef, ItemFieldCount>& ItemFields() {
    // An entry's position is its ItemField index, so entry 6 must stay ContentType because
    // FieldContentType is 6. Reorder both together; an entry left out still compiles and leaves an
    // empty definition at the end.
    static const std::array<FieldDef, ItemFieldCount> fields{{
        {QStringLiteral("ID"), FieldType::AutoInc, 0},
        {QStringLiteral("Caption"), FieldType::String, 255},
        {QStringLiteral("TheContent"), FieldType::Memo, 0},
        {QStringLiteral("LastUsed"), FieldType::DateTime, 0},
        {QStringLiteral("CopiedFrom"), FieldType::String, 255},
        {QStringLiteral("Group"), FieldType::String, 50},
        {QStringLiteral("ContentType"), FieldType::Int32, 0},
        {QStringLiteral("Protected"), FieldType::Boolean, 0},
        {QStringLiteral("Favorite"), FieldType::Boolean, 0},
        {QStringLiteral("TimesUsed"), FieldType::Int64, 0},
        {QStringLiteral("ApplicationName"), FieldType::String, 100},
        {QStringLiteral("ReminderDate"), FieldType::DateTime, 0},
        {QStringLiteral("ItemSize"), FieldType::Double, 0},
        {QStringLiteral("WithReminder"), FieldType::Int32, 0},
        {QStringLiteral("EventType"), FieldType::Int32, 0},
    }};
    return fields;
}

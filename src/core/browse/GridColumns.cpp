/*
 * Holds the fixed description of each grid column and answers lookups by number and by name. The
 * table is indexed directly by GridCol number, so its rows must stand in the order of those
 * numbers; a row moved or inserted alone would give columns the wrong field and header.
 */
#include "browse/GridColumns.h"

#include "i18n/Translator.h"

#include <array>

namespace {
// name, field, header, width, fixed, alwaysHidden, sort, group, filter, pictureOnly
const std::array<GridColumnDef, GridCol::Count> kColumns{{
    {"cxGrid1DBTableView1ID", FieldID, "", 0, false, true, false, false, false, false},
    {"cxGrid1DBTableView1ContentType", FieldContentType, "", 31, true, false, true, true, false, true},
    {"cxGrid1DBTableView1Protected", FieldProtected, "Protected", 60, true, false, true, true, false, true},
    {"cxGrid1DBTableView1Caption", FieldCaption, "Caption", 71, false, false, true, true, true, false},
    {"cxGrid1DBTableView1CopiedFrom", FieldCopiedFrom, "Copied From", 108, false, false, true, true, true, false},
    {"cxGrid1DBTableView1ApplicationName", FieldApplicationName, "Application Name", 83, false, false, true, true, true,
     false},
    {"cxGrid1DBTableView1LastUsed", FieldLastUsed, "Last Used", 110, true, false, true, true, true, false},
    {"cxGrid1DBTableView1Group", FieldGroup, "Group", 76, false, false, true, true, true, false},
    {"cxGrid1DBTableView1ItemSize", FieldItemSize, "Size (KB)", 93, true, false, true, false, true, false},
    {"cxGrid1DBTableView1TimesUsed", FieldTimesUsed, "", 0, false, true, false, false, false, false},
    {"cxGrid1DBTableView1WithReminder", FieldWithReminder, "Reminder", 68, true, false, true, true, true, true},
    {"cxGrid1DBTableView1ReminderDate", FieldReminderDate, "", 0, false, true, false, false, false, false},
    {"cxGrid1DBTableView1Favorite", FieldFavorite, "Favorite", 60, true, false, true, true, true, true},
}};
} // namespace

const GridColumnDef& ColumnDef(int column) {
    // A number outside the table makes at() throw, and so does -1, which the cast turns into a
    // huge index. Test the result of ColumnByName before passing it here. The reference is to
    // constant data and stays valid.
    return kColumns.at(static_cast<std::size_t>(column));
}

QString ColumnCaption(int column) {
    // The table holds the untranslated header; translation happens at each call.
    return TranslateText(QString::fromLatin1(ColumnDef(column).header));
}

QString ColumnTitle(int column) {
    const QString caption = ColumnCaption(column);
    // The content type is the only column with an empty header that is not always hidden, so an
    // empty caption stands for it.
    return caption.isEmpty() ? Tr("Content Type") : caption;
}

int ColumnByName(QStringView name) {
    for (int c = 0; c < GridCol::Count; ++c) {
        // Case is ignored, but the full name has to match, prefix included.
        if (name.compare(QLatin1String(kColumns[static_cast<std::size_t>(c)].name), Qt::CaseInsensitive) == 0) return c;
    }
    // No column has this name.
    return -1;
}

bool IsTextColumn(int column) {
    // FilterValues lists distinct texts for these columns, and CompareByColumn compares the same
    // four without regard to case; a new text column needs an entry in both places.
    return column == GridCol::Caption || column == GridCol::CopiedFrom || column == GridCol::ApplicationName ||
           column == GridCol::Group;
}

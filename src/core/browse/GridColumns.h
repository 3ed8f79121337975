#pragma once

#include "repository/ItemRecord.h"

#include <QString>
#include <QStringView>

// The columns of the item table view, in their designed order. The numbers are also the model's
// column numbers.
namespace GridCol {
enum : int {
    ID,
    ContentType,
    Protected,
    Caption,
    CopiedFrom,
    ApplicationName,
    LastUsed,
    Group,
    ItemSize,
    TimesUsed,
    WithReminder,
    ReminderDate,
    Favorite,
    Count
};
} // namespace GridCol

struct GridColumnDef {
    const char* name;   // the column's component name, also its name in the saved layout
    ItemField field;    // the item field it shows
    const char* header; // header text; empty when the header shows no text
    int width;          // designed width in pixels (0 for the hidden columns)
    bool fixedWidth;    // the user cannot size it; its minimum width equals its width
    bool alwaysHidden;  // hidden and not offered in the column chooser
    bool sortable;
    bool groupable;
    bool filterable;
    bool pictureOnly; // data cells show a picture and no text
};

const GridColumnDef& ColumnDef(int column);
// A column's caption as shown: its header in the selected language (empty for a column without one).
QString ColumnCaption(int column);
// A column's name for menus and the grouping panel: its caption, "Content Type" for the picture column.
QString ColumnTitle(int column);
// The column of a component name, -1 when there is none.
int ColumnByName(QStringView name);
// Whether the column's values are text (compared without regard to case).
bool IsTextColumn(int column);

#pragma once

#include "browse/ColumnText.h"
#include "browse/GridFilter.h"

#include <optional>
#include <vector>

class ItemTable;

// An entry of a column's filter drop-down: its text and the condition it sets; no condition for "(All)",
// which removes the column's condition.
struct FilterValueEntry {
    QString text;
    std::optional<FilterCondition> condition;
};

// The entries of a column's filter drop-down: "(All)", for text and date columns "(Blanks)" and
// "(Non blanks)", for the "Last Used" column the relative dates that do not look into the future, then
// the months and years that occur, otherwise the values that occur (text without regard to case).
std::vector<FilterValueEntry> FilterValues(const ItemTable& table, int column, const DisplaySettings& settings);

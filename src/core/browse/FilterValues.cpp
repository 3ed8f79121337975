/*
 * Builds the entries of a column's filter drop-down, pairing each text with the condition it sets.
 * The kind of column picks one branch, which adds fixed entries, values gathered from the table's
 * rows, or both, and returns. Sets and a sort put the gathered values in order and remove repeats,
 * so the result does not depend on the order of the rows.
 */
#include "browse/FilterValues.h"

#include "browse/DisplayFormat.h"
#include "browse/GridColumns.h"
#include "browse/RelativeDates.h"
#include "i18n/Translator.h"
#include "repository/ItemTable.h"

#include <QHash>
#include <algorithm>
#include <set>

namespace {
using Op = FilterCondition::Op;

void AddBlankEntries(std::vector<FilterValueEntry>& entries, int column) {
    entries.push_back({Tr("(Blanks)"), FilterCondition{column, Op::Blanks, {}}});
    entries.push_back({Tr("(Non blanks)"), FilterCondition{column, Op::NonBlanks, {}}});
}

QString YesNo(bool yes) {
    return yes ? Tr("Yes") : Tr("No");
}
} // namespace

std::vector<FilterValueEntry> FilterValues(const ItemTable& table, int column, const DisplaySettings& settings) {
    std::vector<FilterValueEntry> entries{{Tr("(All)"), std::nullopt}};
    const int rows = table.rowCount();
    ItemRecord scratch; // each row's fields read into the same record, not a copy per row
    // The reference points to the one scratch record, and the next call overwrites it; take what
    // is needed from a row before asking for another.
    const auto row = [&](int r) -> const ItemRecord& {
        table.rows().fieldsInto(r, &scratch);
        return scratch;
    };
    if (IsTextColumn(column)) {
        AddBlankEntries(entries, column);
        QHash<QString, QString> distinct; // folded -> first spelling
        for (int r = 0; r < rows; ++r) {
            const QString text = ColumnValue(row(r), column).toString();
            // Empty texts are left out because "(Blanks)" stands for them. "Mail" and "mail" share
            // a folded key and make one entry.
            if (!text.isEmpty()) distinct.insert(text.toCaseFolded(), text); // later spellings win; any one will do
        }
        QStringList values = distinct.values();
        // The hash has no order of its own, so the list would come out shuffled without this.
        std::sort(values.begin(), values.end(),
                  [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
        // The shown text is squeezed onto one line, while the condition keeps the value untouched:
        // "a", a line break and "b" read as "a b".
        for (const QString& v : values)
            entries.push_back({QString(v).simplified(), FilterCondition{column, Op::Equal, v}});
        return entries;
    }
    if (column == GridCol::LastUsed || column == GridCol::ReminderDate) {
        AddBlankEntries(entries, column);
        for (DatePeriod p : column == GridCol::LastUsed ? PastDatePeriods() : AllDatePeriods())
            entries.push_back({DatePeriodText(p), FilterCondition{column, Op::InPeriod, int(p)}});
        // Sorted downwards, so the newest month and year come first.
        std::set<int, std::greater<>> months, years;
        for (int r = 0; r < rows; ++r) {
            const QDateTime d = ColumnValue(row(r), column).toDateTime();
            if (d.isValid()) {
                // Year and month are packed into one number that sorts by time: March 2024 is
                // 202403, taken apart below as 202403 % 100 = 3 and 202403 / 100 = 2024.
                months.insert(d.date().year() * 100 + d.date().month());
                years.insert(d.date().year());
            }
        }
        for (int m : months)
            entries.push_back(
                {settings.locale.monthName(m % 100, QLocale::LongFormat) + u' ' + QString::number(m / 100),
                 FilterCondition{column, Op::InMonth, m}});
        for (int y : years)
            entries.push_back({QString::number(y), FilterCondition{column, Op::InYear, y}});
        return entries;
    }
    if (column == GridCol::Favorite || column == GridCol::Protected) {
        // Yes and No are offered without looking at the rows, even when one of them does not
        // occur.
        for (bool v : {true, false})
            entries.push_back({YesNo(v), FilterCondition{column, Op::Equal, v}});
        return entries;
    }
    if (column == GridCol::WithReminder) {
        std::set<int> values;
        for (int r = 0; r < rows; ++r)
            values.insert(table.rows().at(r).withReminder);
        // Adding 0 and 4 keeps No and Yes in the list even for an empty table; the set drops them
        // if they occurred already.
        values.insert(0);
        values.insert(4);
        for (int v : values) {
            // Values other than 4 and 0 have no name and show as plain numbers.
            const QString text = v == 4 ? YesNo(true) : v == 0 ? YesNo(false) : QString::number(v);
            entries.push_back({text, FilterCondition{column, Op::Equal, v}});
        }
        return entries;
    }
    if (column == GridCol::ItemSize) {
        std::set<double> values;
        for (int r = 0; r < rows; ++r)
            values.insert(table.rows().at(r).itemSize);
        // The text is rounded to two decimals, but the condition holds the size unrounded.
        for (double v : values)
            entries.push_back(
                {FormatFloat(QStringLiteral(",0.00"), v, settings.locale), FilterCondition{column, Op::Equal, v}});
        return entries;
    }
    // Columns without a branch, such as the content type, offer "(All)" alone.
    return entries;
}

#pragma once

#include "browse/LikePattern.h"
#include "browse/RelativeDates.h"
#include "repository/ItemRecord.h"

#include <QJsonObject>
#include <QList>
#include <QVariant>

// One condition on one column of the item table view.
struct FilterCondition {
    enum class Op {
        Like,      // text column like value (a pattern with "%" and "_")
        Equal,     // the column's value equals value (text without regard to case, empty and null alike)
        Blanks,    // empty text or no date
        NonBlanks, // the opposite
        InPeriod,  // a date column lies in the DatePeriod held in value (as int)
        InMonth,   // a date column lies in the month value = year * 100 + month
        InYear,    // a date column lies in the year held in value
    };
    int column = -1;
    Op op = Op::Equal;
    QVariant value;

    bool operator==(const FilterCondition&) const = default;
};

// The filter of the table view: conditions on columns, all of which must hold, and whether it is on.
struct GridFilter {
    bool active = false;
    QList<FilterCondition> conditions;

    bool isEmpty() const { return conditions.isEmpty(); }
    bool filters() const { return active && !conditions.isEmpty(); }
    const FilterCondition* conditionOf(int column) const;
    // Replaces the column's condition (a column has at most one) and switches the filter on.
    void setCondition(const FilterCondition& condition);
    void removeConditionOf(int column);
    bool usesToday() const;

    QJsonObject toJson() const;
    // Conditions on unknown columns or with unknown operators are left out.
    static GridFilter fromJson(const QJsonObject& json);

    bool operator==(const GridFilter&) const = default;
};

// The filter made ready to test many rows: patterns compiled once, today fixed.
class FilterMatcher {
public:
    FilterMatcher(const GridFilter& filter, const QDate& today, Qt::DayOfWeek firstDayOfWeek);
    bool accepts(const ItemRecord& record) const;
    bool acceptsAll() const { return m_conditions.empty(); }

private:
    struct Compiled {
        FilterCondition condition;
        LikePattern pattern;
    };
    bool test(const Compiled& c, const ItemRecord& record) const;

    std::vector<Compiled> m_conditions;
    QDate m_today;
    Qt::DayOfWeek m_firstDayOfWeek;
};

// The value a column shows for a record, as filters and value lists compare it.
QVariant ColumnValue(const ItemRecord& record, int column);

/*
 * Keeps the conditions of the table view's filter, converts them to and from JSON, and tests
 * records against them. GridFilter is the editable and storable form; FilterMatcher copies its
 * conditions once and is then asked about each record. Stored conditions refer to columns,
 * operators and date periods by name, so the numbers behind them don't reach the file. Later
 * changes to a GridFilter don't affect a matcher already built from it.
 */
#include "browse/GridFilter.h"

#include "browse/GridColumns.h"

#include <QJsonArray>

namespace {
struct OpName {
    FilterCondition::Op op;
    const char* name;
};
// These names are written into stored filters. Changing one makes fromJson drop the conditions
// saved under the old name, and a new operator needs a row here to survive saving and loading.
constexpr OpName kOpNames[] = {
    {FilterCondition::Op::Like, "like"},       {FilterCondition::Op::Equal, "equal"},
    {FilterCondition::Op::Blanks, "blanks"},   {FilterCondition::Op::NonBlanks, "nonblanks"},
    {FilterCondition::Op::InPeriod, "period"}, {FilterCondition::Op::InMonth, "month"},
    {FilterCondition::Op::InYear, "year"},
};

QString NameOf(FilterCondition::Op op) {
    for (const OpName& n : kOpNames) {
        if (n.op == op) return QString::fromLatin1(n.name);
    }
    return {};
}

// The match is case-sensitive, and op is left untouched when the name is unknown.
bool OpFromName(const QString& name, FilterCondition::Op* op) {
    for (const OpName& n : kOpNames) {
        if (name == QLatin1String(n.name)) {
            *op = n.op;
            return true;
        }
    }
    return false;
}

bool IsDateColumn(int column) {
    return column == GridCol::LastUsed || column == GridCol::ReminderDate;
}

// Any column other than ReminderDate yields LastUsed, so callers check IsDateColumn first. The
// reference lives only as long as the record.
const QDateTime& DateOf(const ItemRecord& r, int column) {
    return column == GridCol::ReminderDate ? r.ReminderDate : r.LastUsed;
}

// The text of a text column without a copy.
const QString& TextOf(const ItemRecord& r, int column) {
    // The cases must cover the columns for which IsTextColumn is true; a new text column without
    // its own case would be tested against the caption.
    switch (column) {
    case GridCol::CopiedFrom:
        return r.CopiedFrom;
    case GridCol::ApplicationName:
        return r.ApplicationName;
    case GridCol::Group:
        return r.Group;
    default:
        return r.Caption;
    }
}
} // namespace

// An unknown column gives an invalid QVariant. FilterValues reads text and dates through this
// function, so its lists see the same fields as the matcher.
QVariant ColumnValue(const ItemRecord& r, int column) {
    switch (column) {
    case GridCol::ID:
        return r.ID;
    case GridCol::ContentType:
        return r.ContentType;
    case GridCol::Protected:
        return r.Protected;
    case GridCol::Caption:
        return r.Caption;
    case GridCol::CopiedFrom:
        return r.CopiedFrom;
    case GridCol::ApplicationName:
        return r.ApplicationName;
    case GridCol::LastUsed:
        return r.LastUsed;
    case GridCol::Group:
        return r.Group;
    case GridCol::ItemSize:
        return r.ItemSize;
    case GridCol::TimesUsed:
        return r.TimesUsed;
    case GridCol::WithReminder:
        return r.WithReminder;
    case GridCol::ReminderDate:
        return r.ReminderDate;
    case GridCol::Favorite:
        return r.Favorite;
    default:
        return {};
    }
}

// The pointer refers to an element of conditions, so it must not be kept across a change of that
// list. Null means that the column is unfiltered.
const FilterCondition* GridFilter::conditionOf(int column) const {
    for (const FilterCondition& c : conditions) {
        if (c.column == column) return &c;
    }
    return nullptr;
}

void GridFilter::setCondition(const FilterCondition& condition) {
    removeConditionOf(condition.column);
    conditions.append(condition);
    active = true;
}

// The active flag stays as it is, so removing the last condition can leave an active filter with
// nothing to test; filters() is false then.
void GridFilter::removeConditionOf(int column) {
    conditions.removeIf([column](const FilterCondition& c) { return c.column == column; });
}

// Only InPeriod is relative to the current day; InMonth and InYear hold absolute values. The
// active flag is not considered here.
bool GridFilter::usesToday() const {
    for (const FilterCondition& c : conditions) {
        if (c.op == FilterCondition::Op::InPeriod) return true;
    }
    return false;
}

// Each condition must have a valid column, because ColumnDef throws otherwise. Blanks and
// NonBlanks are written without a value.
QJsonObject GridFilter::toJson() const {
    QJsonArray list;
    for (const FilterCondition& c : conditions) {
        QJsonObject o{{"column", QString::fromLatin1(ColumnDef(c.column).name)}, {"op", NameOf(c.op)}};
        switch (c.op) {
        case FilterCondition::Op::Like:
            o.insert("value", c.value.toString());
            break;
        case FilterCondition::Op::Equal:
            // JSON doesn't keep the exact numeric type of the variant, so FilterMatcher::test
            // converts the value to the field's type before comparing.
            o.insert("value", QJsonValue::fromVariant(c.value));
            break;
        case FilterCondition::Op::InPeriod:
            o.insert("value", DatePeriodName(static_cast<DatePeriod>(c.value.toInt())));
            break;
        case FilterCondition::Op::InMonth:
        case FilterCondition::Op::InYear:
            o.insert("value", c.value.toInt());
            break;
        case FilterCondition::Op::Blanks:
        case FilterCondition::Op::NonBlanks:
            break;
        }
        list.append(o);
    }
    return QJsonObject{{"active", active}, {"conditions", list}};
}

GridFilter GridFilter::fromJson(const QJsonObject& json) {
    GridFilter filter;
    filter.active = json.value("active").toBool();
    for (const QJsonValue& v : json.value("conditions").toArray()) {
        const QJsonObject o = v.toObject();
        FilterCondition c;
        c.column = ColumnByName(o.value("column").toString());
        // An element that is no object reads as an empty one and is dropped here, since its column
        // name is empty.
        if (c.column < 0 || !OpFromName(o.value("op").toString(), &c.op)) continue;
        const QJsonValue value = o.value("value");
        switch (c.op) {
        case FilterCondition::Op::Like:
            c.value = value.toString();
            break;
        case FilterCondition::Op::Equal:
            c.value = value.toVariant();
            break;
        case FilterCondition::Op::InPeriod: {
            DatePeriod period;
            // This continue belongs to the for loop, not the switch: a condition with an unknown
            // period name is skipped before it can be appended.
            if (!DatePeriodFromName(value.toString(), &period)) continue;
            c.value = static_cast<int>(period);
            break;
        }
        case FilterCondition::Op::InMonth:
        case FilterCondition::Op::InYear:
            c.value = value.toInt();
            break;
        case FilterCondition::Op::Blanks:
        case FilterCondition::Op::NonBlanks:
            break;
        }
        // Appended directly because setCondition would switch the filter on and override the
        // active flag read above.
        filter.conditions.append(c);
    }
    return filter;
}

// Today and the first day of the week are fixed here, so a filter for which usesToday() is true
// needs a new matcher once the day changes.
FilterMatcher::FilterMatcher(const GridFilter& filter, const QDate& today, Qt::DayOfWeek firstDayOfWeek)
    : m_today(today), m_firstDayOfWeek(firstDayOfWeek) {
    // An inactive filter leaves m_conditions empty, which makes accepts() true for every record
    // and acceptsAll() true.
    if (!filter.active) return;
    for (const FilterCondition& c : filter.conditions) {
        Compiled compiled{c, {}};
        if (c.op == FilterCondition::Op::Like) compiled.pattern = LikePattern(c.value.toString());
        m_conditions.push_back(std::move(compiled));
    }
}

bool FilterMatcher::accepts(const ItemRecord& record) const {
    for (const Compiled& c : m_conditions) {
        if (!test(c, record)) return false;
    }
    return true;
}

// Text and dates are read by reference through TextOf and DateOf, which avoids building a QVariant
// for each row. On a column that is neither text nor date, Blanks matches no record, NonBlanks
// matches every record, and the date operators match none.
bool FilterMatcher::test(const Compiled& c, const ItemRecord& r) const {
    const int column = c.condition.column;
    const bool text = IsTextColumn(column);
    const bool date = IsDateColumn(column);
    switch (c.condition.op) {
    case FilterCondition::Op::Like:
        return text ? c.pattern.matches(TextOf(r, column)) : c.pattern.matches(ColumnValue(r, column).toString());
    case FilterCondition::Op::Blanks:
        return text ? TextOf(r, column).isEmpty() : date ? !DateOf(r, column).isValid() : false;
    case FilterCondition::Op::NonBlanks:
        return text ? !TextOf(r, column).isEmpty() : date ? DateOf(r, column).isValid() : true;
    case FilterCondition::Op::InPeriod:
        return date && DatePeriodContains(static_cast<DatePeriod>(c.condition.value.toInt()), DateOf(r, column),
                                          m_today, m_firstDayOfWeek);
    case FilterCondition::Op::InMonth: {
        // The validity check is needed because an invalid date has year and month 0, which would
        // match a stored value of 0. With a valid date, 15 March 2024 gives 2024 * 100 + 3 =
        // 202403.
        if (!date || !DateOf(r, column).isValid()) return false;
        const QDate d = DateOf(r, column).date();
        return d.year() * 100 + d.month() == c.condition.value.toInt();
    }
    case FilterCondition::Op::InYear:
        return date && DateOf(r, column).isValid() && DateOf(r, column).date().year() == c.condition.value.toInt();
    case FilterCondition::Op::Equal:
        break;
    }
    // Equal
    if (text) return TextOf(r, column).compare(c.condition.value.toString(), Qt::CaseInsensitive) == 0;
    // Each case converts the condition's value to the type of the field, so a value picked from
    // the list and one read back from JSON compare alike.
    switch (column) {
    case GridCol::ContentType:
        return r.ContentType == c.condition.value.toInt();
    case GridCol::Protected:
        return r.Protected == c.condition.value.toBool();
    case GridCol::Favorite:
        return r.Favorite == c.condition.value.toBool();
    case GridCol::WithReminder:
        return r.WithReminder == c.condition.value.toInt();
    case GridCol::ItemSize:
        return r.ItemSize == c.condition.value.toDouble();
    case GridCol::ID:
        return r.ID == c.condition.value.toInt();
    case GridCol::TimesUsed:
        return r.TimesUsed == c.condition.value.toLongLong();
    default:
        return ColumnValue(r, column) == c.condition.value;
    }
}

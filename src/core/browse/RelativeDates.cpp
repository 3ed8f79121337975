/*
 * Sorts dates into groups and named periods relative to a given day. The caller passes in today
 * and the first day of the week, so the results do not depend on the clock. Only the date part of
 * a value counts, not its time. RelativeGroupOf puts a value into exactly one group, while the
 * periods tested by DatePeriodContains overlap. One table holds the name, the English text and the
 * direction of each period, and the lists and name lookups are drawn from it.
 */
#include "browse/RelativeDates.h"

#include "i18n/Translator.h"

#include <array>

namespace {
struct PeriodInfo {
    DatePeriod period;
    // The untranslated name, by which DatePeriodFromName finds the period again.
    const char* name;
    const char* text;
    // Sorts the period among those looking ahead. "This week", "This month" and "This year" are
    // not marked, though they also hold days after today.
    bool future;
};

// Info uses a period's number as the index into this table, so the rows must stand in the order of
// the DatePeriod values. The row order is also the order in which AllDatePeriods and
// PastDatePeriods list them.
const std::array<PeriodInfo, 22> kPeriods{{
    {DatePeriod::Today, "Today", "Today", false},
    {DatePeriod::Yesterday, "Yesterday", "Yesterday", false},
    {DatePeriod::ThisWeek, "ThisWeek", "This week", false},
    {DatePeriod::LastWeek, "LastWeek", "Last week", false},
    {DatePeriod::Last7Days, "Last7Days", "Last 7 days", false},
    {DatePeriod::Last14Days, "Last14Days", "Last 14 days", false},
    {DatePeriod::LastTwoWeeks, "LastTwoWeeks", "Last two weeks", false},
    {DatePeriod::Last30Days, "Last30Days", "Last 30 days", false},
    {DatePeriod::ThisMonth, "ThisMonth", "This month", false},
    {DatePeriod::LastMonth, "LastMonth", "Last month", false},
    {DatePeriod::ThisYear, "ThisYear", "This year", false},
    {DatePeriod::LastYear, "LastYear", "Last year", false},
    {DatePeriod::InPast, "InPast", "In past", false},
    {DatePeriod::Tomorrow, "Tomorrow", "Tomorrow", true},
    {DatePeriod::Next7Days, "Next7Days", "Next 7 days", true},
    {DatePeriod::NextWeek, "NextWeek", "Next week", true},
    {DatePeriod::Next14Days, "Next14Days", "Next 14 days", true},
    {DatePeriod::NextTwoWeeks, "NextTwoWeeks", "Next two weeks", true},
    {DatePeriod::Next30Days, "Next30Days", "Next 30 days", true},
    {DatePeriod::NextMonth, "NextMonth", "Next month", true},
    {DatePeriod::NextYear, "NextYear", "Next year", true},
    {DatePeriod::InFuture, "InFuture", "In future", true},
}};

const PeriodInfo& Info(DatePeriod period) {
    return kPeriods.at(static_cast<std::size_t>(period));
}

QDate FirstOfMonth(const QDate& date) {
    return QDate(date.year(), date.month(), 1);
}

// Both ends belong to the range.
bool Between(const QDate& d, const QDate& first, const QDate& last) {
    return d >= first && d <= last;
}
} // namespace

// The latest day on or before date that falls on firstDayOfWeek. Qt numbers the days from Monday 1
// to Sunday 7. For a Wednesday with weeks from Sunday, (3 - 7 + 7) % 7 = 3 days back. Adding 7
// keeps the number from going negative, which would move the date forward; a date that is itself
// the first day gives 0.
QDate StartOfWeek(const QDate& date, Qt::DayOfWeek firstDayOfWeek) {
    const int back = (date.dayOfWeek() - int(firstDayOfWeek) + 7) % 7;
    return date.addDays(-back);
}

// The tests run from the latest group to the oldest and the first match wins, so their order
// matters. With today Wednesday the 17th and weeks from Monday, the 16th is Yesterday, the 15th
// ThisWeek, the 8th to 14th LastWeek, the 1st to 7th EarlierThisMonth.
RelativeDateGroup RelativeGroupOf(const QDateTime& value, const QDate& today, Qt::DayOfWeek firstDayOfWeek) {
    if (!value.isValid()) return RelativeDateGroup::NoDate;
    const QDate d = value.date();
    // Days after tomorrow are InFuture even when they lie in the current week.
    if (d > today.addDays(1)) return RelativeDateGroup::InFuture;
    if (d == today.addDays(1)) return RelativeDateGroup::Tomorrow;
    if (d == today) return RelativeDateGroup::Today;
    // Tested before the weeks, so on the first day of a week the day before is still Yesterday and
    // not LastWeek.
    if (d == today.addDays(-1)) return RelativeDateGroup::Yesterday;
    const QDate weekStart = StartOfWeek(today, firstDayOfWeek);
    if (d >= weekStart) return RelativeDateGroup::ThisWeek;
    // Last week may reach into the previous month; those days stay LastWeek because the month is
    // tested later.
    if (d >= weekStart.addDays(-7)) return RelativeDateGroup::LastWeek;
    const QDate monthStart = FirstOfMonth(today);
    if (d >= monthStart) return RelativeDateGroup::EarlierThisMonth;
    // In January this reaches back to December, which counts as LastMonth although the year
    // differs; hence it precedes the year test.
    if (d >= monthStart.addMonths(-1)) return RelativeDateGroup::LastMonth;
    if (d.year() == today.year()) return RelativeDateGroup::EarlierThisYear;
    return RelativeDateGroup::Older;
}

QString RelativeGroupText(RelativeDateGroup group) {
    switch (group) {
    case RelativeDateGroup::NoDate:
        return Tr("No date");
    case RelativeDateGroup::Older:
        return Tr("Older");
    case RelativeDateGroup::EarlierThisYear:
        return Tr("Earlier this year");
    case RelativeDateGroup::LastMonth:
        return Tr("Last month");
    case RelativeDateGroup::EarlierThisMonth:
        return Tr("Earlier this month");
    case RelativeDateGroup::LastWeek:
        return Tr("Last week");
    case RelativeDateGroup::ThisWeek:
        return Tr("This week");
    case RelativeDateGroup::Yesterday:
        return Tr("Yesterday");
    case RelativeDateGroup::Today:
        return Tr("Today");
    case RelativeDateGroup::Tomorrow:
        return Tr("Tomorrow");
    case RelativeDateGroup::InFuture:
        return Tr("In future");
    }
    // Reached only by a value that no case names.
    return {};
}

QList<DatePeriod> AllDatePeriods() {
    QList<DatePeriod> all;
    for (const PeriodInfo& p : kPeriods)
        all.append(p.period);
    return all;
}

// The periods not marked as future, Today included.
QList<DatePeriod> PastDatePeriods() {
    QList<DatePeriod> past;
    for (const PeriodInfo& p : kPeriods) {
        if (!p.future) past.append(p.period);
    }
    return past;
}

bool LooksIntoFuture(DatePeriod period) {
    return Info(period).future;
}
QString DatePeriodText(DatePeriod period) {
    switch (period) {
    case DatePeriod::Today:
        return Tr("Today");
    case DatePeriod::Yesterday:
        return Tr("Yesterday");
    case DatePeriod::ThisWeek:
        return Tr("This week");
    case DatePeriod::LastWeek:
        return Tr("Last week");
    case DatePeriod::Last7Days:
        return Tr("Last 7 days");
    case DatePeriod::Last14Days:
        return Tr("Last 14 days");
    case DatePeriod::LastTwoWeeks:
        return Tr("Last two weeks");
    case DatePeriod::Last30Days:
        return Tr("Last 30 days");
    case DatePeriod::ThisMonth:
        return Tr("This month");
    case DatePeriod::LastMonth:
        return Tr("Last month");
    case DatePeriod::ThisYear:
        return Tr("This year");
    case DatePeriod::LastYear:
        return Tr("Last year");
    case DatePeriod::InPast:
        return Tr("In past");
    case DatePeriod::Tomorrow:
        return Tr("Tomorrow");
    case DatePeriod::Next7Days:
        return Tr("Next 7 days");
    case DatePeriod::NextWeek:
        return Tr("Next week");
    case DatePeriod::Next14Days:
        return Tr("Next 14 days");
    case DatePeriod::NextTwoWeeks:
        return Tr("Next two weeks");
    case DatePeriod::Next30Days:
        return Tr("Next 30 days");
    case DatePeriod::NextMonth:
        return Tr("Next month");
    case DatePeriod::NextYear:
        return Tr("Next year");
    case DatePeriod::InFuture:
        return Tr("In future");
    }
    // A period without a case above gets the table's text, untranslated.
    return QString::fromLatin1(Info(period).text);
}
QString DatePeriodName(DatePeriod period) {
    return QString::fromLatin1(Info(period).name);
}

// The name must match exactly, case included. When none does, period is left untouched.
bool DatePeriodFromName(const QString& name, DatePeriod* period) {
    for (const PeriodInfo& p : kPeriods) {
        if (name == QLatin1String(p.name)) {
            *period = p.period;
            return true;
        }
    }
    return false;
}

// Periods named by a number of days are counted from today, with today included; those named by
// weeks, months or years follow the calendar. A value without a date lies in no period.
bool DatePeriodContains(DatePeriod period, const QDateTime& value, const QDate& today, Qt::DayOfWeek firstDayOfWeek) {
    if (!value.isValid()) return false;
    const QDate d = value.date();
    const QDate week = StartOfWeek(today, firstDayOfWeek);
    const QDate month = FirstOfMonth(today);
    switch (period) {
    case DatePeriod::Today:
        return d == today;
    case DatePeriod::Yesterday:
        return d == today.addDays(-1);
    case DatePeriod::ThisWeek:
        // The whole week, with the days still to come.
        return Between(d, week, week.addDays(6));
    case DatePeriod::LastWeek:
        return Between(d, week.addDays(-7), week.addDays(-1));
    case DatePeriod::Last7Days:
        // Today and the six days before it, seven in all. LastWeek instead is the full calendar
        // week before the current one.
        return Between(d, today.addDays(-6), today);
    case DatePeriod::Last14Days:
        return Between(d, today.addDays(-13), today);
    case DatePeriod::LastTwoWeeks:
        // The two full weeks before the current one, 14 days that end the day before it starts.
        return Between(d, week.addDays(-14), week.addDays(-1));
    case DatePeriod::Last30Days:
        return Between(d, today.addDays(-29), today);
    case DatePeriod::ThisMonth:
        // Comparing the first days of the months compares the year as well, so the same month of
        // another year does not match.
        return FirstOfMonth(d) == month;
    case DatePeriod::LastMonth:
        // Going back from the first of the month crosses the year: in January this is December of
        // the year before.
        return FirstOfMonth(d) == month.addMonths(-1);
    case DatePeriod::ThisYear:
        return d.year() == today.year();
    case DatePeriod::LastYear:
        return d.year() == today.year() - 1;
    case DatePeriod::InPast:
        // Today is neither in the past nor, below, in the future.
        return d < today;
    case DatePeriod::Tomorrow:
        return d == today.addDays(1);
    case DatePeriod::Next7Days:
        // Starts with today, so this period and Last7Days share that day.
        return Between(d, today, today.addDays(6));
    case DatePeriod::NextWeek:
        return Between(d, week.addDays(7), week.addDays(13));
    case DatePeriod::Next14Days:
        return Between(d, today, today.addDays(13));
    case DatePeriod::NextTwoWeeks:
        // Day 7 to day 20 after the start of this week: the two full weeks that follow it.
        return Between(d, week.addDays(7), week.addDays(20));
    case DatePeriod::Next30Days:
        return Between(d, today, today.addDays(29));
    case DatePeriod::NextMonth:
        return FirstOfMonth(d) == month.addMonths(1);
    case DatePeriod::NextYear:
        return d.year() == today.year() + 1;
    case DatePeriod::InFuture:
        return d > today;
    }
    return false;
}

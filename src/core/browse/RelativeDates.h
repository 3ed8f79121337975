#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// Dates seen from today: the groups a date column is grouped into, and the special entries of a date
// column's filter drop-down. Both depend on today and on the first day of the week, so they move on
// when the day changes.

// Groups of a date, in the order of time (oldest first). A null date has a group of its own.
enum class RelativeDateGroup : int {
    NoDate,
    Older,
    EarlierThisYear,
    LastMonth,
    EarlierThisMonth,
    LastWeek,
    ThisWeek, // earlier this week than yesterday
    Yesterday,
    Today,
    Tomorrow,
    InFuture, // later than tomorrow
};

RelativeDateGroup RelativeGroupOf(const QDateTime& value, const QDate& today, Qt::DayOfWeek firstDayOfWeek);
QString RelativeGroupText(RelativeDateGroup group);

// The special entries of a date filter.
enum class DatePeriod : int {
    Today,
    Yesterday,
    ThisWeek,
    LastWeek,
    Last7Days,
    Last14Days,
    LastTwoWeeks,
    Last30Days,
    ThisMonth,
    LastMonth,
    ThisYear,
    LastYear,
    InPast,
    Tomorrow,
    Next7Days,
    NextWeek,
    Next14Days,
    NextTwoWeeks,
    Next30Days,
    NextMonth,
    NextYear,
    InFuture,
};

QList<DatePeriod> AllDatePeriods();
// The entries offered for "Last Used": all but those that look into the future.
QList<DatePeriod> PastDatePeriods();
bool LooksIntoFuture(DatePeriod period);
QString DatePeriodText(DatePeriod period);
// The name stored in a saved layout ("Today", "Last7Days"...), and back (false when unknown).
QString DatePeriodName(DatePeriod period);
bool DatePeriodFromName(const QString& name, DatePeriod* period);

bool DatePeriodContains(DatePeriod period, const QDateTime& value, const QDate& today, Qt::DayOfWeek firstDayOfWeek);

// The first day of the week that holds date.
QDate StartOfWeek(const QDate& date, Qt::DayOfWeek firstDayOfWeek);

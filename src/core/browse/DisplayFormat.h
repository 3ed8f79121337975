#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Display formats written the way the settings and the grid's designed columns write them.

// A number format such as ",0.00" or ",0 Items": "0" a digit always shown, "#" a digit shown when
// needed, "," anywhere in the number part turns on thousands separators, "." starts the decimals;
// text before and after the number part (quoted or not) is kept as it stands. The separators are the
// locale's.
QString FormatFloat(const QString& format, double value, const QLocale& locale = QLocale());
// A count summary in its format (",0 Items"): FormatFloat, with the word after the number in the singular
// for exactly one ("1 Item", "1,234 Items").
QString FormatCount(const QString& format, double count, const QLocale& locale = QLocale());

// A date-time format such as "dd/mm/yyyy hh:nn": d dd ddd dddd (day, short and long day name),
// m mm mmm mmmm (month; minutes right after an hour), n nn (minutes), h hh, s ss, z zzz, yy yyyy,
// am/pm and a/p (12-hour clock), text in quotes as it stands; every other character is kept.
QString FormatDateTimeText(const QString& format, const QDateTime& value, const QLocale& locale = QLocale());

#pragma once

#include "repository/ItemRecord.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

// What the table view needs to turn values into text.
struct DisplaySettings {
    QString dateTimeFormat = QStringLiteral("dd/mm/yyyy hh:nn"); // "Last Used": DateFormat + " " + TimeFormat
    QLocale locale;
    QDate today;
    Qt::DayOfWeek firstDayOfWeek = Qt::Monday;
};

// A size in KB as the grid shows it (",0.00"): a size above nothing never reads 0.00, but at least 0.01.
QString SizeKBText(double kb, const QLocale& locale);

// The text of a data cell; empty for the columns that show only a picture.
QString CellText(const ItemRecord& record, int column, const DisplaySettings& settings);
// The text of a group's value in a group row.
QString GroupValueText(const ItemRecord& record, int column, const DisplaySettings& settings);
// The name of a content kind, for group rows and value lists.
QString ContentKindName(qint32 contentType);
// The hint of a Reminder cell.
QString ReminderHint(const ItemRecord& record, const QDateTime& now, const QLocale& locale);

// Order of two records by one column: negative, zero or positive. Text ignores case.
int CompareByColumn(const ItemRecord& a, const ItemRecord& b, int column);
// The group of a record as a number, for the columns whose groups are numbers (dates relative to
// today, content types, flags); nothing for text columns.
std::optional<qint64> NumericGroupKey(const ItemRecord& record, int column, const QDate& today,
                                      Qt::DayOfWeek firstDayOfWeek);
// Order of the groups two records fall in; zero when they share the group. Dates group by their place
// relative to today.
int CompareGroups(const ItemRecord& a, const ItemRecord& b, int column, const QDate& today,
                  Qt::DayOfWeek firstDayOfWeek);

/*
 * Turns the fields of a record into the text that cells, group rows and hints show, and puts
 * records in order for sorting and grouping. Each function switches on a GridCol number, and the
 * special cases sit on top of the general ones: GroupValueText falls back to CellText, and
 * CompareGroups to CompareByColumn. Dates are the exception in grouping, as they are first reduced
 * to a period relative to today by NumericGroupKey. Nothing is kept between calls, so the records
 * compared in one sort need the same `today` and first day of the week throughout.
 */
#include "browse/ColumnText.h"

#include "browse/DisplayFormat.h"
#include "browse/GridColumns.h"
#include "browse/RelativeDates.h"
#include "i18n/Translator.h"

#include <cmath>
#include <limits>

namespace {
QString YesNo(const QString& what, bool yes) {
    return what + QStringLiteral(": ") + (yes ? Tr("Yes") : Tr("No"));
}

// Needs no more than operator<, so it serves numbers and flags alike; false comes before true.
template <typename T> int Compare(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Wall-clock order of date-times, a null one first.
qint64 DateKey(const QDateTime& d) {
    // A day is 86,400,000 ms and the time of day stays below that, so a later date wins whatever
    // the times are. Date and time are read as they stand, without converting zones: 01:00 is
    // 3,600,000 above midnight of its day.
    return d.isValid() ? d.date().toJulianDay() * qint64(86400000) + d.time().msecsSinceStartOfDay()
                       : std::numeric_limits<qint64>::min();
}

int CompareText(const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    // QString::compare promises only a sign, so the result is brought to -1, 0 or 1 as in Compare.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString LongTimeFormat(const QLocale& locale) {
    // The locale's long time format names the time zone; the hint shows the wall-clock time only.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    // Trimming takes away the blank that stood beside the zone mark: "HH:mm:ss t" ends as
    // "HH:mm:ss".
    return format.trimmed();
}
} // namespace

QString SizeKBText(double kb, const QLocale& locale) {
    constexpr double Smallest = 0.01; // the smallest size ",0.00" shows
    // Two decimals would round 0.002 to 0.00, so it is raised to 0.01 first; exactly 0 still reads
    // 0.00.
    return FormatFloat(QStringLiteral(",0.00"), kb > 0 && kb < Smallest ? Smallest : kb, locale);
}

QString CellText(const ItemRecord& r, int column, const DisplaySettings& s) {
    switch (column) {
    case GridCol::ID:
        return QString::number(r.ID);
    case GridCol::Caption:
        return r.Caption;
    case GridCol::CopiedFrom:
        return r.CopiedFrom;
    case GridCol::ApplicationName:
        return r.ApplicationName;
    case GridCol::LastUsed:
        // FormatDateTimeText does not test its value, so a date that was never set has to become
        // an empty cell here.
        return r.LastUsed.isValid() ? FormatDateTimeText(s.dateTimeFormat, r.LastUsed, s.locale) : QString();
    case GridCol::Group:
        return r.Group;
    case GridCol::ItemSize:
        return SizeKBText(r.ItemSize, s.locale);
    case GridCol::TimesUsed:
        return QString::number(r.TimesUsed);
    case GridCol::ReminderDate:
        return r.ReminderDate.isValid() ? FormatDateTimeText(s.dateTimeFormat, r.ReminderDate, s.locale) : QString();
    default:
        return {}; // picture only
    }
}

QString ContentKindName(qint32 contentType) {
    switch (contentType) {
    case ContentKind::Text:
        return Tr("Text");
    case ContentKind::File:
        return Tr("File");
    case ContentKind::Folder:
        return Tr("Folder");
    case ContentKind::Image:
        return Tr("Image");
    case ContentKind::UrlOrEmail:
        return Tr("URL or e-mail address");
    case ContentKind::Html:
        return Tr("HTML");
    case ContentKind::RichText:
        return Tr("Rich text");
    // A kind without a case is named as a file, in line with CopyWayFor, which also handles
    // unknown kinds as files.
    default:
        return Tr("File");
    }
}

QString GroupValueText(const ItemRecord& r, int column, const DisplaySettings& s) {
    switch (column) {
    case GridCol::Protected:
        return YesNo(Tr("Protected"), r.Protected);
    case GridCol::Favorite:
        return YesNo(Tr("Favorite"), r.Favorite);
    case GridCol::WithReminder:
        // The field is a number, not a flag: 4 alone reads as Yes. FilterValues gives 4 the same
        // meaning, so the two must change together.
        return YesNo(Tr("Reminder"), r.WithReminder == 4);
    case GridCol::ContentType:
        return ContentKindName(r.ContentType);
    case GridCol::LastUsed:
        return RelativeGroupText(RelativeGroupOf(r.LastUsed, s.today, s.firstDayOfWeek));
    // The remaining columns show in a group row the same text as in their cells.
    default:
        return CellText(r, column, s);
    }
}

QString ReminderHint(const ItemRecord& r, const QDateTime& now, const QLocale& locale) {
    // Both fields must agree that there is a reminder; a date left behind with WithReminder at 0
    // does not count.
    if (!r.ReminderDate.isValid() || r.WithReminder == 0) return Tr("No reminder for this item");
    // Dividing as double keeps parts of a minute, so 90,000 ms give 1.50.
    const double minutes = std::fabs(double(now.msecsTo(r.ReminderDate)) / 60000.0);
    return locale.toString(r.ReminderDate.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(r.ReminderDate.time(), LongTimeFormat(locale)) + QStringLiteral(" (") +
           FormatFloat(QStringLiteral(",0.00"), minutes, locale) + u' ' + Tr("minute(s) remaining") + u')';
}

int CompareByColumn(const ItemRecord& a, const ItemRecord& b, int column) {
    switch (column) {
    case GridCol::ID:
        return Compare(a.ID, b.ID);
    case GridCol::ContentType:
        return Compare(a.ContentType, b.ContentType);
    case GridCol::Protected:
        return Compare(a.Protected, b.Protected);
    case GridCol::Caption:
        return CompareText(a.Caption, b.Caption);
    case GridCol::CopiedFrom:
        return CompareText(a.CopiedFrom, b.CopiedFrom);
    case GridCol::ApplicationName:
        return CompareText(a.ApplicationName, b.ApplicationName);
    case GridCol::LastUsed:
        return Compare(DateKey(a.LastUsed), DateKey(b.LastUsed));
    case GridCol::Group:
        return CompareText(a.Group, b.Group);
    case GridCol::ItemSize:
        return Compare(a.ItemSize, b.ItemSize);
    case GridCol::TimesUsed:
        return Compare(a.TimesUsed, b.TimesUsed);
    case GridCol::WithReminder:
        return Compare(a.WithReminder, b.WithReminder);
    case GridCol::ReminderDate:
        return Compare(DateKey(a.ReminderDate), DateKey(b.ReminderDate));
    case GridCol::Favorite:
        return Compare(a.Favorite, b.Favorite);
    // A column number without a case makes all records equal, so it adds nothing to the order.
    default:
        return 0;
    }
}

std::optional<qint64> NumericGroupKey(const ItemRecord& r, int column, const QDate& today,
                                      Qt::DayOfWeek firstDayOfWeek) {
    switch (column) {
    case GridCol::LastUsed:
        // Dates that fall in the same period get the same key, which is what puts them in one
        // group.
        return int(RelativeGroupOf(r.LastUsed, today, firstDayOfWeek));
    case GridCol::ReminderDate:
        return int(RelativeGroupOf(r.ReminderDate, today, firstDayOfWeek));
    case GridCol::ContentType:
        return r.ContentType;
    case GridCol::Protected:
        return r.Protected;
    case GridCol::Favorite:
        return r.Favorite;
    case GridCol::WithReminder:
        return r.WithReminder;
    default:
        // Having no key does not mean the column holds text: sizes, use counts and IDs end here as
        // well.
        return std::nullopt;
    }
}

int CompareGroups(const ItemRecord& a, const ItemRecord& b, int column, const QDate& today,
                  Qt::DayOfWeek firstDayOfWeek) {
    // Both dereferences rely on NumericGroupKey having a case for these two columns; a further
    // date column added here needs its case there too. CompareByColumn would not do for them,
    // because it tells dates apart to the millisecond and would split a period into many groups.
    if (column == GridCol::LastUsed || column == GridCol::ReminderDate)
        return Compare(*NumericGroupKey(a, column, today, firstDayOfWeek),
                       *NumericGroupKey(b, column, today, firstDayOfWeek));
    return CompareByColumn(a, b, column);
}

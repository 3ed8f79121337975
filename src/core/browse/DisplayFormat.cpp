/*
 * Formats numbers and date-times by reading a format string character by character, with
 * separators and names taken from the locale. FormatFloat cuts the format into prefix, number part
 * and suffix, lets QLocale write the digits and then trims what the marks allow; FormatCount only
 * adjusts its result. FormatDateTimeText walks its format once, taking one run of letters at a
 * time and remembering whether an hour came just before.
 */
#include "browse/DisplayFormat.h"

namespace {
bool IsNumberChar(QChar c) {
    return c == u'0' || c == u'#' || c == u',' || c == u'.';
}

// Removes the quotes of quoted parts of a literal.
QString Unquote(const QString& text) {
    QString out;
    QChar quote;
    for (QChar c : text) {
        // Only the same kind of quote closes a part, so an apostrophe inside double quotes is
        // kept. An unclosed quote is dropped and the text after it stays.
        if (quote.isNull() && (c == u'"' || c == u'\'')) {
            quote = c;
        } else if (!quote.isNull() && c == quote) {
            quote = QChar();
        } else {
            out.append(c);
        }
    }
    return out;
}

int CountRun(const QString& text, qsizetype pos, QChar c) {
    int n = 0;
    // The text is lowered but `c` is not, so callers must pass a lower-case letter.
    while (pos + n < text.size() && text.at(pos + n).toLower() == c)
        ++n;
    return n;
}

QString Pad(int value, int width) {
    // The width is a minimum: 5 in width 2 gives "05", while 12 in width 1 stays "12".
    return QString::number(value).rightJustified(width, u'0');
}
} // namespace

QString FormatFloat(const QString& format, double value, const QLocale& locale) {
    // Split into the literal prefix, the number part and the literal suffix (quotes protect literals).
    qsizetype start = -1, end = -1;
    QChar quote;
    // Start and end are each set once, so only the first run of number characters counts and later
    // ones are plain text. For ",0 Items" the number part is positions 0 to 2 and the suffix is "
    // Items".
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            // An opening quote ends the number part too, even with no blank before it.
            if (start >= 0 && end < 0) end = i;
            continue;
        }
        if (IsNumberChar(c)) {
            if (start < 0) start = i;
        } else if (start >= 0 && end < 0) {
            end = i;
        }
    }
    // Without a number part the value is not shown at all.
    if (start < 0) return Unquote(format);
    if (end < 0) end = format.size();
    const QString number = format.mid(start, end - start);
    const qsizetype point = number.indexOf(u'.');
    const QString whole = point < 0 ? number : number.left(point);
    const QString fraction = point < 0 ? QString() : number.mid(point + 1);
    const int maxDecimals = int(fraction.count(u'0') + fraction.count(u'#'));
    // The last "0" fixes how many decimals must stay: "0#" keeps at least one of two, "#0" keeps
    // both. With no "0" lastIndexOf gives -1, so the minimum is 0.
    const int minDecimals = int(fraction.lastIndexOf(u'0') + 1);
    const bool thousands = number.contains(u',');
    const int minWhole = int(whole.count(u'0'));

    // The options are changed on a copy, leaving the caller's locale as it was.
    QLocale loc(locale);
    loc.setNumberOptions(thousands ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    QString text = loc.toString(value, 'f', maxDecimals);
    if (maxDecimals > minDecimals) { // drop trailing zeros the "#" marks allow to drop
        const QString dp = loc.decimalPoint();
        const qsizetype at = text.indexOf(dp);
        if (at >= 0) {
            // With "0.0#" the text 2.50 is cut to 2.5.
            qsizetype keep = text.size();
            while (keep > at + dp.size() + minDecimals && text.at(keep - 1) == u'0')
                --keep;
            // When no decimal is left the point goes as well, so "0.##" shows 3 and not "3.".
            if (keep == at + dp.size()) keep = at;
            text.truncate(keep);
        }
    }
    // This has to follow the cut above: with "#.##" zero is written 0.00, cut to 0 and only then
    // cleared.
    if (minWhole == 0) { // "#.00" shows .50 rather than 0.50
        const QString zero = loc.zeroDigit() + loc.decimalPoint();
        if (text.startsWith(zero))
            text.remove(0, loc.zeroDigit().size());
        else if (text == loc.zeroDigit())
            text.clear();
    }
    return Unquote(format.left(start)) + text + Unquote(format.mid(end));
}

QString FormatCount(const QString& format, double count, const QLocale& locale) {
    QString text = FormatFloat(format, count, locale);
    // Only a text ending in the English word is changed, by dropping its "s"; any other wording
    // stays as FormatFloat gave it.
    if (count == 1 && text.endsWith(QLatin1String(" Items"))) text.chop(1);
    return text;
}

QString FormatDateTimeText(const QString& format, const QDateTime& value, const QLocale& locale) {
    const QDate date = value.date();
    const QTime time = value.time();
    // The clock must be known before the walk starts, since the hour usually stands ahead of its
    // am/pm mark.
    const bool twelveHour = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                            format.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    QString out;
    // Decides what "m" means: in "dd/mm/yyyy hh:mm" the first "mm" is the month and the second the
    // minutes.
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        const QChar lower = c.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype close = format.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the format. Quoted text leaves afterHour alone,
            // so "hh'h'mm" still shows minutes.
            const qsizetype stop = close < 0 ? format.size() : close;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // Both markers must be tested before the switch, which would read the "m" in "am/pm" as a
        // month or minutes.
        if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            // The case of the marker's first letter decides, and only the two letters just added
            // are raised.
            if (format.at(i).isUpper()) out = out.left(out.size() - 2) + out.right(2).toUpper();
            i += 5;
            continue;
        }
        if (format.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += QString(time.hour() < 12 ? u'a' : u'p');
            if (format.at(i).isUpper()) out.back() = out.back().toUpper();
            i += 3;
            continue;
        }
        const int run = CountRun(format, i, lower);
        switch (lower.unicode()) {
        case u'd':
            if (run >= 4)
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (run == 3)
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += Pad(date.day(), run);
            // At most four letters are used up; a fifth "d" starts a new run and adds the day
            // number.
            i += std::min(run, 4);
            afterHour = false;
            continue;
        case u'm':
            // Three or more letters mean a month name even right after an hour.
            if (afterHour && run <= 2) {
                out += Pad(time.minute(), run);
            } else if (run >= 4) {
                out += locale.monthName(date.month(), QLocale::LongFormat);
            } else if (run == 3) {
                out += locale.monthName(date.month(), QLocale::ShortFormat);
            } else {
                out += Pad(date.month(), run);
            }
            i += std::min(run, 4);
            afterHour = false;
            continue;
        case u'n':
            out += Pad(time.minute(), std::min(run, 2));
            i += std::min(run, 2);
            afterHour = false;
            continue;
        case u'h': {
            int hour = time.hour();
            if (twelveHour) {
                // Hours 0 and 12 both become 12, and 13 becomes 1.
                hour %= 12;
                if (hour == 0) hour = 12;
            }
            out += Pad(hour, std::min(run, 2));
            i += std::min(run, 2);
            afterHour = true;
            continue;
        }
        case u's':
            out += Pad(time.second(), std::min(run, 2));
            i += std::min(run, 2);
            afterHour = false;
            continue;
        case u'z':
            // For 7 ms "zzz" gives 007 and "z" gives 7.
            out += run >= 3 ? Pad(time.msec(), 3) : QString::number(time.msec());
            i += run >= 3 ? 3 : 1;
            continue;
        case u'y':
            // The whole run is one year, however long: 2005 gives 05 for "yy" and 2005 from "yyy"
            // on.
            out += run <= 2 ? Pad(date.year() % 100, 2) : Pad(date.year(), 4);
            i += run;
            continue;
        default:
            out += c;
            ++i;
            // Separators between an hour and its minutes keep "mm" meaning minutes.
            if (c != u':' && c != u' ') afterHour = false;
            continue;
        }
    }
    return out;
}

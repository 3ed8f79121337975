#include "sharing/Recipients.h"

#include "capture/Classify.h"

namespace Recipients {

namespace {
bool IsBlank(QChar c) {
    return c.unicode() >= 1 && c.unicode() <= u' ';
}
} // namespace

QString WithCommas(const QString& to) {
    QString text = to;
    text.replace(u';', u',');
    return text;
}

QStringList Split(const QString& text) {
    QStringList entries;
    // A NUL ends the text, as it ends the list's reading of it.
    const qsizetype nul = text.indexOf(QChar(0));
    const qsizetype n = nul < 0 ? text.size() : nul;
    qsizetype i = 0;
    while (i < n && IsBlank(text.at(i)))
        ++i;
    while (i < n) {
        QString entry;
        if (text.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (text.at(i) == u'"') {
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        entry += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text.at(i++);
            }
        } else {
            const qsizetype start = i;
            while (i < n && !IsBlank(text.at(i)) && text.at(i) != u',')
                ++i;
            entry = text.mid(start, i - start);
        }
        entries << entry;
        while (i < n && IsBlank(text.at(i)))
            ++i;
        if (i < n && text.at(i) == u',') {
            if (i + 1 == n) entries << QString();
            do
                ++i;
            while (i < n && IsBlank(text.at(i)));
        }
    }
    return entries;
}

bool Check(const QStringList& recipients) {
    if (recipients.isEmpty()) return false;
    for (const QString& r : recipients) {
        if (!IsEmailAddress(r)) return false;
    }
    return true;
}

QString AddressPart(const QString& text) {
    const qsizetype open = text.indexOf(u'<');
    if (open < 0) return text.trimmed();
    const qsizetype close = text.indexOf(u'>', open + 1);
    const qsizetype end = close < 0 ? text.size() : close;
    return text.mid(open + 1, end - open - 1).trimmed();
}

} // namespace Recipients

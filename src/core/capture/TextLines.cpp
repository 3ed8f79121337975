#include "capture/TextLines.h"

namespace {

bool IsBlankOrControl(QChar c) {
    return c.unicode() <= 0x20;
}

// Reads one quoted item starting at the opening quote; pos ends after the closing quote. An item
// whose closing quote is missing runs to the end of the text.
QString ReadQuotedItem(const QString& text, qsizetype& pos) {
    QString item;
    ++pos;
    while (pos < text.size()) {
        const QChar c = text.at(pos++);
        if (c != u'"') {
            item += c;
        } else if (pos < text.size() && text.at(pos) == u'"') {
            item += c;
            ++pos;
        } else {
            break;
        }
    }
    return item;
}

} // namespace

QString TrimBlanksAndControls(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlankOrControl(text.at(first)))
        ++first;
    while (last > first && IsBlankOrControl(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

QStringList SplitLines(const QString& text) {
    QStringList lines;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype start = pos;
        while (pos < text.size() && text.at(pos) != u'\r' && text.at(pos) != u'\n')
            ++pos;
        lines.append(text.mid(start, pos - start));
        if (pos < text.size() && text.at(pos) == u'\r') ++pos;
        if (pos < text.size() && text.at(pos) == u'\n') ++pos;
    }
    return lines;
}

QString NormaliseToLines(const QString& text) {
    // The lines of SplitLines, each ended by CR LF, written straight into one string (a large text is not
    // held a third time as a list of lines).
    QString result;
    result.reserve(text.size() + 2);
    const QStringView all(text);
    qsizetype pos = 0;
    while (pos < all.size()) {
        const qsizetype start = pos;
        while (pos < all.size() && all[pos] != u'\r' && all[pos] != u'\n')
            ++pos;
        result += all.sliced(start, pos - start);
        result += QLatin1String("\r\n");
        if (pos < all.size() && all[pos] == u'\r') ++pos;
        if (pos < all.size() && all[pos] == u'\n') ++pos;
    }
    return result;
}

QStringList SplitCommaText(const QString& text) {
    QStringList items;
    qsizetype pos = 0;
    const auto skipBlanks = [&] {
        while (pos < text.size() && IsBlankOrControl(text.at(pos)))
            ++pos;
    };
    skipBlanks();
    while (pos < text.size()) {
        if (text.at(pos) == u'"') {
            items.append(ReadQuotedItem(text, pos));
        } else {
            const qsizetype start = pos;
            while (pos < text.size() && !IsBlankOrControl(text.at(pos)) && text.at(pos) != u',')
                ++pos;
            items.append(text.mid(start, pos - start));
        }
        skipBlanks();
        if (pos < text.size() && text.at(pos) == u',') {
            ++pos;
            // A comma that ends the text still closes an (empty) item; one followed by blanks does not.
            if (pos == text.size()) items.append(QString());
            skipBlanks();
        }
    }
    return items;
}

QString CutToLength(const QString& text, qsizetype maxLength) {
    if (text.size() <= maxLength) return text;
    qsizetype length = maxLength;
    if (length > 0 && text.at(length - 1).isHighSurrogate()) --length;
    return text.left(length);
}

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
    return TrimBlanksAndControls(QString(text));
}

QString TrimBlanksAndControls(QString&& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlankOrControl(text.at(first)))
        ++first;
    while (last > first && IsBlankOrControl(text.at(last - 1)))
        --last;
    // In place when the text is not shared: a large text is not copied to drop its ends.
    text.truncate(last);
    text.remove(0, first);
    return std::move(text);
}

QString FirstLine(const QString& text) {
    qsizetype end = 0;
    while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
        ++end;
    return text.first(end);
}

QString FirstTextLine(const QString& text) {
    // Only the start of the text is looked at: a large text is not copied to find its caption.
    qsizetype first = 0;
    while (first < text.size() && IsBlankOrControl(text.at(first)))
        ++first;
    qsizetype end = first;
    while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
        ++end;
    while (end > first && IsBlankOrControl(text.at(end - 1)))
        --end;
    return text.mid(first, end - first);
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

namespace {
// What NormaliseToLines adds: one character for each bare CR or LF (it becomes CR LF), and CR LF after a
// last line that has no break.
qsizetype AddedByNormalising(QStringView text) {
    qsizetype added = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            else
                ++added;
        } else if (text[i] == u'\n') {
            ++added;
        }
    }
    if (!text.isEmpty() && text.back() != u'\r' && text.back() != u'\n') added += 2;
    return added;
}
} // namespace

qsizetype NormalisedLength(QStringView text) {
    return text.size() + AddedByNormalising(text);
}

QString NormaliseToLines(const QString& text) {
    return NormaliseToLines(QString(text));
}

QString NormaliseToLines(QString&& text) {
    // The lines of SplitLines, each ended by CR LF, written in place from the back (a large text is not held
    // twice): the string grows by what the line ends add, and each character moves right by what is still
    // to be added before it.
    const qsizetype added = AddedByNormalising(text);
    if (added == 0) return std::move(text);
    qsizetype from = text.size();
    qsizetype to = from + added;
    const QChar last = std::as_const(text).back();
    const bool lastLineOpen = last != u'\r' && last != u'\n';
    text.resize(to);
    QChar* d = text.data();
    if (lastLineOpen) {
        d[--to] = u'\n';
        d[--to] = u'\r';
    }
    while (from > 0) {
        const QChar c = d[--from];
        if (c == u'\n' || c == u'\r') {
            if (c == u'\n' && from > 0 && d[from - 1] == u'\r') --from; // CR LF stays one break
            d[--to] = u'\n';
            d[--to] = u'\r';
        } else {
            d[--to] = c;
        }
    }
    return std::move(text);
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

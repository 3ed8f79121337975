/*
 * Turns HTML into plain text and picks a caption from it. The order of the steps matters: break
 * tags become line breaks, then the tags are dropped, then the entities are decoded, so that a
 * decoded "<" cannot be taken for a tag. The caption skips the header lines of a block, starts at
 * the body and takes the first line of the text that remains.
 */
#include "capture/HtmlText.h"

#include "capture/TextLines.h"

namespace {

constexpr qsizetype MaxCaptionLength = 255;

QString DropTags(const QString& html) {
    QString text;
    text.reserve(html.size());
    bool insideTag = false;
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (c == u'<') {
            insideTag = true;
        } else if (c == u'>') {
            // A stray ">" discards what was collected before it.
            if (insideTag)
                insideTag = false;
            else
                text.clear();
        } else if (!insideTag) {
            // A run of tabs shrinks to its last one, and a tab right before a tag goes too: "a",
            // two tabs and "b" keep one tab.
            const bool tabBeforeTabOrTag =
                c == u'\t' && i + 1 < html.size() && (html.at(i + 1) == u'\t' || html.at(i + 1) == u'<');
            if (!tabBeforeTabOrTag) text += c;
        }
    }
    return text;
}

} // namespace

QString HtmlToText(const QString& html) {
    if (html.isEmpty()) return {};
    QString source = html;
    source.replace(QLatin1String("<br>"), QLatin1String("\r\n"));
    source.replace(QLatin1String("<br/>"), QLatin1String("\r\n"));
    source.replace(QLatin1String("<br />"), QLatin1String("\r\n"));

    QString text = DropTags(source);
    // In this order, so "&amp;lt;" becomes "&lt;" and no further.
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return TrimBlanksAndControls(text);
}

QString HtmlCaption(const QStringList& lines) {
    qsizetype first = 0;
    while (first < lines.size() && !lines.at(first).startsWith(QLatin1String("<html"), Qt::CaseInsensitive))
        ++first;
    if (first == lines.size()) return {};

    QString html;
    for (qsizetype i = first; i < lines.size(); ++i)
        html += lines.at(i) + QStringLiteral("\r\n");
    // Cut here, so that a title in the head does not become the caption.
    const qsizetype body = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    if (body >= 0) html.remove(0, body);

    const QString text = HtmlToText(html);
    if (TrimBlanksAndControls(text).isEmpty()) return {};
    return CutToLength(SplitLines(text).value(0), MaxCaptionLength);
}

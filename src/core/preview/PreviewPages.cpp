/*
 * Builds the two local pages that the preview's web view loads: one from a stored clipboard HTML
 * block, one with a player for a media file. For HTML, the byte offsets in the block's header
 * lines cut out the page, the fragment markers go, and the encoding is declared. Both functions
 * return UTF-8 bytes and leave the writing to the caller.
 */
#include "preview/PreviewPages.h"

#include "capture/TextLines.h"

#include <QFileInfo>
#include <QUrl>
#include <algorithm>

namespace {
QString HtmlAttribute(const QString& text) {
    return text.toHtmlEscaped(); // also escapes the double quote
}
} // namespace

// The first line containing the name decides: "StartHTML:0000000105" gives 105. A number that is
// negative or unreadable gives -1, as does a missing line.
qint64 HtmlHeaderNumber(const QString& storedBlock, const QString& lowerCaseName) {
    for (const QString& line : SplitLines(storedBlock)) {
        if (!line.toLower().contains(lowerCaseName)) continue;
        // The number begins after the name, from the name's length + 2nd character of the line on.
        bool ok = false;
        const qint64 value = line.mid(lowerCaseName.size()).trimmed().toLongLong(&ok);
        return ok && value >= 0 ? value : -1;
    }
    return -1;
}

QByteArray BuildHtmlPreviewPage(const QString& storedBlock) {
    QString text;
    // Every line gets "\r\n" again, because the offsets count those bytes too.
    for (const QString& line : SplitLines(storedBlock))
        text += line + QStringLiteral("\r\n");

    const qint64 start = HtmlHeaderNumber(storedBlock, QStringLiteral("starthtml:"));
    const qint64 end = HtmlHeaderNumber(storedBlock, QStringLiteral("endhtml:"));
    if (start >= 0 && end >= 0) {
        // The offsets count bytes of the UTF-8 block, as it was written.
        const QByteArray utf8 = text.toUtf8();
        const qint64 from = std::min<qint64>(start, utf8.size());
        // An end past the block is pulled back to its size, and one before the start gives an
        // empty page: with 500 bytes, 105 to 900 becomes 105 to 500.
        const qint64 to = std::clamp<qint64>(end, from, utf8.size());
        text = TrimBlanksAndControls(QString::fromUtf8(utf8.mid(from, to - from)));
    }
    text.remove(QStringLiteral("\r\n<!--StartFragment-->"));
    text.remove(QStringLiteral("<!--EndFragment-->\r\n"));
    const qsizetype html = text.indexOf(QStringLiteral("<html>"));
    if (html >= 0)
        text.replace(html, 6,
                     QStringLiteral("<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                    "charset=UTF-8\" /></head>"));
    // The leading byte-order mark marks the page as UTF-8 even when no "<html>" was found to carry
    // the charset.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool IsAudioExtension(const QString& lowerCaseExtension) {
    return lowerCaseExtension == QLatin1String(".mp3") || lowerCaseExtension == QLatin1String(".wav") ||
           lowerCaseExtension == QLatin1String(".wm") || lowerCaseExtension == QLatin1String(".wma");
}

QByteArray BuildMediaPage(const QString& mediaPath, const QString& caption) {
    // Encoded twice, first as a URL and then for the attribute: a space becomes %20, and "&"
    // becomes "&amp;".
    const QString src = HtmlAttribute(QUrl::fromLocalFile(mediaPath).toString(QUrl::FullyEncoded));
    const qsizetype dot = caption.lastIndexOf(u'.');
    const QString extension = dot >= 0 ? caption.mid(dot) : QString();
    QString page = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><div align=\"center\"><br/><br/>");
    if (extension == QLatin1String(".swf")) {
        page += QStringLiteral("<EMBED SRC=\"") + src + QStringLiteral("\" autostart=\"FALSE\"><br/><br/>");
    } else {
        // Extensions that IsAudioExtension does not list get the video element.
        const bool audio = IsAudioExtension(extension.toLower());
        const QString element = audio ? QStringLiteral("audio") : QStringLiteral("video");
        page += QStringLiteral("<") + element + QStringLiteral(" controls preload=\"metadata\"") +
                (audio ? QString() : QStringLiteral(" style=\"max-width:100%;max-height:90vh\"")) +
                QStringLiteral(" src=\"") + src + QStringLiteral("\"></") + element + QStringLiteral(">");
    }
    page += QStringLiteral("</div></body></html>");
    return page.toUtf8();
}

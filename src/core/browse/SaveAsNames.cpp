/*
 * Works out the file name, extension and link target to offer when an item is saved, and prepares
 * the content of link and HTML files. SuggestSaveAs chooses by content type; for a web or mail
 * address it sets linkFile, and LinkFileName and DesktopLinkFile supply the path and bytes of such
 * a file. The two HTML functions cut a document out of a clipboard block and the body out of a
 * document. All of them only return values; nothing is written to disk here.
 */
#include "browse/SaveAsNames.h"

#include "capture/Classify.h"
#include "capture/TextLines.h"
#include "repository/ItemRecord.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {
QString UrlSuggestion(const QString& caption) {
    const qsizetype dot = caption.indexOf(QLatin1Char('.'));
    if (dot < 0) return QUrl(caption).host(); // a single-label host such as "http://intranet/page"
    const qsizetype slash = caption.indexOf(QLatin1Char('/'), dot + 1);
    if (slash < 0) return {};
    return caption.mid(dot + 1, slash - dot - 1);
}

QString EmailSuggestion(const QString& caption) {
    if (!caption.endsWith(QLatin1Char('>'))) return caption;
    const qsizetype open = caption.indexOf(QLatin1Char('<'));
    // Takes what stands between the brackets: in "X <abc>" open is 2 and the size 7, so 7 - 2 - 2
    // = 3 characters are taken from index 3.
    return open < 0 ? caption : caption.mid(open + 1, caption.size() - open - 2);
}

// Escapes a value of a desktop entry key.
QString EntryValue(const QString& value) {
    // Built character by character, so a backslash added here is not escaped again. A raw line
    // break would end the value and start a new line in the entry.
    QString out;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\')) out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n')) out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r')) out += QLatin1String("\\r");
        else if (c == QLatin1Char('\t')) out += QLatin1String("\\t");
        else out += c;
    }
    return out;
}
} // namespace

SaveAsSuggestion SuggestSaveAs(qint32 contentType, const QString& caption) {
    SaveAsSuggestion s;
    switch (contentType) {
    case ContentKind::Text:
        return {QStringLiteral("Clipboard.txt"), QStringLiteral("txt"), false, {}};
    case ContentKind::Html:
        return {QStringLiteral("Clipboard.html"), QStringLiteral("html"), false, {}};
    case ContentKind::RichText:
        return {QStringLiteral("RichText.rtf"), QStringLiteral("rtf"), false, {}};
    case ContentKind::UrlOrEmail:
        s.linkFile = true;
        if (IsEmailAddress(caption)) {
            s.fileName = EmailSuggestion(caption);
            s.linkTarget = QStringLiteral("mailto:") + caption;
        } else {
            s.fileName = UrlSuggestion(caption);
            s.linkTarget = caption;
        }
        // A slash would be read as a folder separator in the suggested name.
        s.fileName.replace(QLatin1Char('/'), QLatin1Char('_'));
        return s;
    default:
        s.fileName = QFileInfo(caption).fileName();
        // The suffix is what follows the last dot, cut to five characters; a caption without a dot
        // gives none.
        s.defaultExtension = QFileInfo(caption).suffix().left(5);
        return s;
    }
}

QString LinkFileName(const QString& chosenPath) {
    return chosenPath.endsWith(QLatin1String(".desktop")) ? chosenPath : chosenPath + QStringLiteral(".desktop");
}

QByteArray DesktopLinkFile(const QString& name, const QString& url) {
    // Both values go into one arg call, so a "%2" inside the name is kept as text; chained calls
    // would replace it with the URL.
    const QString text = QStringLiteral("[Desktop Entry]\nVersion=1.0\nType=Link\nName=%1\nURL=%2\n")
                             .arg(EntryValue(name), EntryValue(url));
    return text.toUtf8();
}

QString HtmlDocumentOf(const QString& htmlBlock) {
    const QStringList lines = SplitLines(htmlBlock);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Drops whatever stands before the first line that starts with "<", such as the offset
        // header, and joins the rest with CR LF. A block without such a line is returned
        // unchanged.
        if (lines[i].trimmed().startsWith(QLatin1Char('<'))) return lines.mid(i).join(QStringLiteral("\r\n"));
    }
    return htmlBlock;
}

// Without a body tag the whole document is used, and without a closing tag everything after the
// opening one, as a length of -1 means up to the end. The fragment marks are removed in each case.
QString HtmlBodyInner(const QString& htmlDocument) {
    static const QRegularExpression BodyOpen(QStringLiteral("<body\\b[^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression BodyClose(QStringLiteral("</body\\s*>"), QRegularExpression::CaseInsensitiveOption);
    QString inner = htmlDocument;
    const QRegularExpressionMatch open = BodyOpen.match(htmlDocument);
    if (open.hasMatch()) {
        const qsizetype start = open.capturedEnd();
        const QRegularExpressionMatch close = BodyClose.match(htmlDocument, start);
        inner = htmlDocument.mid(start, close.hasMatch() ? close.capturedStart() - start : -1);
    }
    inner.remove(QStringLiteral("<!--StartFragment-->")).remove(QStringLiteral("<!--EndFragment-->"));
    return inner.trimmed();
}

/*
 * Searches each block's text for web addresses and merges an anchor format over every match that
 * is kept, inside one edit block so that undo sees one step. Only formats change, not characters,
 * so positions taken from a block's text stay right while the loop runs.
 */
#include "preview/TextLinks.h"

#include <QColor>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

int LinkifyDocument(QTextDocument* document, int maxChars) {
    if (document->characterCount() > maxChars) return 0;
    static const QRegularExpression address(QStringLiteral(R"((?:(?:https?|ftp)://|www\.)[^\s<>"]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    int links = 0;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        auto it = address.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            QString url = m.captured();
            // Punctuation that ends a sentence is not part of the address.
            while (!url.isEmpty() && QStringLiteral(".,;:!?)]}'").contains(url.back()))
                url.chop(1);
            if (url.size() <= 4) continue;
            cursor.setPosition(block.position() + int(m.capturedStart()));
            cursor.setPosition(block.position() + int(m.capturedStart() + url.size()), QTextCursor::KeepAnchor);
            QTextCharFormat f;
            f.setAnchor(true);
            f.setAnchorHref(url.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ? QStringLiteral("http://") + url
                                                                                       : url);
            f.setFontUnderline(true);
            f.setForeground(QColor(0, 102, 204));
            cursor.mergeCharFormat(f);
            ++links;
        }
    }
    cursor.endEditBlock();
    return links;
}

#include "capture/HtmlClipboardBlock.h"

#include "capture/TextLines.h"

#include <QStringDecoder>
#include <optional>

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString DecodeOfferedHtml(const QByteArray& bytes) {
    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const auto encoding = bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
        text = decoder(bytes.mid(2));
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else {
        text = QString::fromUtf8(bytes);
    }
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0) text.truncate(zero);
    return text;
}

QString LineBreaksToCrLf(const QString& text) {
    QString result;
    result.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            result += CrLf;
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
        } else {
            result += c;
        }
    }
    return result;
}

QString TrimStart(const QString& text) {
    qsizetype first = 0;
    while (first < text.size() && text.at(first).unicode() <= 0x20)
        ++first;
    return text.mid(first);
}

// The document starting at "<html" (after blanks and an optional doctype), or nothing for a fragment.
// A doctype gets its own line, so that the "<html" line is found by the caption rule.
std::optional<QString> AsWholeDocument(const QString& html) {
    QString rest = TrimStart(html);
    QString doctype;
    if (rest.startsWith(QLatin1String("<!doctype"), Qt::CaseInsensitive)) {
        const qsizetype end = rest.indexOf(u'>');
        if (end < 0) return std::nullopt;
        doctype = rest.left(end + 1);
        rest = TrimStart(rest.mid(end + 1));
    }
    if (!rest.startsWith(QLatin1String("<html"), Qt::CaseInsensitive)) return std::nullopt;
    return doctype.isEmpty() ? rest : doctype + CrLf + rest;
}

// The HTML data of the block and its fragment, as character positions in the data.
struct HtmlData {
    QString text;
    qsizetype fragmentStart;
    qsizetype fragmentEnd;
};

HtmlData DocumentData(const QString& document) {
    HtmlData data{document, 0, document.size()};
    const qsizetype bodyTag = document.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    const qsizetype bodyStart = bodyTag < 0 ? -1 : document.indexOf(u'>', bodyTag);
    const qsizetype bodyEnd = document.lastIndexOf(QLatin1String("</body"), -1, Qt::CaseInsensitive);
    if (bodyStart >= 0 && bodyEnd > bodyStart) {
        data.fragmentStart = bodyStart + 1;
        data.fragmentEnd = bodyEnd;
    }
    return data;
}

HtmlData FragmentData(const QString& fragment) {
    const QString before = QStringLiteral("<html>\r\n<body>\r\n<!--StartFragment-->");
    const QString after = QStringLiteral("<!--EndFragment-->\r\n</body>\r\n</html>");
    return {before + fragment + after, before.size(), before.size() + fragment.size()};
}

qsizetype Utf8Length(QStringView text) {
    return text.toUtf8().size();
}

QString Offset(qsizetype bytes) {
    return QStringLiteral("%1").arg(bytes, 10, 10, QChar(u'0'));
}

QString Header(const QString& sourceUrl, qsizetype startHtml, qsizetype endHtml, qsizetype startFragment,
               qsizetype endFragment) {
    QString header = QStringLiteral("Version:0.9") + CrLf + QStringLiteral("StartHTML:") + Offset(startHtml) + CrLf +
                     QStringLiteral("EndHTML:") + Offset(endHtml) + CrLf + QStringLiteral("StartFragment:") +
                     Offset(startFragment) + CrLf + QStringLiteral("EndFragment:") + Offset(endFragment) + CrLf;
    if (!sourceUrl.isEmpty()) header += QStringLiteral("SourceURL:") + sourceUrl + CrLf;
    return header;
}

// Whether the text is a clipboard block already: a "Version:" line first, then the offsets, before any tag.
// Some programs offer that block itself as text/html; wrapping it again would make its header the caption
// and lose its source address.
bool IsClipboardBlock(const QString& html) {
    if (!html.startsWith(QLatin1String("Version:"), Qt::CaseInsensitive)) return false;
    const qsizetype firstTag = html.indexOf(u'<');
    const QString header = firstTag < 0 ? html : html.left(firstTag);
    return header.contains(QLatin1String("StartHTML:"), Qt::CaseInsensitive) &&
           header.contains(QLatin1String("EndHTML:"), Qt::CaseInsensitive);
}

} // namespace

QString BuildHtmlClipboardBlock(const QByteArray& offeredHtml, const QString& sourceUrl) {
    const QString decoded = DecodeOfferedHtml(offeredHtml);
    if (TrimBlanksAndControls(decoded).isEmpty()) return {};
    // Kept byte for byte: its offsets count the bytes as they were offered.
    if (IsClipboardBlock(decoded)) return decoded;
    const QString html = LineBreaksToCrLf(decoded);
    const std::optional<QString> document = AsWholeDocument(html);
    const HtmlData data = document ? DocumentData(*document) : FragmentData(html);

    // A line break in the address would end the header line early: keep its first line only.
    const QString url = SplitLines(TrimBlanksAndControls(sourceUrl)).value(0);
    // The offsets have a fixed width, so the header's length does not depend on their values.
    const qsizetype startHtml = Utf8Length(Header(url, 0, 0, 0, 0));
    const QStringView text(data.text);
    return Header(url, startHtml, startHtml + Utf8Length(text), startHtml + Utf8Length(text.first(data.fragmentStart)),
                  startHtml + Utf8Length(text.first(data.fragmentEnd))) +
           data.text;
}

QString HtmlSourceUrl(const QStringList& lines) {
    for (const QString& line : lines) {
        if (line.startsWith(u'<')) break;
        if (line.contains(QLatin1String("sourceurl:"), Qt::CaseInsensitive)) return line.mid(10);
    }
    return {};
}

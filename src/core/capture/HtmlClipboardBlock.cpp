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

// The HTML of an offered HTML text: a whole document, or a fragment to wrap.
HtmlData OfferedHtmlData(const QString& offered) {
    const QString html = LineBreaksToCrLf(offered);
    const std::optional<QString> document = AsWholeDocument(html);
    return document ? DocumentData(*document) : FragmentData(html);
}

// The number after "name" on a line of the header; -1 when there is none.
qint64 HeaderNumber(const QStringList& header, QLatin1String name) {
    for (const QString& line : header) {
        if (!line.startsWith(name, Qt::CaseInsensitive)) continue;
        bool ok = false;
        const qint64 value = line.mid(name.size()).trimmed().toLongLong(&ok);
        return ok ? value : -1;
    }
    return -1;
}

bool IsCharacterStart(const QByteArray& utf8, qint64 offset) {
    return offset == utf8.size() || (static_cast<unsigned char>(utf8.at(offset)) & 0xC0) != 0x80;
}

// The HTML of a block that the offering program built itself. Its offsets count the bytes it offered; the
// line breaks of the stored block are CR LF, so the parts they mark are taken out here and measured anew.
HtmlData OfferedBlockData(const QString& block, QString* sourceUrl) {
    const qsizetype firstTag = block.indexOf(u'<');
    const QStringList header = SplitLines(firstTag < 0 ? block : block.left(firstTag));
    for (const QString& line : header)
        if (line.startsWith(QLatin1String("SourceURL:"), Qt::CaseInsensitive)) *sourceUrl = line.mid(10);
    if (firstTag < 0) return FragmentData({});

    const QByteArray utf8 = block.toUtf8();
    const qint64 size = utf8.size();
    const qint64 startHtml = HeaderNumber(header, QLatin1String("StartHTML:"));
    const qint64 endHtml = HeaderNumber(header, QLatin1String("EndHTML:"));
    qint64 startFragment = HeaderNumber(header, QLatin1String("StartFragment:"));
    qint64 endFragment = HeaderNumber(header, QLatin1String("EndFragment:"));
    const qint64 headerBytes = block.left(firstTag).toUtf8().size();
    const bool htmlKnown = headerBytes <= startHtml && startHtml <= endHtml && endHtml <= size &&
                           IsCharacterStart(utf8, startHtml) && IsCharacterStart(utf8, endHtml);
    // Offsets that do not fit the bytes: the HTML is what follows the header.
    if (!htmlKnown) return OfferedHtmlData(block.mid(firstTag));
    const bool fragmentKnown = startHtml <= startFragment && startFragment <= endFragment && endFragment <= endHtml &&
                               IsCharacterStart(utf8, startFragment) && IsCharacterStart(utf8, endFragment);
    if (!fragmentKnown) return OfferedHtmlData(QString::fromUtf8(utf8.mid(startHtml, endHtml - startHtml)));

    const auto part = [&utf8](qint64 from, qint64 to) {
        return LineBreaksToCrLf(QString::fromUtf8(utf8.mid(from, to - from)));
    };
    QString before = part(startHtml, startFragment);
    const QString fragment = part(startFragment, endFragment);
    QString after = part(endFragment, endHtml);
    if (const std::optional<QString> document = AsWholeDocument(before)) {
        before = *document;
    } else if (!AsWholeDocument(before + fragment)) {
        const HtmlData wrapped = FragmentData(before);
        before = wrapped.text.left(wrapped.fragmentEnd);
        after += wrapped.text.mid(wrapped.fragmentEnd);
    }
    return {before + fragment + after, before.size(), before.size() + fragment.size()};
}

} // namespace

QString BuildHtmlClipboardBlock(const QByteArray& offeredHtml, const QString& sourceUrl) {
    const QString decoded = DecodeOfferedHtml(offeredHtml);
    if (TrimBlanksAndControls(decoded).isEmpty()) return {};
    QString address = sourceUrl;
    const HtmlData data = IsClipboardBlock(decoded) ? OfferedBlockData(decoded, &address) : OfferedHtmlData(decoded);

    // A line break in the address would end the header line early: keep its first line only.
    const QString url = SplitLines(TrimBlanksAndControls(address)).value(0);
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

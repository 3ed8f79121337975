/*
 * Turns HTML into plain text in one forward scan without building a tree, and derives an item's
 * caption from the same scan. HtmlToText cuts its input at each "<": the text before it goes
 * through DecodeReferences into a TextBuilder, and the tag is read by ReadTag and becomes a
 * request for a line break, a tab or a cell start. TextBuilder holds blanks and block breaks back
 * as pending state until a character follows, so the order of its calls decides the layout, and
 * result() comes last to trim the outcome. HtmlCaption runs the scan from the body on, with
 * pictures left out.
 */
#include "capture/HtmlText.h"

#include "capture/TextLines.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <utility>

namespace {

constexpr qsizetype MaxCaptionLength = 255;
constexpr char16_t NoBreakSpace = 0x00A0;

// The no-break space is not among these, so it is never collapsed: "a&nbsp;&nbsp;b" keeps two
// blanks, which TextBuilder::content writes as ordinary spaces.
bool IsHtmlSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Built on the first call and shared afterwards. Names are case-sensitive, as "Agrave" and
// "agrave" are different letters, so callers must not change the case before looking one up.
const QHash<QString, char32_t>& NamedReferences() {
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> t;
        // U+00A0 to U+00FF in order.
        static const char* const latin1[] = {
            "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
            "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
            "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
            "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
            "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
            "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
            "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
            "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
            "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
            "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
        // The position in the list gives the code: "copy" is at index 9, so it becomes 0xA0 + 9 =
        // 0xA9. Adding or removing a name in the middle would shift every later one.
        for (qsizetype i = 0; i < qsizetype(std::size(latin1)); ++i)
            t.insert(QString::fromLatin1(latin1[i]), char32_t(0xA0 + i));
        static const struct {
            const char* name;
            char32_t code;
        } others[] = {{"quot", 34},     {"amp", 38},      {"apos", 39},     {"lt", 60},       {"gt", 62},
                      {"OElig", 338},   {"oelig", 339},   {"Scaron", 352},  {"scaron", 353},  {"Yuml", 376},
                      {"fnof", 402},    {"circ", 710},    {"tilde", 732},   {"ensp", 8194},   {"emsp", 8195},
                      {"thinsp", 8201}, {"zwnj", 8204},   {"zwj", 8205},    {"lrm", 8206},    {"rlm", 8207},
                      {"ndash", 8211},  {"mdash", 8212},  {"lsquo", 8216},  {"rsquo", 8217},  {"sbquo", 8218},
                      {"ldquo", 8220},  {"rdquo", 8221},  {"bdquo", 8222},  {"dagger", 8224}, {"Dagger", 8225},
                      {"bull", 8226},   {"hellip", 8230}, {"permil", 8240}, {"prime", 8242},  {"Prime", 8243},
                      {"lsaquo", 8249}, {"rsaquo", 8250}, {"euro", 8364},   {"trade", 8482},  {"larr", 8592},
                      {"uarr", 8593},   {"rarr", 8594},   {"darr", 8595},   {"harr", 8596},   {"minus", 8722},
                      {"infin", 8734},  {"ne", 8800},     {"le", 8804},     {"ge", 8805}};
        for (const auto& o : others)
            t.insert(QString::fromLatin1(o.name), o.code);
        return t;
    }();
    return table;
}

// The character reference at text[pos] ("&"): its characters, and pos moved past its ";". Nothing when it
// is not one (the "&" is then an ordinary character).
QString DecodeReference(QStringView text, qsizetype& pos) {
    const qsizetype semicolon = text.indexOf(u';', pos + 1);
    // A ";" further than 32 characters away belongs to later text, not to this "&". A reference
    // without its ";" is likewise left as written.
    if (semicolon < 0 || semicolon - pos > 32) return {};
    const QStringView body = text.sliced(pos + 1, semicolon - pos - 1);
    char32_t code = 0;
    if (body.startsWith(u'#')) {
        bool ok = false;
        // "&#x41;" has the body "#x41": two characters are skipped and "41" is read as
        // hexadecimal, giving 65, "A". For "&#65;" one character is skipped and the rest is
        // decimal.
        const bool hex = body.size() > 1 && (body.at(1) == u'x' || body.at(1) == u'X');
        const uint value = body.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        if (!ok) return {};
        // Zero, surrogates and values beyond the Unicode range are no characters of their own, so
        // they become the replacement character U+FFFD. A number too large for uint has failed the
        // conversion above and stays as literal text.
        code = value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) ? 0xFFFD : value;
    } else {
        const auto found = NamedReferences().constFind(body.toString());
        if (found == NamedReferences().cend()) return {};
        code = *found;
    }
    // Moved on success alone: DecodeReferences relies on pos still being at the "&" when nothing
    // is returned.
    pos = semicolon + 1;
    return QString::fromUcs4(&code, 1);
}

// Decoded characters are not looked at again, so "&amp;lt;" gives the text "&lt;" and not "<".
QString DecodeReferences(QStringView text) {
    QString decoded;
    for (qsizetype i = 0; i < text.size();) {
        if (text.at(i) == u'&') {
            const QString reference = DecodeReference(text, i);
            if (!reference.isEmpty()) {
                decoded += reference;
                continue;
            }
        }
        decoded += text.at(i++);
    }
    return decoded;
}

struct Tag {
    QString name; // lower case
    bool closing = false;
    QString alt;
    qsizetype end = 0; // just after its ">"
};

// Reads the tag starting at text[pos] ("<"); its end is 0 when the text ends inside it.
Tag ReadTag(QStringView text, qsizetype pos) {
    Tag tag;
    qsizetype i = pos + 1;
    if (i < text.size() && text.at(i) == u'/') {
        tag.closing = true;
        ++i;
    }
    while (i < text.size() && (text.at(i).isLetterOrNumber() || text.at(i) == u'-' || text.at(i) == u':'))
        tag.name += text.at(i++).toLower();
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'>') {
            tag.end = i + 1;
            return tag;
        }
        // Skipping "/" lets "<br/>" and "<br />" end at their ">" like "<br>".
        if (IsHtmlSpace(c) || c == u'/') {
            ++i;
            continue;
        }
        // Here c is no blank, "/" or ">", so either the name takes at least one character or c is
        // a "=" that is consumed below. This is what guarantees that the loop advances on
        // malformed tags.
        QString name;
        while (i < text.size() && !IsHtmlSpace(text.at(i)) && text.at(i) != u'=' && text.at(i) != u'>' &&
               text.at(i) != u'/')
            name += text.at(i++).toLower();
        while (i < text.size() && IsHtmlSpace(text.at(i)))
            ++i;
        // An attribute without a value; the character reached is examined afresh by the outer
        // loop.
        if (i >= text.size() || text.at(i) != u'=') continue;
        ++i;
        while (i < text.size() && IsHtmlSpace(text.at(i)))
            ++i;
        QString value;
        if (i < text.size() && (text.at(i) == u'"' || text.at(i) == u'\'')) {
            const QChar quote = text.at(i++);
            // A quoted value runs to its matching quote, so a ">" inside it does not end the tag.
            // When the quote is never closed, end stays 0 and the caller stops there.
            const qsizetype close = text.indexOf(quote, i);
            if (close < 0) return tag;
            value = text.sliced(i, close - i).toString();
            i = close + 1;
        } else {
            while (i < text.size() && !IsHtmlSpace(text.at(i)) && text.at(i) != u'>')
                value += text.at(i++);
        }
        if (name == QLatin1String("alt")) tag.alt = DecodeReferences(value);
    }
    return tag;
}

bool IsOneOf(const QString& name, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&name](const char* n) { return name == QLatin1String(n); });
}

// Elements whose content is never shown.
bool IsHidden(const QString& name) {
    return IsOneOf(name, {"head", "script", "style", "title", "template", "noscript"});
}

// Line breaks a block element asks for before and after itself: a blank line around paragraphs and headings,
// a line of its own for every other block.
int BreaksAround(const QString& name) {
    // The number counts line feeds: two of them end the line and leave one empty line.
    if (IsOneOf(name, {"p", "h1", "h2", "h3", "h4", "h5", "h6"})) return 2;
    if (IsOneOf(name,
                {"address", "article", "aside",   "blockquote", "caption",  "center",     "dd",     "details", "dialog",
                 "dir",     "div",     "dl",      "dt",         "fieldset", "figcaption", "figure", "footer",  "form",
                 "header",  "hgroup",  "hr",      "legend",     "li",       "main",       "menu",   "nav",     "ol",
                 "pre",     "section", "summary", "table",      "tbody",    "tfoot",      "thead",  "tr",      "ul"}))
        return 1;
    return 0;
}

// Builds the text: blanks are collapsed and line breaks asked for by blocks are merged, both written only
// when text follows them.
class TextBuilder {
public:
    void text(QStringView s, bool preformatted) {
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s.at(i);
            if (preformatted) {
                const bool crlf = c == u'\r' && i + 1 < s.size() && s.at(i + 1) == u'\n';
                // The CR of a CR LF pair is dropped and its LF written next, so the pair gives one
                // line break; a lone CR becomes a line feed.
                if (!crlf) content(c == u'\r' ? QChar(u'\n') : c);
            } else if (IsHtmlSpace(c)) {
                m_pendingSpace = true;
            } else {
                content(c);
            }
        }
    }
    // The larger request wins instead of adding up: "</p><p>" asks for 2 twice and still yields
    // one empty line.
    void askBreaks(int count) {
        // Blocks inside a table cell do not break the row before the cell's text.
        if (!m_cellStart) m_pendingBreaks = std::max(m_pendingBreaks, count);
    }
    // The next row of a table: on the next line, whatever the blocks in the cells before asked for.
    void nextRow() {
        m_pendingBreaks = 1;
        m_cellStart = false;
    }
    // The mark lasts until the first character is written or the next row begins. Breaks asked for
    // before the cell remain pending.
    void cellStart() { m_cellStart = true; }
    void lineBreak() {
        // Pending block breaks come before this one. The line feed itself is written at once, so
        // two <br> in a row leave an empty line.
        flush();
        dropTrailingBlanks();
        m_out += u'\n';
    }
    void cellSeparator() {
        // A paragraph ending the previous cell must not push this cell onto another line. The tab
        // is written at once, so empty cells keep their column: "a", nothing, "b" gives "a", two
        // tabs, "b".
        m_pendingBreaks = 0;
        m_pendingSpace = false;
        dropTrailingBlanks();
        m_out += u'\t';
    }
    QString result() const {
        QStringList lines = m_out.split(u'\n');
        for (QString& line : lines) {
            // Trimming comes before the removal of empty lines below, so that lines holding only
            // blanks or tabs count as empty at both ends. Empty lines in the middle stay.
            qsizetype end = line.size();
            while (end > 0 && (line.at(end - 1) == u' ' || line.at(end - 1) == u'\t'))
                --end;
            line.truncate(end);
        }
        while (!lines.isEmpty() && lines.front().isEmpty())
            lines.removeFirst();
        while (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines.join(u'\n');
    }

private:
    void content(QChar c) {
        m_cellStart = false;
        flush();
        m_out += c == QChar(NoBreakSpace) ? QChar(u' ') : c;
    }
    void flush() {
        if (m_pendingBreaks > 0 && !m_out.isEmpty()) {
            dropTrailingBlanks();
            // Line feeds already written count towards the request: after "a<br>" a paragraph asks
            // for 2, finds 1 and adds 1.
            qsizetype present = 0;
            while (present < m_out.size() && m_out.at(m_out.size() - 1 - present) == u'\n')
                ++present;
            for (qsizetype n = present; n < m_pendingBreaks; ++n)
                m_out += u'\n';
        } else if (m_pendingSpace && !m_out.isEmpty() && !IsHtmlSpace(m_out.back())) {
            // Not reached at the start of the text or after a line feed, tab or blank, so no line
            // or cell begins with a collapsed blank.
            m_out += u' ';
        }
        // Cleared even when nothing was written, which drops requests made before the first
        // character.
        m_pendingBreaks = 0;
        m_pendingSpace = false;
    }
    // Tabs are spared, because they separate cells that may be empty.
    void dropTrailingBlanks() {
        while (!m_out.isEmpty() && m_out.back() == u' ')
            m_out.chop(1);
    }

    QString m_out;
    int m_pendingBreaks = 0;
    bool m_pendingSpace = false;
    bool m_cellStart = false;
};

} // namespace

QString HtmlToText(const QString& html, HtmlPictures pictures) {
    TextBuilder text;
    QList<int> cellsInRow; // per open table, the cells of its current row so far
    int preformatted = 0;
    qsizetype pos = 0;
    while (pos < html.size()) {
        const qsizetype lt = html.indexOf(u'<', pos);
        const qsizetype textEnd = lt < 0 ? html.size() : lt;
        // References are decoded after the split at "<", so "&lt;b&gt;" becomes the text "<b>" and
        // is never read as a tag.
        if (textEnd > pos) text.text(DecodeReferences(QStringView(html).sliced(pos, textEnd - pos)), preformatted > 0);
        if (lt < 0) break;
        pos = lt;

        const QStringView rest = QStringView(html).sliced(pos);
        // Tested before the general "<!" case, since a comment may contain ">" and ends at "-->".
        if (rest.startsWith(QLatin1String("<!--"))) {
            const qsizetype close = html.indexOf(QLatin1String("-->"), pos + 4);
            pos = close < 0 ? html.size() : close + 3;
            continue;
        }
        if (rest.startsWith(QLatin1String("<!")) || rest.startsWith(QLatin1String("<?"))) {
            const qsizetype close = html.indexOf(u'>', pos);
            pos = close < 0 ? html.size() : close + 1;
            continue;
        }
        const bool startsTag = rest.size() > 1 && (rest.at(1).isLetter() || rest.at(1) == u'/');
        if (!startsTag) { // a "<" standing for itself
            text.text(u"<", preformatted > 0);
            ++pos;
            continue;
        }
        const Tag tag = ReadTag(html, pos);
        if (tag.end == 0) break; // the text ends inside a tag
        pos = tag.end;

        if (!tag.closing && IsHidden(tag.name)) {
            // The content is skipped unparsed, so a "<" in a script is not taken for a tag.
            const qsizetype close = html.indexOf(QLatin1String("</") + tag.name, pos, Qt::CaseInsensitive);
            if (close >= 0) {
                const qsizetype after = html.indexOf(u'>', close);
                pos = after < 0 ? html.size() : after + 1;
            } else if (tag.name != QLatin1String("head")) {
                // Without an end tag, a script or style hides all that follows. An unclosed head
                // is passed over instead, and the elements in it are judged one by one, so the
                // body is not lost.
                pos = html.size();
            }
            continue;
        }
        if (tag.name == QLatin1String("br")) {
            if (!tag.closing) text.lineBreak();
            continue;
        }
        if (tag.name == QLatin1String("img")) {
            if (pictures == HtmlPictures::AltText) text.text(tag.alt, false);
            continue;
        }
        if (tag.name == QLatin1String("table")) {
            if (tag.closing && !cellsInRow.isEmpty())
                cellsInRow.removeLast();
            else if (!tag.closing)
                cellsInRow.append(0);
        } else if (tag.name == QLatin1String("tr") && !tag.closing && !cellsInRow.isEmpty()) {
            // Resets the count for the new row. When the previous row had cells, nextRow sets the
            // break directly, which works even if an empty last cell left the cell-start mark on;
            // a first row falls through to the ordinary request.
            if (std::exchange(cellsInRow.last(), 0) > 0) {
                text.nextRow();
                continue;
            }
        } else if ((tag.name == QLatin1String("td") || tag.name == QLatin1String("th")) && !tag.closing) {
            // The count is tested before it grows: the first cell sees 0 and gets no tab, so three
            // cells get two tabs. A cell outside any table gets none.
            if (!cellsInRow.isEmpty() && cellsInRow.last()++ > 0) text.cellSeparator();
            text.cellStart();
            continue;
        } else if (tag.name == QLatin1String("pre")) {
            // The depth stops at 0, otherwise a stray "</pre>" would cancel the effect of a later
            // <pre>.
            preformatted = std::max(0, preformatted + (tag.closing ? -1 : 1));
            // A line break right after <pre> belongs to the tag.
            if (!tag.closing && html.mid(pos, 2) == QLatin1String("\r\n"))
                pos += 2;
            else if (!tag.closing && pos < html.size() && (html.at(pos) == u'\n' || html.at(pos) == u'\r'))
                ++pos;
        }
        // Opening and closing tags both arrive here; inline elements ask for 0, which changes
        // nothing.
        text.askBreaks(BreaksAround(tag.name));
    }
    return text.result();
}

QString HtmlCaption(const QStringList& lines) {
    qsizetype first = 0;
    // Skips the header lines of the block, which would otherwise be read as text. Without a line
    // starting with "<html" there is no caption.
    while (first < lines.size() && !lines.at(first).startsWith(QLatin1String("<html"), Qt::CaseInsensitive))
        ++first;
    if (first == lines.size()) return {};

    QString html;
    // The line break counts as a blank in the conversion and keeps the last word of one line apart
    // from the first of the next.
    for (qsizetype i = first; i < lines.size(); ++i)
        html += lines.at(i) + QStringLiteral("\r\n");
    const qsizetype body = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    if (body >= 0) html.remove(0, body);

    // Alternative texts are left out, so a leading picture does not supply the caption.
    return CutToLength(FirstTextLine(HtmlToText(html, HtmlPictures::LeftOut)), MaxCaptionLength);
}

/*
 * Converts between RTF bytes and a QTextDocument in both directions. Reading is one pass over the
 * input: bytes gather until a brace, a format change or a paragraph break, and are then decoded
 * and inserted with the character format in force. An opening brace saves the formatting state and
 * the closing one restores it; the state includes the destination, which decides whether bytes
 * become text, table entries or nothing. Writing builds the body first, collecting fonts and
 * colours on the way, and then puts the tables made from them in front.
 */
#include "capture/RtfDocument.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

namespace RtfDocument {

QString PictureMark() {
    return QStringLiteral("[picture]");
}

namespace {

// Code pages of the \fcharset numbers.
int CodePageOfCharset(int charset) {
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    // With 0 the font has no code page of its own, and Reader::codePage() falls back to the
    // document's. Charset 204 gives 1251, so bytes in such a font are read as Cyrillic whatever
    // \ansicpg says.
    default:
        return 0; // ANSI, default and symbol fonts use the document's code page
    }
}

// Code pages without a case take the "windows-" form, so 1251 becomes "windows-1251". A name that
// no converter answers to leads CodePages::decode() to its Windows-1252 table.
QByteArray CodecName(int codePage) {
    switch (codePage) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 10000:
        return "macintosh";
    case 65001:
        return "UTF-8";
    default:
        return "windows-" + QByteArray::number(codePage);
    }
}

// Windows-1252 for 0x80-0x9F, where it differs from Latin-1; used when no converter is at hand.
constexpr char16_t Cp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                     0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Decodes bytes of a code page; the converters are made once per code page (making one costs far more
// than a short run of text).
class CodePages {
public:
    QString decode(const QByteArray& bytes, int codePage) {
        auto it = m_decoders.find(codePage);
        // A converter that could not be made stays in the map too, so the attempt is not repeated.
        // Stateless means that nothing carries over between calls: a multi-byte character has to
        // arrive whole in one call.
        if (it == m_decoders.end())
            it = m_decoders
                     .emplace(codePage,
                              QStringDecoder(CodecName(codePage).constData(), QStringConverter::Flag::Stateless))
                     .first;
        if (it->second.isValid()) return it->second.decode(bytes);
        QString out;
        out.reserve(bytes.size());
        for (char c : bytes) {
            // Outside 0x80-0x9F a byte equals its Latin-1 code point, so only that range needs the
            // table: 0x93 is entry 19, U+201C.
            const auto b = static_cast<unsigned char>(c);
            out += (b >= 0x80 && b < 0xA0) ? QChar(Cp1252High[b - 0x80]) : QChar(b);
        }
        return out;
    }

private:
    std::map<int, QStringDecoder> m_decoders;
};

// Where the bytes of the current group go. It is part of State, so a skipped group ends by itself
// when its closing brace restores the state from before it.
enum class Dest { Text, Skip, FontTable, ColorTable };

// What an opening brace saves and the closing one brings back. The defaults are also what \plain
// returns to, apart from dest, uc and align.
struct State {
    Dest dest = Dest::Text;
    // -1 leaves the choice to the default font of \deff.
    int font = -1;
    // Font size in half points, as \fs gives it: 24 is 12 points.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // Indexes into m_colors; charFormat() sets no colour for 0.
    int fg = 0;
    int bg = 0;
    int uc = 1;
    Qt::Alignment align = Qt::AlignLeft;
};

struct Font {
    QString name;
    int codePage = 0;
};

// Walks the input once, with m_pos only moving forward. Text waits in two buffers: m_text holds
// decoded characters, m_bytes the undecoded bytes that came after them, and keeping that order
// keeps the text in order. The input is held by reference, so it must outlive the reader.
class Reader {
public:
    Reader(const QByteArray& in, QTextDocument* doc, Pictures pictures)
        : m_in(in), m_doc(doc), m_cursor(doc), m_markPictures(pictures == Pictures::Marked) {}

    ReadResult run() {
        ReadResult& result = m_result;
        result.isRtf = m_in.startsWith("{\\rtf");
        if (!result.isRtf) return result;
        const qsizetype n = m_in.size();
        m_cursor.beginEditBlock(); // one change for the whole document, laid out once
        while (m_pos < n) {
            const char c = m_in[m_pos];
            // No state was saved for groups beyond the depth limit, so their closing braces must
            // not reach closeGroup(), which would pop the state of an outer group.
            if (m_overflow > 0) {
                skipOverflow(c);
                continue;
            }
            if (c == '{') {
                ++m_pos;
                openGroup();
            } else if (c == '}') {
                ++m_pos;
                closeGroup();
            } else if (c == '\\') {
                ++m_pos;
                controlWord();
            } else if (c == '\r' || c == '\n' || c == '\0') {
                // Raw line breaks only wrap the source; paragraphs come from \par and its like.
                ++m_pos;
            } else {
                ++m_pos;
                textByte(c);
            }
        }
        flush();
        // Input that stops before the final brace has not been through the last step in
        // closeGroup(), so its last paragraph gets its alignment here.
        if (!m_ended) m_cursor.setBlockFormat(blockFormat());
        m_cursor.endEditBlock();
        // Groups still open mean that the input was cut short, and groups beyond the depth limit
        // have lost their text; both count as damage.
        result.damaged = m_damaged || !m_stack.empty() || m_depthExceeded;
        result.pictures = m_pictures;
        return result;
    }

private:
    void skipOverflow(char c) {
        ++m_pos;
        if (c == '\\' && m_pos < m_in.size())
            ++m_pos; // an escaped brace does not count
        else if (c == '{')
            ++m_overflow;
        else if (c == '}')
            --m_overflow;
    }

    void openGroup() {
        flush();
        m_skipFallback = 0;
        if (m_stack.size() >= static_cast<std::size_t>(MaxDepth)) {
            m_depthExceeded = true;
            // The brace just read is the first one counted, so its partner brings the count back
            // to 0 and normal reading goes on. For {a{b}c} at the limit the count runs 1, 2, 1, 0.
            m_overflow = 1;
            return;
        }
        m_stack.push_back(m_state);
    }

    // The order matters: waiting text is inserted and an open font entry finished while the
    // group's own state is in force, and only then does the state from before the group return.
    void closeGroup() {
        flush();
        m_skipFallback = 0;
        if (m_state.dest == Dest::FontTable) commitFont();
        // Done before the state is restored, or the alignment would be lost: in {\rtf1\qc Title}
        // the saved state is still left-aligned.
        if (m_stack.size() == 1) {
            // The document ends: its last paragraph takes the properties in force now.
            m_cursor.setBlockFormat(blockFormat());
            m_ended = true;
        }
        if (m_stack.empty()) {
            m_damaged = m_damaged || m_pos < m_in.size() - 1; // text after the closing brace
            m_state = State{};
            return;
        }
        m_state = m_stack.back();
        m_stack.pop_back();
    }

    void textByte(char c) {
        if (m_skipFallback > 0) {
            --m_skipFallback;
            return;
        }
        switch (m_state.dest) {
        case Dest::Text:
            m_bytes += c;
            break;
        case Dest::FontTable:
            if (c == ';')
                commitFont();
            else
                m_fontNameBytes += c;
            break;
        case Dest::ColorTable:
            if (c == ';') {
                // An entry without \red, \green or \blue becomes an invalid colour; m_colorSet
                // tells it from a black given as three zeros. {\colortbl;\red255\green0\blue0;}
                // gives an invalid entry 0 and red as entry 1.
                m_colors << (m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
                m_red = m_green = m_blue = 0;
                m_colorSet = false;
            }
            break;
        case Dest::Skip:
            break;
        }
    }

    // Finishes the font entry being read. It is called at ';', at the next \f and at a closing
    // brace, so an entry that lacks its ';' is kept as well. Number -1 means that no entry is
    // open, which makes a second call do nothing.
    void commitFont() {
        if (m_fontNumber < 0) return;
        Font& font = m_fonts[m_fontNumber];
        font.name = m_codePages.decode(m_fontNameBytes, m_docCodePage).trimmed();
        font.codePage = m_fontCodePage;
        m_fontNumber = -1;
        m_fontNameBytes.clear();
        m_fontCodePage = 0;
    }

    // The code page for the bytes waiting in m_bytes: that of the current font if it has one, else
    // the document's.
    int codePage() const {
        const int font = m_state.font >= 0 ? m_state.font : m_defaultFont;
        const auto it = m_fonts.find(font);
        if (it != m_fonts.end() && it->second.codePage != 0) return it->second.codePage;
        return m_docCodePage;
    }

    // Decodes the waiting bytes in one piece, because a character may be spread over several of
    // them: in Shift_JIS \'82\'a0 is the single character U+3042, and neither byte could be read
    // alone.
    void flushBytes() {
        if (m_bytes.isEmpty()) return;
        const QString decoded = m_codePages.decode(m_bytes, codePage());
        m_bytes.clear();
        for (QChar c : decoded)
            if (c >= u' ' || c == u'\t') m_text += c; // other control characters are no text
    }

    // Has to run before m_state changes, since codePage() and charFormat() read it; otherwise
    // earlier text would take on later formatting.
    void flush() {
        flushBytes();
        if (m_text.isEmpty()) return;
        m_cursor.insertText(m_text, charFormat());
        m_text.clear();
    }

    QTextCharFormat charFormat() const {
        QTextCharFormat f;
        const int font = m_state.font >= 0 ? m_state.font : m_defaultFont;
        const auto it = m_fonts.find(font);
        if (it != m_fonts.end() && !it->second.name.isEmpty()) f.setFontFamilies({it->second.name});
        f.setFontPointSize(m_state.halfPoints / 2.0);
        if (m_state.bold) f.setFontWeight(QFont::Bold);
        if (m_state.italic) f.setFontItalic(true);
        if (m_state.underline) f.setFontUnderline(true);
        if (m_state.strike) f.setFontStrikeOut(true);
        // Index 0, an index past the end of the table and an entry without a colour all leave the
        // foreground unset, so the text shows in the default colour.
        if (m_state.fg > 0 && m_state.fg < m_colors.size() && m_colors[m_state.fg].isValid())
            f.setForeground(m_colors[m_state.fg]);
        if (m_state.bg > 0 && m_state.bg < m_colors.size() && m_colors[m_state.bg].isValid())
            f.setBackground(m_colors[m_state.bg]);
        return f;
    }

    QTextBlockFormat blockFormat() const {
        QTextBlockFormat f;
        f.setAlignment(m_state.align);
        return f;
    }

    // Paragraph properties count as they stand at the paragraph's end, so the format goes to the
    // block being finished, before the new one is started: a \qc that follows the words still
    // centres them.
    void paragraph() {
        flush();
        m_cursor.setBlockFormat(blockFormat());
        m_cursor.insertBlock();
    }

    void insertChar(QChar c) {
        if (m_state.dest != Dest::Text || (c < u' ' && c != u'\t')) return; // control characters are no text
        flushBytes();
        m_text += c;
    }

    void controlWord() {
        if (m_pos >= m_in.size()) return;
        const char first = m_in[m_pos];
        if (!std::isalpha(static_cast<unsigned char>(first))) {
            ++m_pos;
            controlSymbol(first);
            return;
        }
        QByteArray word;
        while (m_pos < m_in.size() && std::isalpha(static_cast<unsigned char>(m_in[m_pos])) && word.size() < 32)
            word += m_in[m_pos++];
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        if (m_pos < m_in.size() && m_in[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < m_in.size() && std::isdigit(static_cast<unsigned char>(m_in[m_pos]))) {
            // Digits after the tenth are passed over without being added, so param cannot
            // overflow; the clamp below then fits it into an int: 9999999999 becomes 2147483647.
            if (digits < 10) param = param * 10 + (m_in[m_pos] - '0');
            ++digits;
            ++m_pos;
        }
        hasParam = digits > 0;
        // One blank belongs to the control word as its end; a second one is text.
        if (m_pos < m_in.size() && m_in[m_pos] == ' ') ++m_pos;
        const int value = static_cast<int>(std::clamp(negative ? -param : param, -2147483647LL, 2147483647LL));

        // Comes before the other checks because the bytes that follow may hold braces and
        // backslashes that must not be read as RTF. A length past the end of the input stops at
        // the end, and a negative one skips nothing.
        if (word == "bin") {
            // Binary data: skipped, whatever the destination.
            m_pos = std::min<qsizetype>(m_in.size(), m_pos + std::max(0, value));
            return;
        }
        if (m_skipFallback > 0 && word != "u") {
            --m_skipFallback;
            return;
        }
        // Counted before the word takes effect, since \fldinst or \footnote switches the
        // destination to Skip. Parts nested inside a skipped group are therefore not counted
        // again.
        if (m_state.dest == Dest::Text) countPartNotKept(word);
        if (m_ignorableNext) {
            m_ignorableNext = false;
            // \* marks a group to be dropped by a reader that does not know its word. The words
            // listed as known go on to handleWord(), so {\*\shppict{\pict ...}} stays in the text
            // and its picture is found.
            if (!isKnownDestination(word)) {
                flush();
                m_state.dest = Dest::Skip;
                return;
            }
        }
        handleWord(word, hasParam, value);
    }

    // Parts of the text the document keeps only in part (pictures are counted where they are marked).
    void countPartNotKept(const QByteArray& w) {
        if (w == "trowd")
            ++m_result.tableRows;
        else if (w == "fldinst")
            ++m_result.fields;
        else if (w == "object")
            ++m_result.objects;
        else if (w == "header" || w == "headerl" || w == "headerr" || w == "headerf" || w == "footer" ||
                 w == "footerl" || w == "footerr" || w == "footerf" || w == "footnote" || w == "annotation")
            ++m_result.notes;
    }

    static bool isKnownDestination(const QByteArray& word) {
        static const QList<QByteArray> known = {"shppict", "fldrslt", "listtext", "pntext", "ud", "result"};
        return known.contains(word);
    }

    void controlSymbol(char c) {
        if (c == '*') {
            m_ignorableNext = true;
            return;
        }
        // Handled before the fallback check below because textByte() does that counting itself;
        // returning there would also leave the two hex digits behind as text.
        if (c == '\'') {
            int byte = 0;
            int got = 0;
            while (got < 2 && m_pos < m_in.size() && std::isxdigit(static_cast<unsigned char>(m_in[m_pos]))) {
                byte = byte * 16 + QByteArray(1, m_in[m_pos]).toInt(nullptr, 16);
                ++got;
                ++m_pos;
            }
            if (got > 0) textByte(static_cast<char>(byte));
            return;
        }
        if (m_skipFallback > 0) {
            --m_skipFallback;
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}':
            textByte(c);
            break;
        case '~':
            insertChar(QChar(0x00A0));
            break;
        case '_':
            insertChar(QChar(0x2011));
            break;
        case '\r':
        case '\n':
            // A backslash in front of a line break means the same as \par.
            if (m_state.dest == Dest::Text) paragraph();
            break;
        case '\t':
            insertChar(u'\t');
            break;
        default:
            break; // \- (optional hyphen), \| and the rest show nothing
        }
    }

    // Text gathered so far belongs to the old destination, so it is inserted before the switch.
    void setDest(Dest dest) {
        flush();
        m_state.dest = dest;
    }

    void handleWord(const QByteArray& w, bool hasParam, int value) {
        // A switch without a number turns its property on: \b and \b1 start bold, \b0 ends it.
        const bool on = !hasParam || value != 0;
        // Destinations.
        if (w == "fonttbl") {
            setDest(Dest::FontTable);
        } else if (w == "colortbl") {
            setDest(Dest::ColorTable);
            m_colors.clear();
        } else if (w == "pict") {
            // Only a picture met in running text counts, so the second copy that a skipped
            // \nonshppict group carries adds neither a mark nor a count.
            if (m_state.dest == Dest::Text) {
                if (m_markPictures) {
                    flush();
                    m_text = PictureMark();
                    flush();
                }
                ++m_pictures;
            }
            setDest(Dest::Skip);
        } else if (w == "stylesheet" || w == "info" || w == "header" || w == "headerl" || w == "headerr" ||
                   w == "headerf" || w == "footer" || w == "footerl" || w == "footerr" || w == "footerf" ||
                   w == "footnote" || w == "annotation" || w == "fldinst" || w == "nonshppict" || w == "object" ||
                   w == "objdata" || w == "objclass" || w == "themedata" || w == "colorschememapping" ||
                   w == "latentstyles" || w == "datastore" || w == "xmlnstbl" || w == "listtable" ||
                   w == "listoverridetable" || w == "rsidtbl" || w == "generator" || w == "pn" || w == "filetbl" ||
                   w == "revtbl" || w == "pgdsctbl" || w == "userprops" || w == "template" || w == "docvar" ||
                   w == "xe" || w == "tc" || w == "txe" || w == "bkmkstart" || w == "bkmkend" || w == "mmathPr" ||
                   w == "fchars" || w == "lchars" || w == "upr" || w == "panose" || w == "falt") {
            if (w == "upr") return; // its \ud twin follows and holds the same text in Unicode
            // Destinations are tested before the font table words, so a \panose or \falt group
            // inside a font entry is skipped and its bytes stay out of the font's name.
            setDest(Dest::Skip);
        } else if (m_state.dest == Dest::FontTable) {
            fontTableWord(w, value);
        } else if (m_state.dest == Dest::ColorTable) {
            if (w == "red" || w == "green" || w == "blue") {
                const int v = std::clamp(value, 0, 255);
                (w == "red" ? m_red : w == "green" ? m_green : m_blue) = v;
                m_colorSet = true;
            }
        } else if (m_state.dest == Dest::Skip) {
            // nothing inside a skipped destination matters
        } else {
            textWord(w, hasParam, value, on);
        }
    }

    void fontTableWord(const QByteArray& w, int value) {
        if (w == "f") {
            commitFont();
            m_fontNumber = value;
        } else if (w == "fcharset") {
            m_fontCodePage = CodePageOfCharset(value);
        } else if (w == "cpg") {
            m_fontCodePage = value > 0 ? value : 0;
        }
    }

    void textWord(const QByteArray& w, bool hasParam, int value, bool on) {
        // Document-wide settings.
        if (w == "ansicpg") {
            if (value > 0) m_docCodePage = value;
            return;
        }
        // Resets the code page to 1252, so an \ansicpg takes effect by standing after it.
        if (w == "ansi") return void(m_docCodePage = 1252);
        if (w == "mac") return void(m_docCodePage = 10000);
        if (w == "pc") return void(m_docCodePage = 437);
        if (w == "pca") return void(m_docCodePage = 850);
        if (w == "deff") return void(m_defaultFont = value);
        if (w == "uc") return void(m_state.uc = std::clamp(value, 0, 16));
        if (w == "u") {
            // Numbers above 32767 are written as negative ones: -10179 + 65536 is 55357, or
            // U+D83D, the first half of a surrogate pair.
            const int code = value < 0 ? value + 65536 : value;
            if (code >= 0 && code <= 0xFFFF) insertChar(QChar(static_cast<char16_t>(code)));
            m_skipFallback = m_state.uc;
            return;
        }
        // Special characters and breaks.
        static const QHash<QByteArray, char16_t> chars = {
            {"tab", u'\t'},        {"cell", u'\t'},       {"nestcell", u'\t'}, {"emdash", 0x2014},
            {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},  {"rquote", 0x2019},
            {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"line", 0x2028},    {"emspace", 0x2003},
            {"enspace", 0x2002},   {"qmspace", 0x2005},   {"zwj", 0x200D},     {"zwnj", 0x200C}};
        // Returns before the flush below, so these characters stay in the current run. Cells end
        // in a tab and \row ends the paragraph: a\cell b\cell\row reads as "a", tab, "b", tab on
        // one line.
        if (const auto it = chars.find(w); it != chars.end()) return insertChar(QChar(it.value()));
        if (w == "par" || w == "row" || w == "sect" || w == "page" || w == "nestrow") {
            if (m_state.dest == Dest::Text) paragraph();
            return;
        }
        flush(); // the formatting changes from here on
        if (w == "plain") {
            const State keep = m_state;
            m_state = State{};
            m_state.dest = keep.dest;
            m_state.uc = keep.uc;
            m_state.align = keep.align;
        } else if (w == "pard") {
            m_state.align = Qt::AlignLeft;
        } else if (w == "ql") {
            m_state.align = Qt::AlignLeft;
        } else if (w == "qc") {
            m_state.align = Qt::AlignHCenter;
        } else if (w == "qr") {
            m_state.align = Qt::AlignRight;
        } else if (w == "qj") {
            m_state.align = Qt::AlignJustify;
        } else if (w == "f") {
            m_state.font = value;
        } else if (w == "fs") {
            // Limits the size to between 1 and 1638 points; without a number it is 12 points.
            m_state.halfPoints = hasParam ? std::clamp(value, 2, 3276) : 24;
        } else if (w == "b") {
            m_state.bold = on;
        } else if (w == "i") {
            m_state.italic = on;
        } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "ulth" || w == "uldash") {
            m_state.underline = on;
        } else if (w == "ulnone") {
            m_state.underline = false;
        } else if (w == "strike" || w == "striked") {
            m_state.strike = on;
        } else if (w == "cf") {
            m_state.fg = std::max(0, value);
        } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
            m_state.bg = std::max(0, value);
        }
    }

    const QByteArray& m_in;
    ReadResult m_result;
    qsizetype m_pos = 0;
    QTextDocument* m_doc;
    QTextCursor m_cursor;
    State m_state;
    std::vector<State> m_stack;
    // Open braces beyond the depth limit; 0 in normal reading.
    int m_overflow = 0;
    bool m_depthExceeded = false;
    bool m_damaged = false;
    // Set once the outermost group has closed and the last paragraph has its format.
    bool m_ended = false;
    bool m_ignorableNext = false;
    int m_skipFallback = 0;
    QByteArray m_bytes;
    QString m_text;
    std::map<int, Font> m_fonts;
    int m_fontNumber = -1;
    QByteArray m_fontNameBytes;
    int m_fontCodePage = 0;
    QList<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;
    int m_docCodePage = 1252;
    CodePages m_codePages;
    int m_defaultFont = -1;
    int m_pictures = 0;
    bool m_markPictures = true;
};

// ---- writer

void AppendEscaped(QByteArray& out, const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == '\t') {
            // The blank ends the control word; without it, letters that follow would become part
            // of its name.
            out += "\\tab ";
        } else if (u == 0x2028 || u == '\n') {
            out += "\\line ";
        } else if (u == 0x00A0) {
            out += "\\~";
        } else if (u == QChar::ObjectReplacementCharacter) {
            // embedded objects are not written
        } else if (u < 0x20) {
            // other control characters have no place in the text
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else {
            out += "\\u" + QByteArray::number(static_cast<int>(static_cast<qint16>(u))) + '?';
        }
    }
}

QString FamilyOf(const QTextCharFormat& f) {
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

} // namespace

// The document is emptied before the input is looked at, so input that is not RTF leaves it empty,
// with isRtf false.
ReadResult Read(const QByteArray& rtf, QTextDocument* document, Pictures pictures) {
    document->clear();
    Reader reader(rtf, document, pictures);
    return reader.run();
}

// For {\rtf1 a\par b\par} the document has the blocks "a", "b" and an empty one, which read as
// "a\nb\n"; one line end is cut and "a\nb" remains.
QString PlainText(const QByteArray& rtf) {
    QTextDocument document;
    Read(rtf, &document, Pictures::LeftOut);
    QString text = document.toPlainText();
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1); // the closing \par ends the text, it adds no empty line
    return text;
}

// The numbers of fonts and colours are handed out while the fragments are written, so the body has
// to be complete before the tables can be put in front of it.
QByteArray Write(const QTextDocument& document) {
    QStringList fonts;
    QList<QColor> colors;
    auto colorIndex = [&colors](const QColor& c) {
        const QColor rgb = c.toRgb();
        // Equal colours share an entry. Numbers start at 1 because the table opens with an empty
        // entry 0, so the first colour found is \cf1.
        for (qsizetype i = 0; i < colors.size(); ++i)
            if (colors[i].rgb() == rgb.rgb()) return int(i) + 1;
        colors << rgb;
        return int(colors.size());
    };
    auto fontIndex = [&fonts](const QString& family) {
        qsizetype i = fonts.indexOf(family);
        if (i < 0) {
            fonts << family;
            i = fonts.size() - 1;
        }
        return int(i);
    };

    QByteArray body;
    bool firstBlock = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Stands between blocks only; one after the last block would read back as an extra empty
        // paragraph.
        if (!firstBlock) body += "\\par\n";
        firstBlock = false;
        body += "\\pard";
        const Qt::Alignment align = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            body += "\\qc";
        else if (align & Qt::AlignRight)
            body += "\\qr";
        else if (align & Qt::AlignJustify)
            body += "\\qj";
        body += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat f = fragment.charFormat();
            // Each fragment is a group that starts from \plain, so it names only what differs from
            // the defaults and its formatting ends with its brace.
            body += "{\\plain";
            const QString family = FamilyOf(f);
            if (!family.isEmpty()) body += "\\f" + QByteArray::number(fontIndex(family));
            // Half points make 10.5 points a whole number, 21. Without a point size nothing is
            // written, and Reader takes 12 points.
            if (f.fontPointSize() > 0) body += "\\fs" + QByteArray::number(qRound(f.fontPointSize() * 2));
            // RTF knows bold only as on or off, so weights from DemiBold up become bold and
            // lighter ones are not kept.
            if (f.fontWeight() >= QFont::DemiBold) body += "\\b";
            if (f.fontItalic()) body += "\\i";
            if (f.fontUnderline()) body += "\\ul";
            if (f.fontStrikeOut()) body += "\\strike";
            if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
                body += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
            if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
                body += "\\highlight" + QByteArray::number(colorIndex(f.background().color()));
            body += ' ';
            AppendEscaped(body, fragment.text());
            body += '}';
        }
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    // The header names font 0 as the default, so the table needs an entry 0 even when no fragment
    // has a font family.
    if (fonts.isEmpty()) out += "{\\f0\\fnil\\fcharset0 Arial;}";
    for (qsizetype i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
        AppendEscaped(out, fonts[i]);
        out += ";}";
    }
    // The ';' right after \colortbl is the empty entry 0 that colorIndex() counts on.
    out += "}\n{\\colortbl;";
    for (const QColor& c : colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
               QByteArray::number(c.blue()) + ';';
    out += "}\n";
    out += body;
    out += "\n}";
    return out;
}

} // namespace RtfDocument

/*
 * Checks that HTML offered to the clipboard becomes a block whose header numbers are exact byte
 * positions in its UTF-8 form, and that the readers of such a block agree with it. Each round trip
 * feeds bytes to BuildHtmlClipboardBlock, converts the result to UTF-8, reads the offsets back out
 * of the header text and cuts the data at those offsets. The cut pieces are compared with literal
 * HTML, so a wrong number shows up as wrong text. Further cases run blocks that already carry a
 * header through the same builder, and pass the result to the caption, source address and preview
 * functions.
 */
#include "capture/HtmlClipboardBlock.h"
#include "capture/HtmlText.h"
#include "capture/TextLines.h"
#include "preview/PreviewPages.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// -1 marks an offset whose header line was not found, which keeps it apart from a real offset of
// 0.
struct Offsets {
    qsizetype startHtml = -1, endHtml = -1, startFragment = -1, endFragment = -1;
};

Offsets ReadOffsets(const QString& block) {
    Offsets offsets;
    // Exactly ten digits are required, so a number written in another width leaves its field at -1
    // and the test fails. "Version:0.9" does not match and is skipped.
    const QRegularExpression line(QStringLiteral("^(\\w+):(\\d{10})$"));
    // The whole block is scanned, HTML included, and a later match overwrites an earlier one.
    for (const QString& text : SplitLines(block)) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch()) continue;
        const qsizetype value = match.captured(2).toLongLong();
        const QString name = match.captured(1);
        if (name == "StartHTML")
            offsets.startHtml = value;
        else if (name == "EndHTML")
            offsets.endHtml = value;
        else if (name == "StartFragment")
            offsets.startFragment = value;
        else if (name == "EndFragment")
            offsets.endFragment = value;
    }
    return offsets;
}

// Cuts bytes, not characters, and decodes afterwards. "Grüße" is 5 characters but 7 bytes, so the
// same offsets applied to the QString would land too far along.
QString Slice(const QByteArray& utf8, qsizetype from, qsizetype to) {
    return QString::fromUtf8(utf8.mid(from, to - from));
}

// Writes the byte order mark and then each UTF-16 code unit in the chosen order: ü (U+00FC)
// becomes FC 00 in little-endian and 00 FC in big-endian. A character beyond U+FFFF is two units,
// each swapped on its own.
QByteArray Utf16WithMark(const QString& text, bool bigEndian) {
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8), low = static_cast<char>(c.unicode() & 0xFF);
        // The explicit length of 1 matters because the high byte of ASCII text is zero, which
        // would otherwise count as the end of the string.
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

// Mixes characters of one, two, three and four UTF-8 bytes, so an offset counted in characters or
// UTF-16 units cannot match by chance.
const QString Fragment = QString::fromUtf8("<meta charset=\"utf-8\"><b>Grüße – 東京 \U0001F600</b> world");
const QString FragmentCaption = QString::fromUtf8("Grüße – 東京 \U0001F600 world");

} // namespace

TEST(HtmlClipboardBlock, OffsetsAreExactByteOffsetsIntoTheUtf8Data) {
    const QString document = QString::fromUtf8("<!DOCTYPE html>\r\n<HTML><head><title>Title</title>"
                                               "<style>p{}</style></head><body class=\"x\">Body ü</body></html>");
    // In the terminating zero row the length 13 is 8 bytes of HTML, the zero and 4 bytes of
    // "tail"; without it the literal would stop at the zero and the tail would never be offered.
    // The caption of the line feeds row is "a" alone, since it comes from the first line with
    // text.
    const struct {
        const char* name;
        QByteArray offered;
        QString sourceUrl;
        // Empty means that the offer is a bare fragment and the standard html and body shell is
        // expected around it.
        QString html;     // the HTML part expected in the block
        QString fragment; // what StartFragment and EndFragment enclose
        QString caption;
    } cases[] = {
        {"utf-8 fragment", Fragment.toUtf8(), "", "", Fragment, FragmentCaption},
        {"browser fragment", "<meta charset=\"utf-8\"><b>Hello</b> world", "", "",
         "<meta charset=\"utf-8\"><b>Hello</b> world", "Hello world"},
        {"utf-16le with mark", Utf16WithMark(Fragment, false), "https://example.org/a", "", Fragment, FragmentCaption},
        {"utf-16be with mark", Utf16WithMark(Fragment, true), "", "", Fragment, FragmentCaption},
        {"utf-8 with mark", "\xEF\xBB\xBF" + Fragment.toUtf8(), "", "", Fragment, FragmentCaption},
        {"terminating zero", QByteArray("<i>x</i>\0tail", 13), "", "", "<i>x</i>", "x"},
        {"line feeds", "<p>a</p>\n<p>b</p>\r", "", "", "<p>a</p>\r\n<p>b</p>\r\n", "a"},
        {"whole document", "  \n" + document.toUtf8(), "", document, QString::fromUtf8("Body ü"),
         QString::fromUtf8("Body ü")},
        {"document without body", "<html>text only</html>\n", "", "<html>text only</html>\r\n",
         "<html>text only</html>\r\n", "text only"},
        {"doctype on the html line", "<!doctype html><html><body>B</body></html>", "",
         "<!doctype html>\r\n<html><body>B</body></html>", "B", "B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString block = BuildHtmlClipboardBlock(c.offered, c.sourceUrl);
        // The offsets refer to this form, so every size and cut below uses it and not the QString.
        const QByteArray utf8 = block.toUtf8();
        const Offsets offsets = ReadOffsets(block);

        EXPECT_TRUE(block.startsWith("Version:0.9\r\nStartHTML:"));
        // EndHTML equals the full size, so nothing may follow the HTML, not even a line break.
        EXPECT_EQ(offsets.endHtml, utf8.size());
        EXPECT_EQ(Slice(utf8, offsets.startFragment, offsets.endFragment), c.fragment);
        const QString html = Slice(utf8, offsets.startHtml, offsets.endHtml);
        if (c.html.isEmpty()) {
            EXPECT_EQ(html, "<html>\r\n<body>\r\n<!--StartFragment-->" + c.fragment +
                                "<!--EndFragment-->\r\n</body>\r\n</html>");
        } else {
            // A whole document gets no shell and no fragment markers; only blanks before it and
            // its line breaks may differ from the offer.
            EXPECT_EQ(html, c.html);
        }
        // Stored content is normalised to lines; that must not move a single offset.
        EXPECT_TRUE(NormaliseToLines(block).startsWith(block));

        const QStringList lines = SplitLines(block);
        EXPECT_EQ(HtmlCaption(lines), c.caption);
        EXPECT_EQ(HtmlSourceUrl(lines), c.sourceUrl);
        // HtmlSourceUrl gives an empty string both for a missing line and for one without a value,
        // so this separately checks that no empty SourceURL line is written.
        EXPECT_EQ(block.contains("SourceURL:"), !c.sourceUrl.isEmpty());
    }
}

TEST(HtmlClipboardBlock, BlankOfferIsEmptyAndAddressStaysOnOneHeaderLine) {
    // An address alone does not make a block. The same holds for white space and for a byte order
    // mark with no text after it.
    EXPECT_EQ(BuildHtmlClipboardBlock("", "https://example.org/"), "");
    EXPECT_EQ(BuildHtmlClipboardBlock(" \r\n\t", ""), "");
    EXPECT_EQ(BuildHtmlClipboardBlock("\xFF\xFE", ""), "");

    // The address contains a line break followed by text shaped like an offset line. It has to be
    // cut at the break, or the header would hold a second StartHTML.
    const QString block = BuildHtmlClipboardBlock("<b>x</b>", " https://example.org/x\r\nStartHTML:0000000000 ");
    const QStringList lines = SplitLines(block);
    EXPECT_EQ(HtmlSourceUrl(lines), "https://example.org/x");
    EXPECT_EQ(block.count("StartHTML:"), 1);
    const Offsets offsets = ReadOffsets(block);
    EXPECT_EQ(Slice(block.toUtf8(), offsets.startFragment, offsets.endFragment), "<b>x</b>");
}

// The name matches in any case, the first address wins, blank lines are passed over, and the
// search ends once the HTML begins.
TEST(HtmlClipboardBlock, HtmlSourceUrlReadsOnlyTheHeader) {
    const struct {
        QStringList lines;
        QString expected;
    } cases[] = {
        {{"Version:0.9", "SourceURL:https://example.org/", "<html>"}, "https://example.org/"},
        {{"sourceurl:ftp://example.org/"}, "ftp://example.org/"},
        {{"Version:0.9", "", "SOURCEURL:abc", "SourceURL:second"}, "abc"},
        {{"Version:0.9", "<html>", "SourceURL:https://late.example/"}, ""},
        {{"SourceURL:"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.join(u'|').toStdString());
        EXPECT_EQ(HtmlSourceUrl(c.lines), c.expected);
    }
}

// A block the offering program built itself, with the offsets it counted for its bytes (its line breaks as it
// wrote them): "Version:1.0", the four offsets of ten digits, then the HTML.
QByteArray OfferedBlock(const QByteArray& lineBreak, const QByteArray& before, const QByteArray& fragment,
                        const QByteArray& after) {
    // Padding each number to ten digits gives the header the same length whatever the values are,
    // so it can be measured before the offsets are known.
    const auto header = [&lineBreak](qsizetype sh, qsizetype eh, qsizetype sf, qsizetype ef) {
        const auto n = [](qsizetype v) { return QByteArray::number(v).rightJustified(10, '0'); };
        return "Version:1.0" + lineBreak + "StartHTML:" + n(sh) + lineBreak + "EndHTML:" + n(eh) + lineBreak +
               "StartFragment:" + n(sf) + lineBreak + "EndFragment:" + n(ef) + lineBreak +
               "SourceURL:https://source.example/page" + lineBreak;
    };
    // Zeros serve for measuring. With a one-byte line break the header is 138 bytes, so the HTML
    // starts at 138; if "before" is empty and the fragment is the 16 bytes of "<i>only\nthis</i>",
    // the fragment runs from 138 to 154.
    const qsizetype start = header(0, 0, 0, 0).size();
    const qsizetype fragmentStart = start + before.size(), fragmentEnd = fragmentStart + fragment.size();
    return header(start, fragmentEnd + after.size(), fragmentStart, fragmentEnd) + before + fragment + after;
}

// A block offered ready-made keeps its HTML, fragment and source address, and its offsets match the stored
// block's bytes (line breaks CR LF), so the preview shows the whole page.
TEST(HtmlClipboardBlock, OfferedBlockKeepsItsHtmlWithOffsetsCountedAnew) {
    // The rows cut this page at "<p>Fragment" and at the line break before the end marker, so the
    // three parts joined give the page again.
    const QByteArray lines = "<html>\n<body>\n<p>First line</p>\n<!--StartFragment--><p>Fragment\none</p>"
                             "\n<!--EndFragment-->\n<p>Last paragraph</p>\n</body>\n</html>";
    const QString crlf = QString::fromUtf8(lines).replace("\n", "\r\n");
    // Output of the builder itself, offered again in the last two rows to show that it is
    // recognised in UTF-8 and in UTF-16.
    const QString windowsBlock = BuildHtmlClipboardBlock("<b>already wrapped</b>", "https://source.example/page");
    const struct {
        const char* name;
        QByteArray offered;
        // Empty leaves the HTML unchecked, as for the rows that offer our own block.
        QString html;     // between StartHTML and EndHTML
        QString fragment; // between StartFragment and EndFragment
    } cases[] = {
        {"line feeds",
         OfferedBlock("\n", lines.left(lines.indexOf("<p>Fragment")), "<p>Fragment\none</p>",
                      lines.mid(lines.indexOf("\n<!--End"))),
         crlf, "<p>Fragment\r\none</p>"},
        {"bare carriage returns",
         OfferedBlock("\r", QByteArray(lines.left(lines.indexOf("<p>Fragment"))).replace('\n', '\r'),
                      "<p>Fragment\rone</p>", QByteArray(lines.mid(lines.indexOf("\n<!--End"))).replace('\n', '\r')),
         crlf, "<p>Fragment\r\none</p>"},
        {"a fragment without the document", OfferedBlock("\n", "", "<i>only\nthis</i>", ""),
         "<html>\r\n<body>\r\n<!--StartFragment--><i>only\r\nthis</i><!--EndFragment-->\r\n</body>\r\n</html>",
         "<i>only\r\nthis</i>"},
        {"offsets that do not fit",
         "Version:1.0\nStartHTML:0000000071\nEndHTML:0000999110\n"
         "SourceURL:https://source.example/page\n" +
             lines,
         crlf,
         "\r\n<p>First line</p>\r\n<!--StartFragment--><p>Fragment\r\none</p>\r\n<!--EndFragment-->\r\n"
         "<p>Last paragraph</p>\r\n"},
        {"our own block", windowsBlock.toUtf8(), "", "<b>already wrapped</b>"},
        {"our own block as UTF-16", Utf16WithMark(windowsBlock, false), "", "<b>already wrapped</b>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString block = NormaliseToLines(BuildHtmlClipboardBlock(c.offered, "https://other.example/"));
        const QByteArray utf8 = block.toUtf8();
        const Offsets offsets = ReadOffsets(block);
        // A second "Version:" would mean that the offered header had been wrapped as if it were
        // HTML.
        EXPECT_EQ(block.count("Version:"), 1);
        EXPECT_EQ(Slice(utf8, offsets.startFragment, offsets.endFragment), c.fragment);
        if (!c.html.isEmpty()) {
            EXPECT_EQ(Slice(utf8, offsets.startHtml, offsets.endHtml), c.html);
        }
        const QStringList stored = SplitLines(block);
        EXPECT_EQ(HtmlSourceUrl(stored), "https://source.example/page");
        const QString page = QString::fromUtf8(BuildHtmlPreviewPage(block));
        // An end offset that falls short would cut the page before its closing tag.
        EXPECT_TRUE(page.endsWith("</html>")) << page.toStdString();
    }
    EXPECT_EQ(BuildHtmlClipboardBlock(windowsBlock.toUtf8(), {}), windowsBlock) << "a block of our own stays as it is";

    // Text that merely starts with the word is still HTML to wrap.
    const QString notABlock = BuildHtmlClipboardBlock("Version: 2 of <b>the plan</b>", {});
    // "Version: 2 of" has no offset lines after it, so the words must survive as content inside a
    // new block.
    EXPECT_TRUE(notABlock.startsWith("Version:0.9\r\nStartHTML:"));
    EXPECT_TRUE(notABlock.contains("<!--StartFragment-->Version: 2 of <b>the plan</b>"));
}

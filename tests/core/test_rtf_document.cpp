/*
 * Reads RTF into a QTextDocument and writes it back, checking text, character formats and
 * paragraph alignment. Fixture files stand for what real programs write, and short strings for
 * broken input. Read returns whether the input was RTF at all, whether it was damaged and how many
 * pictures it held, while the text goes into the document passed in. The round trips compare
 * documents rather than bytes, since the same content can be written in more than one way.
 */
#include "capture/RtfDocument.h"

#include <QFile>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened is reported here and gives empty bytes, so the test fails with the
// file's name.
QByteArray Fixture(const char* name) {
    QFile f(QStringLiteral(BRIMORA_TEST_DATA "/rtf/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// The format of the first fragment holding needle.
QTextCharFormat FormatOf(const QTextDocument& doc, const QString& needle) {
    // A fragment is a run of text in one format, so the needle has to lie within a single run;
    // words that cross a change of format are not found.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(needle)) return it.fragment().charFormat();
    // Marks the test as failed but lets it go on, so a default format is returned for the
    // remaining checks.
    ADD_FAILURE() << "no fragment holds " << needle.toStdString();
    return {};
}

Qt::Alignment AlignmentOf(const QTextDocument& doc, const QString& needle) {
    // Searches whole paragraphs, so here the needle may cross formats. The mask drops the vertical
    // flags, and Qt reports a paragraph with no alignment set as left.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text().contains(needle)) return b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    ADD_FAILURE() << "no block holds " << needle.toStdString();
    return {};
}

bool IsBold(const QTextCharFormat& f) {
    // Counts each weight from DemiBold up, not just Bold itself.
    return f.fontWeight() >= QFont::DemiBold;
}

} // namespace

// The file as Windows WordPad writes it: \'hh in the document's and in a Cyrillic font's code page, \u with
// its fallback, a surrogate pair, an unknown destination, a field, a picture.
TEST(RtfReader, ReadsWordPadFile) {
    QTextDocument doc;
    const auto result = RtfDocument::Read(Fixture("wordpad.rtf"), &doc);
    ASSERT_TRUE(result.isRtf);
    EXPECT_FALSE(result.damaged);
    EXPECT_EQ(result.pictures, 1);
    const QString text = doc.toPlainText();
    EXPECT_EQ(text, QStringLiteral("Bold plain italic under gone\nRed centre\n"
                                   "Привет café € \U0001F600\ntab\tafterlink text\n[picture]\n"));
    // The equality above already excludes these two; they tell at once that a skipped destination
    // or a field's instruction has leaked into the text.
    EXPECT_FALSE(text.contains(QLatin1String("hidden")));
    EXPECT_FALSE(text.contains(QLatin1String("HYPERLINK")));
    EXPECT_TRUE(IsBold(FormatOf(doc, "Bold")));
    EXPECT_FALSE(IsBold(FormatOf(doc, "plain")));
    EXPECT_TRUE(FormatOf(doc, "italic").fontItalic());
    EXPECT_TRUE(FormatOf(doc, "under").fontUnderline());
    EXPECT_TRUE(FormatOf(doc, "gone").fontStrikeOut());
    EXPECT_EQ(FormatOf(doc, "Red").foreground().color(), QColor(255, 0, 0));
    // RTF gives sizes in half points, so 16 points are \fs32 and 11 points \fs22.
    EXPECT_EQ(FormatOf(doc, "Red").fontPointSize(), 16.0);
    EXPECT_EQ(FormatOf(doc, "plain").fontPointSize(), 11.0);
    EXPECT_EQ(FormatOf(doc, "Bold").fontFamilies().toStringList(), QStringList{"Calibri"});
    EXPECT_EQ(FormatOf(doc, "tab").fontFamilies().toStringList(), QStringList{"Courier New"});
    EXPECT_EQ(FormatOf(doc, "link").foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(AlignmentOf(doc, "Red"), Qt::AlignHCenter);
    EXPECT_EQ(AlignmentOf(doc, "café"), Qt::AlignRight);
    EXPECT_EQ(AlignmentOf(doc, "Bold"), Qt::AlignLeft);
}

// The file LibreOffice Writer 7.4 wrote ("soffice --convert-to rtf" of a document with the same kinds of
// text): styles, list and page tables, \*\shppict pictures with their \nonshppict twins, tables.
TEST(RtfReader, ReadsLibreOfficeFile) {
    QTextDocument doc;
    const auto result = RtfDocument::Read(Fixture("libreoffice.rtf"), &doc);
    ASSERT_TRUE(result.isRtf);
    EXPECT_FALSE(result.damaged);
    EXPECT_EQ(result.pictures, 1) << "the \\nonshppict twin is not shown again";
    const QString text = doc.toPlainText();
    // Checked piece by piece, not as a whole. The cells of a table row come out separated by tabs.
    for (const char* expected : {"Bold start then italic, underlined and struck words.", "Red centred large",
                                 "Ünïcödé – € “quotes” Привет 日本語", "cell one\tcell two", "cell three\tcell four",
                                 "[picture] after picture"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // This is a style's name from the style sheet, which must not be taken for text.
    EXPECT_FALSE(text.contains(QLatin1String("Default Paragraph")));
    EXPECT_TRUE(IsBold(FormatOf(doc, "Bold start")));
    EXPECT_TRUE(FormatOf(doc, "italic").fontItalic());
    EXPECT_TRUE(FormatOf(doc, "underlined").fontUnderline());
    EXPECT_TRUE(FormatOf(doc, "struck").fontStrikeOut());
    EXPECT_EQ(FormatOf(doc, "Red centred").foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(AlignmentOf(doc, "Red centred"), Qt::AlignHCenter);
    EXPECT_EQ(AlignmentOf(doc, "Right:"), Qt::AlignRight);
}

TEST(RtfReader, TextThatIsNotRtfIsLeftAlone) {
    QTextDocument doc;
    // Without the RTF opening the input is turned down, and the document is not filled with the
    // plain words either.
    EXPECT_FALSE(RtfDocument::Read("plain words", &doc).isRtf);
    EXPECT_TRUE(doc.isEmpty());
}

// Bad input of every kind ends with what could be read, never with a crash.
TEST(RtfReader, BrokenInputIsReadAsFarAsItGoes) {
    // Far more nesting than a call per group could bear on the stack. Text beyond the limit is
    // dropped, but the braces are still counted, so " end" is recognised as belonging to the outer
    // group and is kept.
    const QByteArray deep = "{\\rtf1 start" + QByteArray(200000, '{') + "deep" + QByteArray(200000, '}') + " end}";
    struct Case {
        const char* name;
        QByteArray rtf;
        QString text;
        bool damaged;
    } cases[] = {
        {"unclosed groups", "{\\rtf1 {\\b bold {\\i both", "bold both", true},
        {"too many closing braces", "{\\rtf1 a}}} b}", "a b", true},
        {"nested past the limit", deep, "start end", true},
        {"\\bin longer than the file", "{\\rtf1 a\\bin999999999 xyz}", "a", true},
        {"huge numbers", "{\\rtf1\\fs99999999999999\\cf-5 x\\u99999999?\\uc2\\u65 yzw}", "xAw", false},
        {"escape at the end", "{\\rtf1 a\\", "a", true},
        {"hex escape cut", "{\\rtf1 a\\'4", "a", true},
        {"unknown code page", "{\\rtf1\\ansicpg99999 \\'e9}", "é", false},
        {"font table without groups", "{\\rtf1{\\fonttbl\\f0 Arial;\\f1 Times;}\\f1 t}", "t", false},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        const auto result = RtfDocument::Read(c.rtf, &doc);
        EXPECT_TRUE(result.isRtf) << c.name;
        EXPECT_EQ(doc.toPlainText(), c.text) << c.name;
        // Broken structure counts as damage: open or surplus groups, too deep nesting, data or
        // escapes cut off. Odd numbers and an unknown code page do not.
        EXPECT_EQ(result.damaged, c.damaged) << c.name;
    }
}

// Documents written and read again keep their text, paragraphs and formats.
TEST(RtfWriter, RoundTripsTextAndFormats) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontFamilies({QStringLiteral("DejaVu Sans")});
    bold.setFontPointSize(14);
    // Braces and the backslash are RTF's own syntax, so they come back only if the writer escapes
    // them.
    cursor.insertText(QStringLiteral("Bold {braces} \\slash"), bold);
    QTextCharFormat colored;
    colored.setForeground(QColor(10, 200, 30));
    colored.setBackground(QColor(255, 255, 0));
    colored.setFontItalic(true);
    colored.setFontUnderline(true);
    colored.setFontStrikeOut(true);
    cursor.insertText(QStringLiteral(" Ελληνικά 日本 \U0001F600\ttab"), colored);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.insertBlock(centred);
    // U+2028 breaks the line inside the paragraph, so the document has three blocks, not four. The
    // empty format keeps the colours and italics before it from carrying over.
    cursor.insertText(QStringLiteral("centred") + QChar(0x2028) + QStringLiteral("second line"), QTextCharFormat());
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    cursor.insertBlock(right);
    cursor.insertText(QStringLiteral("right"), QTextCharFormat());

    const QByteArray rtf = RtfDocument::Write(doc);
    // Where char is signed, a byte such as 0xE9 is negative and would pass as less than 0x80
    // without the cast.
    for (char c : rtf)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "RTF is written in ASCII";
    QTextDocument back;
    const auto result = RtfDocument::Read(rtf, &back);
    EXPECT_FALSE(result.damaged);
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    EXPECT_EQ(back.blockCount(), 3);
    const QTextCharFormat b = FormatOf(back, "Bold");
    EXPECT_TRUE(IsBold(b));
    EXPECT_EQ(b.fontPointSize(), 14.0);
    EXPECT_EQ(b.fontFamilies().toStringList(), QStringList{"DejaVu Sans"});
    const QTextCharFormat c = FormatOf(back, "Ελληνικά");
    EXPECT_EQ(c.foreground().color(), QColor(10, 200, 30));
    EXPECT_EQ(c.background().color(), QColor(255, 255, 0));
    EXPECT_TRUE(c.fontItalic());
    EXPECT_TRUE(c.fontUnderline());
    EXPECT_TRUE(c.fontStrikeOut());
    // The bold of the text before it must have ended where the coloured text begins.
    EXPECT_FALSE(IsBold(c));
    EXPECT_EQ(AlignmentOf(back, "centred"), Qt::AlignHCenter);
    EXPECT_EQ(AlignmentOf(back, "right"), Qt::AlignRight);

    // Read, written and read again: the same document.
    QTextDocument again;
    RtfDocument::Read(RtfDocument::Write(back), &again);
    EXPECT_EQ(again.toPlainText(), doc.toPlainText());
    // Compared with what back gives, not with the first output, so only the second pass has to be
    // stable.
    EXPECT_EQ(RtfDocument::Write(again), RtfDocument::Write(back));
}

TEST(RtfWriter, FixturesSurviveARoundTrip) {
    for (const char* name : {"wordpad.rtf", "libreoffice.rtf"}) {
        QTextDocument doc;
        RtfDocument::Read(Fixture(name), &doc);
        QTextDocument back;
        RtfDocument::Read(RtfDocument::Write(doc), &back);
        // Only the text is compared here. The picture has become ordinary text on reading, so it
        // survives as its placeholder.
        EXPECT_EQ(back.toPlainText(), doc.toPlainText()) << name;
    }
}

/*
 * Checks the text helpers used on captured text: trimming, first line, uniform line ends, comma
 * lists and cutting to a length. Trimming and line ends are tried on a text that is kept, on one
 * that nobody else holds, and on one that shares its buffer with another, since these functions
 * may work in place when given a temporary. Several checks also hold one helper against another,
 * such as FirstLine against SplitLines.
 */
#include "capture/TextLines.h"

#include <gtest/gtest.h>

namespace {

struct ConversionCase {
    QString input;
    QString expected;
};

// A copy that shares nothing with the original, so the in-place forms may change it.
QString Unshared(const QString& text) {
    // Building from the raw characters forces a new buffer, whereas a plain copy of a QString
    // would share the old one.
    return QString(text.constData(), text.size());
}

} // namespace

TEST(TextLines, TrimBlanksAndControlsStopsAtTheFirstCharacterAboveBlank) {
    const ConversionCase cases[] = {
        {"", ""},
        {" \t\r\n a b \x01\x1f", "a b"},
        {QString(QChar(0)) + "a" + QChar(0), "a"},
        {QString::fromUtf8("\u00a0a\u00a0"), QString::fromUtf8("\u00a0a\u00a0")}, // no-break space stays
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(TrimBlanksAndControls(c.input), c.expected);
        EXPECT_EQ(TrimBlanksAndControls(Unshared(c.input)), c.expected) << "in place";
        // Shares its buffer with c.input. Moving it in permits a change in place, but the buffer
        // has a second owner and must be detached first.
        QString shared = c.input;
        // Needs its own buffer too, or a change made under c.input would change this as well and
        // the comparison would still pass.
        const QString before = Unshared(c.input);
        EXPECT_EQ(TrimBlanksAndControls(std::move(shared)), c.expected);
        EXPECT_EQ(c.input, before) << "a text shared with another is not changed under it";
    }
}

TEST(TextLines, FirstLineEndsAtTheFirstBreakOfAnyKind) {
    const ConversionCase cases[] = {
        {"", ""}, {"a", "a"}, {"a\r\nb", "a"}, {"ab\rc\nd", "ab"}, {"\nb", ""}, {"a b\n", "a b"},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(FirstLine(c.input), c.expected);
        // FirstLine must agree with the full split. For an empty list value(0) gives an empty
        // string, so the empty text needs no case of its own.
        EXPECT_EQ(FirstLine(c.input), SplitLines(c.input).value(0));
    }
}

TEST(TextLines, NormaliseToLinesEndsEveryLineWithCrLf) {
    // CR LF counts as one break, and a lone CR or LF as one each: "\r\r\n" is CR and then CR LF,
    // two empty lines, and "\n\r" is two as well. A break at the end closes the last line and does
    // not open another.
    const ConversionCase cases[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\nb", "a\r\nb\r\n"},
        {"a\r\nb\rc", "a\r\nb\r\nc\r\n"},
        {"a\n", "a\r\n"},
        {"a\n\n", "a\r\n\r\n"},
        {"\n", "\r\n"},
        {"\r\r\n", "\r\n\r\n"},
        {"\n\r", "\r\n\r\n"},
        {" a ", " a \r\n"},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        const QString lines = NormaliseToLines(c.input);
        EXPECT_EQ(lines, c.expected);
        EXPECT_EQ(NormaliseToLines(lines), lines);
        EXPECT_EQ(SplitLines(lines), SplitLines(c.input));
        // The length is worked out without the text and must match exactly: "a\nb" has 3
        // characters and gives 6.
        EXPECT_EQ(NormalisedLength(c.input), c.expected.size());
        // In place: the same result, and a text shared with another is left as it was.
        EXPECT_EQ(NormaliseToLines(Unshared(c.input)), c.expected);
        QString shared = c.input;
        const QString before = Unshared(c.input);
        EXPECT_EQ(NormaliseToLines(std::move(shared)), c.expected);
        EXPECT_EQ(c.input, before);
    }
    // A text whose lines all end in CR LF is kept as it is, not copied.
    QString ready = Unshared("one\r\ntwo\r\n");
    // The address of the characters before the call. The same address afterwards shows that the
    // buffer was passed through and not rebuilt.
    const QChar* data = ready.constData();
    EXPECT_EQ(NormaliseToLines(std::move(ready)).constData(), data);
}

TEST(TextLines, SplitCommaTextReadsQuotedAndBareItems) {
    // Blanks and line breaks separate bare items just as commas do, and quotes protect both. Two
    // commas in a row hold an empty item between them. A comma at the very end also adds an empty
    // one, but not when a blank follows: "a," gives two items, "a, " one. Inside quotes, a doubled
    // quote stands for one.
    const struct {
        QString input;
        QStringList expected;
    } cases[] = {
        {"a,\"b c\",d", {"a", "b c", "d"}},
        {"", {}},
        {" \t\r\n", {}},
        {"a b\tc\r\nd", {"a", "b", "c", "d"}},
        {" a , b ", {"a", "b"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"\"", {""}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a", ""}},
        {"a, ", {"a"}},
        {"\"a\"b", {"a", "b"}},
        {"\"x,y\" , z", {"x,y", "z"}},
        {"\"line one\r\nline two\"", {"line one\r\nline two"}},
        {"\"unterminated item", {"unterminated item"}}, // runs to the end, losing nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(SplitCommaText(c.input), c.expected);
    }
}

TEST(TextLines, CutToLengthNeverSplitsASurrogatePair) {
    // The emoji takes two UTF-16 units, at positions 1 and 2. A cut at 2 would leave half of it,
    // so it gives way entirely and "a" remains; a cut at 3 keeps it whole.
    const QString withEmoji = QString::fromUtf8("a\U0001F600b");
    EXPECT_EQ(CutToLength("abc", 2), "ab");
    EXPECT_EQ(CutToLength("abc", 5), "abc");
    EXPECT_EQ(CutToLength(withEmoji, 2), "a");
    EXPECT_EQ(CutToLength(withEmoji, 3), withEmoji.left(3));
}

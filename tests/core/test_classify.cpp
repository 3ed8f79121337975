/*
 * Pins down the rules that sort clipboard text and file extensions into kinds, and those that turn
 * HTML into plain text and a caption. Nearly all of it is tables of input and expected result, run
 * through ExpectAll or a loop, with the input as trace so that a failure names its case. Many
 * cases sit right at a limit or differ from an accepted one in a single point, so a changed rule
 * shows up in the row that describes it.
 */
#include "capture/Classify.h"
#include "capture/HtmlText.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* text; // UTF-8
    bool expected;
};

// Takes the classifier as a function pointer, so one loop serves every test of the form text to
// bool. The table is UTF-8 and is decoded here, which the cases with non-ASCII letters rely on.
void ExpectAll(bool (*test)(const QString&), std::initializer_list<TextCase> cases) {
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(test(QString::fromUtf8(c.text)), c.expected);
    }
}

struct ConversionCase {
    const char* input; // UTF-8
    const char* expected;
};

} // namespace

TEST(Classify, IsUrlWantsAnExactPrefixAtTheVeryStart) {
    // The prefix alone is enough, even with nothing or a second line after it, but it is compared
    // with case and without trimming.
    ExpectAll(IsUrl, {{"www.", true},
                      {"www.anything goes\r\nsecond line", true},
                      {"http://a", true},
                      {"https://a", true},
                      {"ftp://a", true},
                      {" http://a", false},
                      {"HTTP://a", false},
                      {"WWW.example.com", false},
                      {"ftp:/a", false},
                      {"mailto:a@b.com", false},
                      {"", false}});
}

TEST(Classify, IsEmailAddressChecksLocalPartDomainAndCharacters) {
    // The domain needs five characters and two after its first dot. "b.co" has two after the dot
    // but is four long; "x.y.z" is five long and has "y.z", three characters, after the first dot.
    ExpectAll(IsEmailAddress, {{"a@bc.de", true},  // five-character domain, two after the dot
                               {"a@b.co", false},  // four-character domain
                               {"a@bcd.e", false}, // one character after the dot
                               {"a@bcdef", false}, // no dot
                               {"a@x.y.z", true},  // only the first dot counts
                               {"@bc.de", false},  // empty local part
                               {"abc.de", false},  // no "@"
                               {"John Smith <john.smith@example.com>", true},
                               {"<john@example.com>", true},
                               {"john@example.com>", true}, // no "<": only the ">" goes
                               {"john+tag@example.com", false},
                               {"a@b@example.com", false},
                               {"john doe@example.com", false},
                               {"jöhn@example.com", false},
                               {"john@example.com\r\nsecond line", false},
                               {"", false}});
    // An empty string passes this check, so it cannot be what refuses an empty local part.
    ExpectAll(IsMailChars, {{"", true}, {"azAZ09-._", true}, {"a b", false}, {"a+b", false}, {"é", false}});
}

TEST(Classify, FileKindsCompareExtensionsExactlyExceptOffice) {
    const struct {
        bool (*test)(const QString&);
        QStringList accepted;
    } kinds[] = {
        {IsImageFile, {".jpg", ".bmp", ".gif", ".jpeg", ".png", ".ico", ".wmf", ".emf"}},
        {IsMediaFile, {".avi", ".wmv", ".wm", ".mp3", ".asx", ".mpg", ".mpeg", ".swf", ".mp4", ".wav", ".flv"}},
        {IsOfficeFile, {".doc", ".docx", ".xls", ".xlsx", ".ppt", ".pptx"}},
    };
    for (const auto& kind : kinds) {
        for (const QString& extension : kind.accepted) {
            SCOPED_TRACE(extension.toStdString());
            EXPECT_TRUE(kind.test(extension));
            EXPECT_FALSE(kind.test(extension.mid(1))); // without its dot
            // Upper case is accepted by the Office test and refused by the other two, so the
            // expected value depends on which function is being run.
            EXPECT_EQ(kind.test(extension.toUpper()), kind.test == IsOfficeFile);
        }
        // ".jp", ".docm" and ".jpg.zip" show that the whole extension has to match, not just its
        // beginning.
        for (const char* other : {"", ".", ".pdf", ".jp", ".docm", ".jpg.zip"})
            EXPECT_FALSE(kind.test(QString::fromLatin1(other))) << other;
    }
}

TEST(HtmlText, HtmlToTextDropsTagsAndDecodesFiveEntitiesOnce) {
    // Entities are decoded in one pass, so "&amp;lt;" gives "&lt;" and not "<". Only lower-case br
    // tags become line breaks; "<BR>" is dropped like any other tag. A single tab stays between
    // plain letters but disappears before a tag, and of two tabs one stays.
    const ConversionCase cases[] = {
        {"", ""},
        {"<b>word</b>", "word"},
        {"  <p> padded </p>\r\n", "padded"},
        {"x > y", "y"},                 // a stray ">" discards what came before it
        {"<b>&gt;</b> kept", "> kept"}, // a decoded ">" does not
        {"a<unterminated tag", "a"},
        {"&amp;amp;", "&amp;"},
        {"&amp;lt;", "&lt;"},
        {"&quot;q&quot; &apos;a&apos; &lt;t&gt;", "\"q\" 'a' <t>"},
        {"&nbsp;&#39;&AMP;", "&nbsp;&#39;&AMP;"},
        {"one<br>two<br/>three<br />four", "one\r\ntwo\r\nthree\r\nfour"},
        {"one<BR>two", "onetwo"},
        {"a\tb", "a\tb"},
        {"a\t<i>b</i>", "ab"},
        {"a\t\tb", "a\tb"},
        {"Grüße <b>東京</b>", "Grüße 東京"},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(HtmlToText(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
    }
}

TEST(HtmlText, HtmlCaptionTakesTheFirstTextLineAfterTheHtmlLine) {
    // Longer than the caption limit: of these 300 letters the expected caption keeps 255.
    const QString longWord(300, u'w');
    // The search starts at a line that begins with the html tag in either case, so "x<html>"
    // yields nothing. The title in the head is passed over, yet a missing body tag does no harm.
    // In "one<br>two" the break ends the first line, which leaves "one".
    const struct {
        QStringList lines;
        QString expected;
    } cases[] = {
        {{"Version:0.9", "StartHTML:0000000000", "<html><body><b>Hello</b> world</body></html>"}, "Hello world"},
        {{"<HTML>", "<head><title>Title</title></head>", "<body>", "<p>First</p>", "<p>Second</p>", "</body></html>"},
         "First"},
        {{"<html>", "<p>no body tag</p>", "</html>"}, "no body tag"},
        {{"<html><body>one<br>two</body></html>"}, "one"},
        {{"<html><body>" + longWord + "</body></html>"}, longWord.left(255)},
        {{"Version:0.9", "x<html><body>after other text</body></html>"}, ""},
        {{"<html><body><img src=\"a.png\"></body></html>"}, ""},
        {{"Version:0.9", "<body>no html line</body>"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.join(u'|').toStdString());
        // Where no line qualifies, or the list has no lines, the caption is empty.
        EXPECT_EQ(HtmlCaption(c.lines), c.expected);
    }
}

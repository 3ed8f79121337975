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

// The plain text that goes with HTML reads as the text browsers give beside the HTML they copy.
TEST(HtmlText, HtmlToTextReadsAsBrowsersGiveIt) {
    const ConversionCase cases[] = {
        {"", ""},
        {"<b>word</b>", "word"},
        {"  <p> padded </p>\r\n", "padded"},
        // Source line breaks and runs of blanks are one blank.
        {"<p>a long line\r\n   that wraps\tin the source</p>", "a long line that wraps in the source"},
        {"x > y", "x > y"},
        {"a<unterminated tag", "a"},
        {"a < b", "a < b"},
        {"&amp;amp; &amp;lt;", "&amp; &lt;"},
        {"&quot;q&quot; &apos;a&apos; &lt;t&gt; &#39;&#x41;&eacute;&hellip; &unknown; &",
         "\"q\" 'a' <t> 'A\u00e9\u2026 &unknown; &"},
        {"a&nbsp;b&nbsp;", "a b"},
        {"one<br>two<BR/>three<br />four", "one\ntwo\nthree\nfour"},
        // Blocks on lines of their own; one blank line around paragraphs and headings, never more.
        {"<h1>Heading here</h1><p>Some <b>bold</b> paragraph</p>", "Heading here\n\nSome bold paragraph"},
        {"<div>one</div><div>two</div>", "one\ntwo"},
        {"<p>a</p>\n\n<p></p><p></p>\n<p>b</p>", "a\n\nb"},
        {"<ul><li>first</li>\n<li>second</li></ul>after", "first\nsecond\nafter"},
        // Cells separated by tabs, rows on lines of their own.
        {"<table><tr><th>Name</th><th>Qty</th></tr>\n<tr><td>Apple</td> <td><p>3</p></td></tr></table>",
         "Name\tQty\nApple\t3"},
        {"<table><tr><td>a</td><td><table><tr><td>x</td><td>y</td></tr></table></td><td>c</td></tr></table>",
         "a\tx\ty\tc"},
        // A picture reads as its alt text, or as nothing.
        {"<p>Logo: <img src=\"l.png\" alt=\"Fish &amp; chips\"> <img src=\"x.png\"></p>", "Logo: Fish & chips"},
        // No blanks at the ends of lines.
        {"<p>trailing   </p><p>  leading</p>", "trailing\n\nleading"},
        {"<pre>\n  indented\n\n    code  \n</pre><p>x</p>", "  indented\n\n    code\n\nx"},
        {"<head><title>T</title><style>p{}</style></head><script>var a = '<p>';</script><!-- <p>c</p> -->"
         "<body>Body</body>",
         "Body"},
        {"Grüße <b>東京</b>", "Grüße 東京"},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(HtmlToText(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(HtmlToText(QStringLiteral("a <img alt=\"pic\"> b"), HtmlPictures::LeftOut), QStringLiteral("a b"));
}

TEST(HtmlText, HtmlCaptionTakesTheFirstTextLineAfterTheHtmlLine) {
    const QString longWord(300, u'w');
    const struct {
        QStringList lines;
        QString expected;
    } cases[] = {
        {{"Version:0.9", "StartHTML:0000000000", "<html><body><b>Hello</b> world</body></html>"}, "Hello world"},
        {{"<HTML>", "<head><title>Title</title></head>", "<body>", "<p>First</p>", "<p>Second</p>", "</body></html>"},
         "First"},
        {{"<html>", "<p>no body tag</p>", "</html>"}, "no body tag"},
        {{"<html><body>one<br>two</body></html>"}, "one"},
        // Words of separate blocks are not run together; a source line break does not cut the caption.
        {{"<html><body><h1>Heading here</h1><p>Some bold paragraph</p></body></html>"}, "Heading here"},
        {{"<html><body><div>Cell</div><div>Next</div></body></html>"}, "Cell"},
        {{"<html>", "<body>", "<p>A paragraph that the office suite", "wrote on two lines</p>", "</body></html>"},
         "A paragraph that the office suite wrote on two lines"},
        {{"<html><body><table><tr><td>a</td><td>b</td></tr></table></body></html>"}, "a\tb"},
        {{"<html><body><img src=\"a.png\" alt=\"only a picture\"></body></html>"}, ""},
        {{"<html><body>" + longWord + "</body></html>"}, longWord.left(255)},
        {{"Version:0.9", "x<html><body>after other text</body></html>"}, ""},
        {{"<html><body><img src=\"a.png\"></body></html>"}, ""},
        {{"Version:0.9", "<body>no html line</body>"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.join(u'|').toStdString());
        EXPECT_EQ(HtmlCaption(c.lines), c.expected);
    }
}

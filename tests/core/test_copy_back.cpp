/*
 * Pins down what a stored item turns into when it is used again: clipboard bytes, copied text, a
 * Save As name or link file, plain text from RTF, and a path to hand on. Most tests are tables of
 * inputs and exact results, run through functions that work from their arguments; TextToCopy also
 * looks at whether a folder exists. The StoredCopyTest cases build a working folder on disk, and
 * their later steps depend on what the earlier ones left there.
 */
#include "TempWorkingFolder.h"
#include "browse/CopyBack.h"
#include "browse/HtmlClipboardText.h"
#include "browse/SaveAsNames.h"
#include "browse/StoredCopy.h"
#include "capture/RtfDocument.h"
#include "repository/ItemRecord.h"
#include "repository/ZipArchive.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// ---- HTML clipboard text ----

TEST(HtmlClipboardTextTest, EightByteHtmlGives107BytesWithOffsets97And107) {
    // The header lines take 13 + 20 + 18 + 24 + 22 = 97 bytes, then come 8 of HTML and a closing
    // CR LF, 107 in all. The end offsets include that CR LF. The offsets are padded to eight
    // digits, so the header's length does not depend on their values.
    const QByteArray data = HtmlClipboardText(QStringLiteral("<b>x</b>"));
    EXPECT_EQ(data.size(), 107);
    EXPECT_EQ(data, QByteArray("Version:0.9\r\nStartHTML:00000097\r\nEndHTML:00000107\r\nStartFragment:00000097\r\n"
                               "EndFragment:00000107\r\n<b>x</b>\r\n"));
    EXPECT_EQ(data.indexOf("<b>"), 97);
}

TEST(HtmlClipboardTextTest, OffsetsCountUtf8BytesAndEmptyHtmlKeepsTheHeader) {
    const QString html = QStringLiteral("<p>Grüße €</p>"); // 14 characters, 18 bytes
    const QByteArray data = HtmlClipboardText(html);
    // Counting characters instead of bytes would give 113 and cut the fragment short for the
    // reader.
    EXPECT_EQ(data.size(), 97 + 18 + 2);
    EXPECT_TRUE(data.contains("EndHTML:00000117\r\n"));
    EXPECT_EQ(QString::fromUtf8(data.mid(97, 18)), html);
    // With no HTML the closing CR LF still follows the header: 97 + 2 = 99.
    const QByteArray empty = HtmlClipboardText(QString());
    EXPECT_EQ(empty.size(), 99);
    EXPECT_TRUE(empty.contains("EndFragment:00000099\r\n"));
}

// ---- How each kind is copied ----

TEST(CopyBackTest, WayByKind) {
    // A File item captioned Report.PNG goes the same way as an Image item, the capitals in its
    // extension notwithstanding. The two rows of kind 9, one with an extension and one without, go
    // as files.
    const struct {
        qint32 kind;
        const char* caption;
        CopyWay way;
    } cases[] = {
        {ContentKind::Text, "hello", CopyWay::Text},
        {ContentKind::UrlOrEmail, "https://example.org", CopyWay::Text},
        {ContentKind::Folder, "Photos", CopyWay::FileOrFolder},
        {ContentKind::Html, "Title", CopyWay::Html},
        {ContentKind::RichText, "Letter", CopyWay::RichText},
        {ContentKind::Image, "image3.jpg", CopyWay::ImageOrFile},
        {ContentKind::File, "Report.PNG", CopyWay::ImageOrFile},
        {9, "notes.txt", CopyWay::FileOrFolder},
        {9, "archive", CopyWay::FileOrFolder},
    };
    // The caption is printed on failure to tell which row it was; the other rows still run.
    for (const auto& c : cases)
        EXPECT_EQ(CopyWayFor(c.kind, QString::fromUtf8(c.caption)), c.way) << c.caption;
}

// The form of the content decides here. In the line form, where the text ends with CR LF, the last
// break is dropped and the inner ones become LF, and a URL or e-mail caption replaces the content.
// Any other content goes back untouched.
TEST(CopyBackTest, TextToCopy) {
    // A stored one-line text (ended by CR LF) goes back as the line itself.
    EXPECT_EQ(TextToCopy(QStringLiteral("hello"), QStringLiteral("hello\r\n")), QStringLiteral("hello"));
    // Only the final CR LF goes; the blank line in the middle stays as two LF.
    EXPECT_EQ(TextToCopy(QStringLiteral("a"), QStringLiteral("a\r\n\r\nb\r\n")), QStringLiteral("a\n\nb"));
    // A URL or e-mail item goes back as its caption, whatever its content.
    EXPECT_EQ(TextToCopy(QStringLiteral("HTTPS://Example.org/x"), QStringLiteral("other\r\n")),
              QStringLiteral("HTTPS://Example.org/x"));
    EXPECT_EQ(TextToCopy(QStringLiteral("Ann <ann@example.org>"), QStringLiteral("x\r\n")),
              QStringLiteral("Ann <ann@example.org>"));
    // A text naming an existing folder goes back as that name, without the listing.
    const QString folder = QDir::tempPath();
    // The temporary folder is used because it exists on the machine running the test, which the
    // folder rule needs.
    EXPECT_EQ(TextToCopy(folder, folder + QStringLiteral("\r\n")), folder);
    EXPECT_EQ(TextToCopy(QStringLiteral("tmp"), QStringLiteral("tmp\r\nmore\r\n")), QStringLiteral("tmp\nmore"));
    // A text goes back as it was copied: its blank lines, indentation and last line breaks included.
    const struct {
        const char* caption;
        const char* content;
    } asCopied[] = {
        {"indented();", "    indented();\n    next();"},
        {"first", "\nfirst\n\nlast\n\n"},
        {"https://example.org/", " https://example.org/\n"},
        {"ann@example.org", "ann@example.org\t"},
        {"a", "a\r\nb"}, // CR LF ends but no last break: not the earlier line form
    };
    // The caption must not win in these rows, even where it is a URL or an e-mail address, because
    // none of the contents ends with CR LF.
    for (const auto& c : asCopied)
        EXPECT_EQ(TextToCopy(QString::fromUtf8(c.caption), QString::fromUtf8(c.content)), QString::fromUtf8(c.content))
            << c.content;
}

// With quickLists the program in front decides and graphicsStore has no say: libreoffice with 2
// still gets the image, and a file manager gets the file. The window class counts as well, so
// python3 with a Nautilus class is taken for a file manager. Without quickLists only graphicsStore
// counts: 1 is the image, 2 the file, and other values such as 0 or 7 ask, whatever is in front.
TEST(CopyBackTest, PictureChoice) {
    const struct {
        bool quickLists;
        const char* exe;
        const char* windowClass;
        qint64 graphicsStore;
        PictureCopy expected;
    } cases[] = {
        {true, "gimp", "", 0, PictureCopy::Image},
        {true, "", "", 1, PictureCopy::File}, // nothing known in front
        {true, "nautilus", "", 1, PictureCopy::File},
        {true, "Thunar", "", 0, PictureCopy::File},
        {true, "pcmanfm-qt", "", 0, PictureCopy::File},
        {true, "python3", "org.gnome.Nautilus", 0, PictureCopy::File},
        {true, "spacefm", "SpaceFM File Manager", 0, PictureCopy::File},
        {true, "libreoffice", "libreoffice-writer", 2, PictureCopy::Image},
        {false, "gimp", "", 1, PictureCopy::Image},
        {false, "gimp", "", 2, PictureCopy::File},
        {false, "nautilus", "", 0, PictureCopy::Ask},
        {false, "", "", 7, PictureCopy::Ask},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            PictureCopyFor(c.quickLists, QString::fromUtf8(c.exe), QString::fromUtf8(c.windowClass), c.graphicsStore),
            c.expected)
            << c.exe << " " << c.windowClass << " " << c.graphicsStore;
}

// ---- Save As ----

TEST(SaveAsTest, Suggestions) {
    const struct {
        qint32 kind;
        const char* caption;
        const char* name;
        // Taken after the last dot, so report.final.pdf gives pdf, and cut to five characters, so
        // longextension gives longe while the file name stays whole. A name without a dot gives
        // none.
        const char* extension;
        bool link;
        // Empty unless the item is saved as a link. An e-mail item links to mailto: followed by
        // its whole caption, although the name holds only the bare address.
        const char* target;
    } cases[] = {
        {ContentKind::Text, "hello", "Clipboard.txt", "txt", false, ""},
        {ContentKind::Html, "Page", "Clipboard.html", "html", false, ""},
        {ContentKind::RichText, "Letter", "RichText.rtf", "rtf", false, ""},
        // A URL: after the first dot up to the next slash; empty when no slash follows.
        {ContentKind::UrlOrEmail, "https://www.example.org/docs/a.html", "example.org", "", true,
         "https://www.example.org/docs/a.html"},
        {ContentKind::UrlOrEmail, "www.example.org", "", "", true, "www.example.org"},
        // No dot at all: the host name.
        {ContentKind::UrlOrEmail, "http://intranet/wiki", "intranet", "", true, "http://intranet/wiki"},
        // E-mail: the bare address, linking to the whole caption.
        {ContentKind::UrlOrEmail, "Ann Lee <ann@example.org>", "ann@example.org", "", true,
         "mailto:Ann Lee <ann@example.org>"},
        {ContentKind::UrlOrEmail, "bob@example.org", "bob@example.org", "", true, "mailto:bob@example.org"},
        {ContentKind::File, "report.final.pdf", "report.final.pdf", "pdf", false, ""},
        {ContentKind::Image, "image4.jpg", "image4.jpg", "jpg", false, ""},
        {9, "data.longextension", "data.longextension", "longe", false, ""},
        {9, "Makefile", "Makefile", "", false, ""},
    };
    for (const auto& c : cases) {
        const SaveAsSuggestion s = SuggestSaveAs(c.kind, QString::fromUtf8(c.caption));
        EXPECT_EQ(s.fileName, QString::fromUtf8(c.name)) << c.caption;
        EXPECT_EQ(s.defaultExtension, QString::fromUtf8(c.extension)) << c.caption;
        EXPECT_EQ(s.linkFile, c.link) << c.caption;
        EXPECT_EQ(s.linkTarget, QString::fromUtf8(c.target)) << c.caption;
        // The suggestion has to be a single name; a slash would turn it into a path with folders.
        EXPECT_FALSE(s.fileName.contains('/')) << c.caption;
    }
}

// The .desktop ending is added once and not doubled. A link file has five lines, each ended by one
// line feed, so a count of 5 shows that the break inside the value was not written out; kept, it
// would make 6. The blank in the URL stays as it is.
TEST(SaveAsTest, LinkFile) {
    EXPECT_EQ(LinkFileName(QStringLiteral("/tmp/a")), QStringLiteral("/tmp/a.desktop"));
    EXPECT_EQ(LinkFileName(QStringLiteral("/tmp/a.desktop")), QStringLiteral("/tmp/a.desktop"));
    EXPECT_EQ(DesktopLinkFile(QStringLiteral("example.org"), QStringLiteral("https://example.org/a b")),
              QByteArray("[Desktop Entry]\nVersion=1.0\nType=Link\nName=example.org\nURL=https://example.org/a b\n"));
    // A line break in a value cannot start a new key.
    EXPECT_EQ(DesktopLinkFile(QStringLiteral("x"), QStringLiteral("a\nExec=evil")).count('\n'), 5);
}

TEST(SaveAsTest, HtmlDocumentAndBody) {
    // The offsets in this header do not fit its text: its lines take 13 + 22 + 20 + 32 = 87 bytes,
    // so the document starts at 87 and not at 105. HtmlDocumentOf must still return it from its
    // html tag on.
    const QString block = QStringLiteral("Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000200\r\n"
                                         "SourceURL:https://example.org/\r\n<html>\r\n<BODY class=\"x\">\r\n"
                                         "<!--StartFragment--><b>Bold</b> &amp; more<!--EndFragment-->\r\n</body>\r\n"
                                         "</html>\r\n");
    const QString document = HtmlDocumentOf(block);
    EXPECT_TRUE(document.startsWith(QStringLiteral("<html>")));
    EXPECT_FALSE(document.contains(QStringLiteral("SourceURL")));
    // The body tag is found in capitals and with an attribute. The fragment marks and the line
    // breaks around them go, while entities such as &amp; are left encoded.
    EXPECT_EQ(HtmlBodyInner(document), QStringLiteral("<b>Bold</b> &amp; more"));
    // Without a body tag the whole text counts as the body, trimmed at both ends.
    EXPECT_EQ(HtmlBodyInner(QStringLiteral(" <i>no body</i> ")), QStringLiteral("<i>no body</i>"));
    EXPECT_EQ(HtmlDocumentOf(QStringLiteral("plain")), QStringLiteral("plain"));
}

// ---- RTF plain text ----

TEST(RtfPlainTextTest, Cases) {
    const struct {
        const char* rtf;
        const char* text;
    } cases[] = {
        {R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;}\f0 Hello \b World\b0\par})",
         "Hello World"},
        {R"({\rtf1 one\par two\line three\tab four\par})", "one\ntwo\nthree\tfour"},
        {R"({\rtf1\ansi\ansicpg1252 caf\'e9 \{x\} back\\slash})", "café {x} back\\slash"},
        {R"({\rtf1\uc1 \u8364?uro \u-3913?})", "€uro \xEF\x82\xB7"},
        {R"({\rtf1{\*\generator Writer;}{\info{\title T}}Body{\pict\pngblip 89504e47}!})", "Body!"},
        {R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", "При"},
        {"{\\rtf1 unterminated \\", "unterminated "},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RtfDocument::PlainText(QByteArray(c.rtf)), QString::fromUtf8(c.text)) << c.rtf;
}

TEST(RtfPlainTextTest, DeepNestingAndGarbageDoNotCrash) {
    // A parser that called itself for each brace would need 100000 nested calls here and could run
    // out of stack. The text returned is not compared.
    const QByteArray deep = QByteArray(100000, '{') + "x" + QByteArray(100000, '}');
    EXPECT_NO_FATAL_FAILURE(RtfDocument::PlainText(deep));
    QByteArray garbage;
    // 7919 is odd, so any 256 turns in a row give every byte value once, and the garbage is the
    // same in each run.
    for (int i = 0; i < 5000; ++i)
        garbage += char((i * 7919) % 256);
    EXPECT_NO_FATAL_FAILURE(RtfDocument::PlainText(garbage));
    // A hex escape that ends before its two digits.
    EXPECT_NO_FATAL_FAILURE(RtfDocument::PlainText("\\'"));
    // A number far beyond the range of an int.
    EXPECT_NO_FATAL_FAILURE(RtfDocument::PlainText("\\u99999999999999999999"));
}

// ---- The stored copy handed to other programs ----

TEST(StoredCopyTest, PlainModeNamesTheStoredCopyAndReportsAMissingOne) {
    TempWorkingFolder temp;
    const Folders& f = temp.folders;
    TempWorkingFolder::WriteBytes(f.WorkingFolder + "notes.txt", "stored");
    const QString target = f.SettingsFolder + "unziptoclip/";
    // The two flags after the folders say whether copies are kept zipped and whether a folder is
    // wanted. Unzipped, the result is the path in the working folder itself, and nothing is put
    // into target.
    StoredCopyResult r = MaterialiseStoredCopy(f, false, false, "notes.txt", target, true);
    EXPECT_EQ(r.path, f.WorkingFolder + "notes.txt");
    r = MaterialiseStoredCopy(f, false, false, "gone.txt", target, true);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains("gone.txt")) << r.error.toStdString();
    // A file is not a folder and the other way round; captions never leave the working folder.
    EXPECT_FALSE(MaterialiseStoredCopy(f, false, true, "notes.txt", target, true).ok());
    EXPECT_FALSE(MaterialiseStoredCopy(f, false, false, "../notes.txt", target, true).ok());
    // The parent folder does exist, so a check for existence alone would let this through.
    EXPECT_FALSE(MaterialiseStoredCopy(f, false, true, "..", target, true).ok());
}

// The three calls build on one another: a.txt is extracted, Tree then replaces it, and the damaged
// archive must leave Tree standing.
TEST(StoredCopyTest, ZippedModeExtractsIntoTheTargetAndADamagedArchiveChangesNothing) {
    TempWorkingFolder temp;
    const Folders& f = temp.folders;
    const QString target = f.SettingsFolder + "unziptoclip/";
    QDir().mkpath(target);
    // A file item and a folder item kept zipped.
    TempWorkingFolder::WriteBytes(f.TempFolder + "src/a.txt", "file content");
    QString error;
    // The archive's name is the caption with -File.zip added, or -Folder.zip for a folder;
    // MaterialiseStoredCopy is given only the caption and finds the archive by that rule.
    ASSERT_TRUE(ZipArchive::ZipFile(f.TempFolder + "src/a.txt", f.WorkingFolder + "a.txt-File.zip", "a.txt", &error))
        << error.toStdString();
    TempWorkingFolder::WriteBytes(f.TempFolder + "tree/sub/b.txt", "in folder");
    // Only the folder's contents are packed, so the entry is sub/b.txt, and the Tree in the
    // extracted path comes from the caption.
    ASSERT_TRUE(ZipArchive::ZipFolderContents(f.TempFolder + "tree", f.WorkingFolder + "Tree-Folder.zip", &error))
        << error.toStdString();

    StoredCopyResult r = MaterialiseStoredCopy(f, true, false, "a.txt", target, true);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.path, target + "a.txt");
    EXPECT_EQ(TempWorkingFolder::ReadBytes(r.path), "file content");

    r = MaterialiseStoredCopy(f, true, true, "Tree", target, true);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(TempWorkingFolder::ReadBytes(target + "Tree/sub/b.txt"), "in folder");
    EXPECT_FALSE(QFileInfo::exists(target + "a.txt")); // one copy at a time

    // A damaged archive: a clear error, the archive and the last good copy untouched.
    TempWorkingFolder::WriteBytes(f.WorkingFolder + "bad.txt-File.zip", "PK\x03\x04 not really a zip");
    // The file begins with the four bytes of a zip entry, so a look at its start alone would not
    // show the damage.
    r = MaterialiseStoredCopy(f, true, false, "bad.txt", target, true);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains("bad.txt")) << r.error.toStdString();
    EXPECT_EQ(TempWorkingFolder::ReadBytes(f.WorkingFolder + "bad.txt-File.zip"), "PK\x03\x04 not really a zip");
    // The target may therefore be emptied only once the new archive has proved readable.
    EXPECT_EQ(TempWorkingFolder::ReadBytes(target + "Tree/sub/b.txt"), "in folder");
    // A failed extraction leaves no partial folder beside the target either.
    EXPECT_FALSE(QFileInfo::exists(f.SettingsFolder + "unziptoclip.part"));
    // The stored archives were only read.
    EXPECT_TRUE(QFileInfo::exists(f.WorkingFolder + "a.txt-File.zip"));
}

} // namespace

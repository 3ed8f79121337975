/*
 * Runs the preview code on real files below a temporary folder and checks which viewers it calls,
 * in what order and with what text. The fixture builds a request, BuildPreview works through it
 * and reports to a RecordingSink, and the test compares the recorded strings with a list. Other
 * tests call the choosing functions, the quick text preview and the page builders directly,
 * without a sink where these return their result. Most tests are tables of cases, so a new rule
 * usually means a new row.
 */
#include "TempWorkingFolder.h"
#include "capture/HtmlClipboardBlock.h"
#include "i18n/Translator.h"
#include "preview/PreviewBuilder.h"
#include "preview/PreviewPages.h"
#include "repository/ItemRecord.h"
#include "repository/ZipArchive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Records what a rebuild asks of the viewers, one line per call.
class RecordingSink : public PreviewSink {
public:
    // Tests compare these strings literally, so a word changed in one of the methods below has to
    // be changed in the expected lists too.
    QStringList calls;
    QString text; // the text viewer's text after the calls
    // One entry per appendLines call, which shows whether a listing came in pieces.
    QList<int> batchSizes;
    QImage image;
    QString officeText;
    // Starts as false, so a run that does not reach finished() reads as not allowed.
    bool finishedAllowed = false;
    // Called at the end of appendLines, once the batch is recorded; a test uses it to raise its
    // stop flag in the middle of a listing. Left empty, it is skipped.
    std::function<void()> onAppend;

    void alert(const QString& t) override { calls << "alert " + t; }
    void closeAlert() override { calls << "closeAlert"; }
    void showText(const QString& t, bool) override {
        calls << "text";
        text = t;
    }
    void appendLines(const QStringList& lines) override {
        calls << "lines";
        batchSizes << int(lines.size());
        // The line break goes in front of each batch, as the heading is already there: "H"
        // followed by the batches {a, b} and {c} gives "H\na\nb\nc".
        text += "\n" + lines.join('\n');
        if (onAppend) onAppend();
    }
    void showRichText(const QByteArray& rtf) override {
        calls << "rich";
        // Shares `text` with the plain viewer; the "rich" or "text" entry in `calls` tells which
        // of the two was used.
        text = QString::fromUtf8(rtf);
    }
    void showImage(const QImage& i) override {
        calls << "image";
        image = i;
    }
    void showOfficeText(const QString& t) override {
        calls << "office";
        officeText = t;
    }
    void showOfficeHtml(const QString&) override { calls << "officeHtml"; }
    void showLocalPage(const QUrl& url, const QList<QUrl>& files) override {
        // Keeps file names without their folders, so the expected strings need no temporary path:
        // "page playable.html showing Tune.mp3".
        QString call = "page " + url.fileName();
        for (const QUrl& file : files)
            call += " showing " + file.fileName();
        calls << call;
    }
    void showSite(const QUrl& url) override { calls << "site " + url.toString(); }
    void showEmail(const QString& address, const QString&) override { calls << "email " + address; }
    void finished(bool allowed) override {
        calls << "finished";
        finishedAllowed = allowed;
    }
    // The viewer calls without the alerts.
    QStringList viewerCalls() const {
        // Keeps the order and leaves "finished" in, which is why the expected lists end with it.
        QStringList out;
        for (const QString& c : calls)
            if (!c.startsWith("alert") && c != "closeAlert") out << c;
        return out;
    }
};

// GoogleTest makes a new fixture object for each test, so files written by one test are not part
// of another's `temp`. The helpers are const because they change the disk and not the fixture.
struct PreviewFixture : ::testing::Test {
    TempWorkingFolder temp;
    // Bound to a member of `temp`, which is therefore declared first: members are initialised in
    // the order of their declaration.
    const Folders& f = temp.folders;

    // Leaves zipFolder at PreviewRequest's own default; tests of the zipped mode set it
    // afterwards.
    PreviewRequest request(const QString& caption, qint32 type, const QString& content = {}) const {
        PreviewRequest r;
        r.workingFolder = f.WorkingFolder;
        r.tempFolder = f.TempFolder;
        r.settingsFolder = f.SettingsFolder;
        r.caption = caption;
        r.contentType = type;
        r.content = content;
        return r;
    }
    // Returns the sink by value once BuildPreview has returned, with all its calls recorded. The
    // default `cancelled` lets the build run to its end.
    RecordingSink run(
        const PreviewRequest& r, std::function<bool()> cancelled = [] { return false; }) const {
        RecordingSink sink;
        BuildPreview(r, sink, cancelled);
        return sink;
    }
    // Tests pass paths in subfolders they have not made and rely on WriteBytes to create them.
    // Returning the path lets a caller write a file and use it in one step.
    QString write(const QString& path, const QByteArray& bytes) const {
        TempWorkingFolder::WriteBytes(path, bytes);
        return path;
    }
    static QByteArray Png() {
        // The sides differ, so a size check would also notice width and height being swapped.
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
};

} // namespace

// The order of the tests that choose the preview.
TEST_F(PreviewFixture, ChoosesThePreviewInOrder) {
    QDir().mkpath(f.WorkingFolder + "Photos");
    write(f.WorkingFolder + "notes.txt", "x");
    write(f.WorkingFolder + "www.example.com", "a file named like a site");
    // The folder that the caption "../data/sub" below points to, so that the expected Text comes
    // from the ".." in the caption and not from a missing path.
    QDir().mkpath(f.WorkingFolder + "sub");
    struct Case {
        QString caption;
        qint32 type;
        PreviewChoice expected;
    } cases[] = {
        {"Photos", ContentKind::Folder, PreviewChoice::FolderListing},
        {"Photos", ContentKind::Text, PreviewChoice::FolderListing}, // the file tests come before the kind
        {"notes.txt", ContentKind::File, PreviewChoice::FilePreview},
        {"www.example.com", ContentKind::UrlOrEmail, PreviewChoice::FilePreview},
        {"missing.txt", ContentKind::File, PreviewChoice::Nothing}, // a file item whose copy is gone
        {"HTTP://Example.com/Page", ContentKind::UrlOrEmail, PreviewChoice::WebSite},
        {"https://example.com", ContentKind::Text, PreviewChoice::WebSite},
        {"someone@example.com", ContentKind::UrlOrEmail, PreviewChoice::Email},
        {"Someone <someone@example.com>", ContentKind::Text, PreviewChoice::Email},
        {"some words", ContentKind::Text, PreviewChoice::Text},
        {"some words", ContentKind::RichText, PreviewChoice::Text},
        {"a page", ContentKind::Html, PreviewChoice::HtmlPage},
        {"image9.jpg", ContentKind::Image, PreviewChoice::Nothing},
        {"", ContentKind::Text, PreviewChoice::Text},            // the working folder itself is no item
        {"..", ContentKind::Text, PreviewChoice::Text},          // nor is its parent
        {"../data/sub", ContentKind::Text, PreviewChoice::Text}, // nor a path that leaves it
        {".", ContentKind::Html, PreviewChoice::HtmlPage},
    };
    // The path is plain concatenation, so an empty caption gives the working folder itself and
    // ".." its parent. Both exist on disk and would be listed as folders if existence alone
    // decided.
    for (const Case& c : cases)
        EXPECT_EQ(ChoosePreview(f.WorkingFolder + c.caption, c.caption, c.type), c.expected)
            << c.caption.toStdString() << " kind " << c.type;
}

// Web pages, media, pictures and office files are known by the caption's extension in either case,
// whatever they hold: "x" saved as photo.png is still an Image, and whether it can be decoded
// shows in the rebuild. The remaining names are judged by their bytes, as a zip, as text or as
// neither.
TEST_F(PreviewFixture, ChoosesTheFilePreviewByExtensionAndContent) {
    // A real archive read back as bytes, so that the same content can be stored under two names.
    QByteArray zip;
    {
        const QString folder = f.AppFolder + "zipsrc/";
        write(folder + "a.txt", "a");
        ASSERT_TRUE(ZipArchive::ZipFolderContents(folder, f.AppFolder + "made.zip", nullptr));
        QFile file(f.AppFolder + "made.zip");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        zip = file.readAll();
    }
    // The bytes of program.bin are given with their length, as a plain literal would end at the
    // zero byte. In late.bin the control byte has index 1000, the first one past the part looked
    // at. The \xff\xfe at the end of "notes" shows that bytes outside ASCII do not make a file
    // binary.
    struct Case {
        QString name;
        QByteArray content;
        // Whether the web viewer shows the file in addition to the text viewer; in the next test
        // page.html therefore gives "page page.html" and then "text".
        bool web;
        FilePreviewKind kind;
    } cases[] = {
        {"page.html", "<p>hi</p>", true, FilePreviewKind::TextFile},
        {"Page.HTM", "<p>hi</p>", true, FilePreviewKind::TextFile},
        {"data.xml", "<a/>", true, FilePreviewKind::TextFile},
        {"song.mp3", "ID3", false, FilePreviewKind::Media},
        {"clip.MP4", "x", false, FilePreviewKind::Media}, // the caption's extension in lower case
        {"movie.swf", "x", false, FilePreviewKind::Media},
        {"photo.png", "x", false, FilePreviewKind::Image},
        {"report.DOCX", "x", false, FilePreviewKind::Office},
        {"letter.odt", "x", false, FilePreviewKind::Office},
        {"archive.zip", zip, false, FilePreviewKind::ZipListing},
        {"archive.jar", zip, false, FilePreviewKind::ZipListing}, // any zip, whatever its name
        {"notes", "plain words\r\n\tand tabs \xff\xfe", false, FilePreviewKind::TextFile},
        {"empty.txt", "", false, FilePreviewKind::TextFile},
        {"program.bin", QByteArray("MZ\x00\x01", 4), false, FilePreviewKind::CannotPreview},
        {"late.bin", QByteArray(1000, 'a') + '\x01', false, FilePreviewKind::TextFile}, // only 1,000 bytes count
    };
    for (const Case& c : cases) {
        const QString path = write(f.WorkingFolder + c.name, c.content);
        const FilePreviewChoiceResult r = ChooseFilePreview(path, c.name);
        EXPECT_EQ(r.webViewToo, c.web) << c.name.toStdString();
        EXPECT_EQ(r.kind, c.kind) << c.name.toStdString();
    }
    // A missing path and a folder have no bytes to judge and are not text, whereas the empty file
    // above is.
    EXPECT_FALSE(IsTextFile(f.WorkingFolder + "nothing-here"));
    EXPECT_FALSE(IsTextFile(f.WorkingFolder));
}

// What each kind of item asks of the viewers.
TEST_F(PreviewFixture, RebuildShowsEachKindInItsViewer) {
    // A text file is shown with plain "\n" and without its last line break: "first\r\nsecond\r\n"
    // becomes "first\nsecond". The content of a Text item, "words\r\nmore" below, keeps its
    // "\r\n".
    write(f.WorkingFolder + "notes.txt", "first\r\nsecond\r\n");
    write(f.WorkingFolder + "page.html", "<p>hi</p>");
    write(f.WorkingFolder + "photo.png", Png());
    write(f.WorkingFolder + "broken.png", "not a picture");
    // Has the signature of a zip entry but no directory at the end, so there is nothing to list
    // and the item gets the same message as the broken picture.
    write(f.WorkingFolder + "damaged.zip", QByteArray("PK\x03\x04 and nothing else"));
    write(f.WorkingFolder + "Tune.mp3", "ID3");
    struct Case {
        QString caption;
        qint32 type;
        QString content;
        QStringList viewerCalls;
        QString text; // the text viewer's text at the end, when checked
    } cases[] = {
        {"notes.txt", ContentKind::File, "", {"text", "finished"}, "File Content:\nfirst\nsecond"},
        {"page.html", ContentKind::File, "", {"page page.html", "text", "finished"}, "File Content:\n<p>hi</p>"},
        {"photo.png", ContentKind::Image, "", {"image", "finished"}, ""},
        {"broken.png", ContentKind::Image, "", {"text", "finished"}, "Cannot preview this file"},
        {"damaged.zip", ContentKind::File, "", {"text", "finished"}, "Cannot preview this file"},
        {"Tune.mp3", 9, "", {"page playable.html showing Tune.mp3", "finished"}, ""},
        {"www.example.com",
         ContentKind::UrlOrEmail,
         "www.example.com",
         {"site http://www.example.com", "finished"},
         ""},
        {"me@example.com", ContentKind::UrlOrEmail, "me@example.com", {"email me@example.com", "finished"}, ""},
        {"words", ContentKind::Text, "words\r\nmore", {"text", "finished"}, "words\r\nmore"},
        {"{\\rtf1 x}", ContentKind::RichText, "{\\rtf1 x}", {"rich", "finished"}, "{\\rtf1 x}"},
        {"not rtf", ContentKind::RichText, "not rtf", {"text", "finished"}, "not rtf"},
        {"missing.doc", ContentKind::File, "", {"finished"}, ""},
    };
    for (const Case& c : cases) {
        const RecordingSink sink = run(request(c.caption, c.type, c.content));
        EXPECT_EQ(sink.viewerCalls(), c.viewerCalls) << c.caption.toStdString();
        if (!c.text.isEmpty()) {
            EXPECT_EQ(sink.text, c.text) << c.caption.toStdString();
        }
        // Holds for every row, also for missing.doc, which shows nothing but still has to end with
        // finished(true).
        EXPECT_TRUE(sink.finishedAllowed);
    }
    const RecordingSink picture = run(request("photo.png", ContentKind::Image));
    // The size proves that the decoded picture reached the viewer, not merely that the viewer was
    // called.
    EXPECT_EQ(picture.image.size(), QSize(40, 20));
    // The item's HTML is written to hItem.html in the settings folder and shown from there, so the
    // viewer gets a local page and not the text.
    const RecordingSink html = run(request("a page", ContentKind::Html, "<b>x</b>"));
    EXPECT_EQ(html.viewerCalls(), (QStringList{"page hItem.html", "finished"}));
    EXPECT_FALSE(html.finishedAllowed) << "HTML items cannot be opened for editing";
    EXPECT_TRUE(QFile::exists(f.SettingsFolder + "hItem.html"));
}

TEST_F(PreviewFixture, FolderListingStreamsEveryFileBelowTheFolder) {
    const QString folder = f.WorkingFolder + "Big/";
    // The 1,500 files are spread over three subfolders by i % 3, so file1.txt lies in sub1.
    for (int i = 0; i < 1500; ++i)
        write(folder + QStringLiteral("sub%1/file%2.txt").arg(i % 3).arg(i), "x");
    write(folder + ".hidden", "x");
    const RecordingSink sink = run(request("Big", ContentKind::Folder));
    QStringList lines = sink.text.split('\n');
    EXPECT_EQ(lines.takeFirst(), "Folder Content:");
    // 1,500 files and the hidden one; the three subfolders get no line of their own.
    EXPECT_EQ(lines.size(), 1501);
    EXPECT_TRUE(lines.contains(folder + "sub1/file1.txt"));
    EXPECT_TRUE(lines.contains(folder + ".hidden"));
    // ASSERT, as first() below needs a list that is not empty.
    ASSERT_GE(sink.batchSizes.size(), 2);
    EXPECT_LE(sink.batchSizes.first(), 200) << "the first lines show before the whole folder is read";
    // The heading comes first and the alert second, so both are there before the first batch of
    // lines.
    EXPECT_EQ(sink.calls.first(), "text");
    EXPECT_EQ(sink.calls[1], "alert Scanning folder...");
}

TEST_F(PreviewFixture, ANewerRebuildStopsAListing) {
    // Far more files than the first batch holds, which the test above limits to 200, so a listing
    // that is not stopped would append again.
    for (int i = 0; i < 3000; ++i)
        write(f.WorkingFolder + QStringLiteral("Big/f%1").arg(i), "");
    bool stop = false;
    RecordingSink sink;
    sink.onAppend = [&stop] { stop = true; };
    // Called directly and not through run(), because onAppend has to be set on the sink before the
    // build starts. The flag rises inside the first appendLines; after that neither a second batch
    // nor "finished" may come.
    BuildPreview(request("Big", ContentKind::Folder), sink, [&stop] { return stop; });
    EXPECT_EQ(sink.batchSizes.size(), 1);
    EXPECT_FALSE(sink.calls.contains("finished"));
}

TEST_F(PreviewFixture, UnreadableFolderGivesALine) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    QDir().mkpath(f.WorkingFolder + "Locked");
    // Without the read permission the folder still exists, so it is chosen for a listing, but its
    // entries cannot be read.
    QFile::setPermissions(f.WorkingFolder + "Locked", QFileDevice::WriteOwner);
    const RecordingSink sink = run(request("Locked", ContentKind::Folder));
    // Given back before the check, since removing a folder tree means reading each folder in it.
    QFile::setPermissions(f.WorkingFolder + "Locked",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(sink.text, "Folder Content:\nThis folder cannot be read.");
}

// A text whose first line names a folder lists it below "---"; the "---" of a one-line text goes when the
// folder is empty.
TEST_F(PreviewFixture, TextNamingAFolderListsItsFiles) {
    // Both folders lie outside the working folder, so they are found through the text itself and
    // not as the item's stored copy.
    const QString full = f.AppFolder + "outside/full";
    const QString empty = f.AppFolder + "outside/empty";
    write(full + "/a.txt", "a");
    QDir().mkpath(empty);
    struct Case {
        QString content;
        QString expected;
    } cases[] = {
        {full, full + "\n---\n" + full + "/a.txt"},
        {empty, empty},
        {empty + "\r\nand a second line", empty + "\r\nand a second line\n---"},
    };
    for (const Case& c : cases) {
        // The caption is the first line; a text without "\r\n" comes back from split() as one
        // piece, so first() has something to return.
        const QString caption = c.content.split("\r\n").first();
        EXPECT_EQ(run(request(caption, ContentKind::Text, c.content)).text, c.expected) << c.content.toStdString();
    }
}

// Only a short plain text that names nothing on disk is shown at once, and it is shown as BuildPreview
// would; every other item is left to BuildPreview, with nothing shown.
TEST_F(PreviewFixture, QuickTextPreviewTakesOnlyShortPlainTexts) {
    write(f.WorkingFolder + "notes.txt", "stored");
    // The stored name of a zipped file item called "packed". With zipFolder on, the text "packed"
    // is therefore left to BuildPreview; with it off, the same text is shown at once.
    write(f.WorkingFolder + "packed-File.zip", "zip");
    QDir().mkpath(f.AppFolder + "outside");
    // The long text has 20,005 characters, which is past the limit of the quick way. The other
    // refused rows are rich text, a stored file, a folder elsewhere on disk, a site, an e-mail
    // address and a zipped copy.
    struct Case {
        QString caption;
        qint32 type;
        QString content;
        bool zipped;
        bool quick;
    } cases[] = {
        {"plain words", ContentKind::Text, "plain words\r\nsecond line", false, true},
        {"long", ContentKind::Text, "long\n" + QString(20000, u'x'), false, false},
        {"Bold", ContentKind::RichText, "{\\rtf1 Bold}", false, false},
        {"notes.txt", ContentKind::Text, "notes.txt", false, false},
        {f.AppFolder + "outside", ContentKind::Text, f.AppFolder + "outside", false, false},
        {"https://example.org/", ContentKind::Text, "https://example.org/", false, false},
        {"jane@example.org", ContentKind::Text, "jane@example.org", false, false},
        {"packed", ContentKind::Text, "packed", true, false},
        {"packed", ContentKind::Text, "packed", false, true},
    };
    for (const Case& c : cases) {
        PreviewRequest r = request(c.caption, c.type, c.content);
        r.zipFolder = c.zipped;
        RecordingSink sink;
        EXPECT_EQ(BuildQuickTextPreview(r, sink), c.quick) << c.caption.toStdString();
        if (c.quick) {
            // Runs the full build on the same request and compares all calls, alerts and
            // "finished" included, so the two ways cannot drift apart.
            EXPECT_EQ(sink.calls, run(r).calls) << c.caption.toStdString();
            EXPECT_EQ(sink.text, c.content);
        } else {
            // After a refusal BuildPreview still has to fill the viewers, so nothing may have
            // reached them before.
            EXPECT_TRUE(sink.calls.isEmpty()) << c.caption.toStdString();
        }
    }
}

TEST_F(PreviewFixture, ZipListingAndTextFilesAreCutAndDecoded) {
    write(f.AppFolder + "z/one.txt", "1");
    write(f.AppFolder + "z/dir/two.txt", "2");
    ASSERT_TRUE(ZipArchive::ZipFolderContents(f.AppFolder + "z", f.WorkingFolder + "pack.zip", nullptr));
    // The names are relative to "z", which has no entry itself. The subfolder "dir/" has a line of
    // its own, unlike in the listing of a real folder.
    EXPECT_EQ(run(request("pack.zip", ContentKind::File)).text, "File Content:\ndir/\ndir/two.txt\none.txt");

    // 3 MB of lines: the first 2 MB show, with a line saying so.
    QByteArray big;
    while (big.size() < 3 * 1024 * 1024)
        big += "line of a long log file\n";
    write(f.WorkingFolder + "big.log", big);
    const QString shown = run(request("big.log", ContentKind::File)).text;
    // The 200 leaves room for the heading and the note. The size counts characters, which equals
    // bytes here because the text is ASCII.
    EXPECT_LT(shown.size(), 2 * 1024 * 1024 + 200);
    EXPECT_TRUE(shown.endsWith("--- Only the first 2.0 MB of 3.0 MB are shown: the rest was cut. ---"));

    // The UTF-16 row gives its length because of the zeros: 2 bytes of mark and 6 characters of 2
    // bytes make 14. Its digits are written \x31 and \x36, as "\0" followed by a plain "1" would
    // be read as one octal escape. In the last row the single byte E9 is not valid UTF-8, so it
    // becomes U+FFFD and the note is added on a new line.
    struct Case {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"\xEF\xBB\xBFUTF-8 \xC3\xA9 with BOM", "UTF-8 é with BOM"},
        {QByteArray("\xFF\xFEU\0T\0F\0-\0\x31\0\x36\0", 14), "UTF-16"}, // text by its mark, despite its zeros
        {"caf\xC3\xA9 in the locale's UTF-8", "café in the locale's UTF-8"},
        {"Latin-1 caf\xE9", "Latin-1 caf\uFFFD\n" + PreviewText::InvalidEncoding()},
    };
    for (const Case& c : cases) {
        write(f.WorkingFolder + "t.txt", c.bytes);
        EXPECT_EQ(run(request("t.txt", ContentKind::File)).text, "File Content:\n" + c.text);
    }
}

// The rebuild runs on a worker thread: the texts it composes there come in the language chosen on the
// window's thread (headings, the note that a file was cut, the note on bytes the encoding lacks).
TEST_F(PreviewFixture, TheTextsComposedOnTheWorkerAreInTheChosenLanguage) {
    write(f.SettingsFolder + "German.clf",
          "[Strings]\nFile Content:=Dateiinhalt:\nFolder Content:=Ordnerinhalt:\n"
          "--- Only the first %1 MB of %2 MB are shown: the rest was cut. ---=--- Nur %1 MB von %2 MB. ---\n"
          "--- Some bytes of this file are not valid in this system's encoding; they are shown as %1. ---="
          "--- Ung\xC3\xBCltige Bytes als %1. ---\n");
    Translator translator([this] { return f.SettingsFolder; }, [] { return QStringLiteral("German"); });
    InstallTranslator(&translator);
    translator.refresh(); // the window's thread chose the language
    // One single line without a break: the note about the cut must still start on a line of its
    // own, which the "\n" in the check below covers.
    write(f.WorkingFolder + "cut.txt", QByteArray(3 * 1024 * 1024, 'a'));
    write(f.WorkingFolder + "latin.txt", "caf\xE9");
    write(f.WorkingFolder + "Folder/a.txt", "a");
    const auto onWorker = [this](const PreviewRequest& r) {
        RecordingSink sink;
        // join() follows at once, so the sink and the captured references outlive the thread and
        // are not used by two threads at a time.
        std::thread([&] { BuildPreview(r, sink, [] { return false; }); }).join();
        return sink.text;
    };
    EXPECT_TRUE(onWorker(request("cut.txt", ContentKind::File)).endsWith("\n--- Nur 2.0 MB von 3.0 MB. ---"));
    EXPECT_EQ(onWorker(request("latin.txt", ContentKind::File)),
              QString::fromUtf8("Dateiinhalt:\ncaf\uFFFD\n--- Ung\u00fcltige Bytes als \uFFFD. ---"));
    EXPECT_EQ(onWorker(request("Folder", ContentKind::Folder)), "Ordnerinhalt:\n" + f.WorkingFolder + "Folder/a.txt");
    // `translator` is about to be destroyed, and the other tests expect the English texts.
    InstallTranslator(nullptr);
}

// Zipped mode: the copy is extracted into the emptied TempFolder and previewed from there.
TEST_F(PreviewFixture, ZippedCopiesAreExtractedIntoTheTempFolder) {
    write(f.AppFolder + "src/notes.txt", "zipped words");
    // The archive is named by the caption plus "-File.zip", for a folder plus "-Folder.zip";
    // "notes.txt" after it is the name of the entry inside.
    ASSERT_TRUE(ZipArchive::ZipFile(f.AppFolder + "src/notes.txt", f.WorkingFolder + "notes.txt-File.zip", "notes.txt",
                                    nullptr));
    write(f.AppFolder + "tree/inner/x.txt", "x");
    ASSERT_TRUE(ZipArchive::ZipFolderContents(f.AppFolder + "tree", f.WorkingFolder + "Tree-Folder.zip", nullptr));
    // Lies in a subfolder, so emptying the TempFolder has to reach below its top level.
    write(f.TempFolder + "stale/old.txt", "left from the last rebuild");

    PreviewRequest r = request("notes.txt", ContentKind::File);
    r.zipFolder = true;
    EXPECT_EQ(run(r).text, "File Content:\nzipped words");
    EXPECT_FALSE(QFile::exists(f.TempFolder + "stale/old.txt"));
    EXPECT_TRUE(QFile::exists(f.TempFolder + "notes.txt"));

    r = request("Tree", ContentKind::Folder);
    r.zipFolder = true;
    // The archive holds what lies below "tree", not the folder itself; "Tree" in the path comes
    // from the caption.
    EXPECT_EQ(run(r).text, "Folder Content:\n" + f.TempFolder + "Tree/inner/x.txt");
    // The copy extracted by the run before is gone too, as each extraction starts with an empty
    // folder.
    EXPECT_FALSE(QFile::exists(f.TempFolder + "notes.txt"));

    // An archive with an entry that climbs out of TempFolder is refused whole.
    {
        QFile evil(f.WorkingFolder + "evil.txt-File.zip");
        const QString made = f.AppFolder + "evil.zip";
        write(f.AppFolder + "e/x.txt", "x");
        // ZipFile stores the entry name as given, ".." included, which makes the archive needed
        // here. It is built outside the working folder and then copied to the name under which the
        // item "evil.txt" looks for its copy.
        ASSERT_TRUE(ZipArchive::ZipFile(f.AppFolder + "e/x.txt", made, "../../escaped.txt", nullptr));
        ASSERT_TRUE(QFile::copy(made, evil.fileName()));
    }
    r = request("evil.txt", ContentKind::File);
    r.zipFolder = true;
    const RecordingSink sink = run(r);
    EXPECT_TRUE(sink.text.startsWith("Cannot preview this file")) << sink.text.toStdString();
    // The place where the entry would land if its name were simply appended to the TempFolder.
    EXPECT_FALSE(QFile::exists(f.TempFolder + "../../escaped.txt"));
    EXPECT_FALSE(QFile::exists(f.WorkingFolder + "escaped.txt"));

    // A missing archive: the item shows nothing, as a missing file does.
    r = request("gone.txt", ContentKind::File);
    r.zipFolder = true;
    EXPECT_EQ(run(r).viewerCalls(), QStringList{"finished"});

    // ZipFolder reads as off (a settings file that was reset): the archive is still the item's copy.
    r = request("notes.txt", ContentKind::File);
    // request() returns a fresh object, so the zipFolder set for the runs above does not carry
    // over.
    EXPECT_EQ(run(r).text, "File Content:\nzipped words");
    r = request("Tree", ContentKind::Folder);
    EXPECT_EQ(run(r).text, "Folder Content:\n" + f.TempFolder + "Tree/inner/x.txt");
}

// The page of an HTML item: the document between StartHTML and EndHTML, which count bytes of UTF-8.
TEST(HtmlPreviewPage, CutsTheDocumentAtByteOffsets) {
    // The block comes from the program's own builder, so the writing and the reading of the
    // offsets have to agree. The umlauts, the Japanese letters and the dash take two or three
    // bytes each; offsets taken as characters would cut in the wrong place.
    const QString block = BuildHtmlClipboardBlock(QString("<p>Grüße, 日本語 — ok</p>").toUtf8(), "https://a.example/");
    // mid(3) drops the three bytes of the UTF-8 mark, which the next line checks for.
    const QString page = QString::fromUtf8(BuildHtmlPreviewPage(block).mid(3));
    EXPECT_TRUE(BuildHtmlPreviewPage(block).startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(page.startsWith("<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" "
                                "/></head>"))
        << page.toStdString();
    EXPECT_TRUE(page.endsWith("</html>")) << "cut in the right place: " << page.toStdString();
    EXPECT_TRUE(page.contains("<p>Grüße, 日本語 — ok</p>"));
    EXPECT_FALSE(page.contains("StartFragment"));
    EXPECT_FALSE(page.contains("Version:"));
}

// A lower-case "<html>" is replaced by a head that names the charset, while "<HTML>" stays as it
// is. A block without usable offsets is kept whole and gets a "\r\n" at its end; a cut one does
// not. The fragment comments go together with the line break beside them.
TEST(HtmlPreviewPage, HeaderCases) {
    struct Case {
        const char* name;
        // The offsets count from the start of the block: in the upper-case row the two header
        // lines take 22 and 20 bytes, so the page starts at 42, and its 21 bytes end at 63. An end
        // of 99999 is taken as the end of the block.
        QString block;
        QString page;
    } cases[] = {
        {"StartHTML -1 keeps everything", "Version:0.9\r\nStartHTML:-1\r\nEndHTML:-1\r\n<html><b>x</b></html>",
         "Version:0.9\r\nStartHTML:-1\r\nEndHTML:-1\r\n<HTML><HEAD><meta http-equiv=\"Content-Type\" "
         "content=\"text/html; charset=UTF-8\" /></head><b>x</b></html>\r\n"},
        {"upper-case tag gets no meta", "StartHTML:0000000042\r\nEndHTML:0000000063\r\n<HTML><i>y</i></HTML>",
         "<HTML><i>y</i></HTML>"},
        {"not a number keeps everything", "StartHTML:abc\r\nEndHTML:12\r\n<p>z</p>",
         "StartHTML:abc\r\nEndHTML:12\r\n<p>z</p>\r\n"},
        {"offsets past the end", "StartHTML:0000000042\r\nEndHTML:0000099999\r\n<p>w</p>", "<p>w</p>"},
        {"fragment comments go", "StartHTML:-1\r\n<html><body>\r\n<!--StartFragment-->f<!--EndFragment-->\r\n</body>",
         "StartHTML:-1\r\n<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" "
         "/></head><body>f</body>\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QString::fromUtf8(BuildHtmlPreviewPage(c.block).mid(3)), c.page) << c.name;
}

TEST(MediaPage, BuildsEmbedForSwfAndHtml5ForTheRest) {
    // The space and the quotes of the name arrive as %20 and %22, so a quote in a file name cannot
    // end the SRC attribute early.
    const QString swf = QString::fromUtf8(BuildMediaPage("/data/My \"clip\".swf", "My \"clip\".swf"));
    EXPECT_EQ(swf, "<html><head><meta charset=\"utf-8\"></head><body><div align=\"center\"><br/><br/>"
                   "<EMBED SRC=\"file:///data/My%20%22clip%22.swf\" autostart=\"FALSE\"><br/><br/>"
                   "</div></body></html>");
    // Of these, .mp3 and .wav get the audio element and the rest the video element, .avi included.
    struct Case {
        QString caption;
        QString element;
    } cases[] = {{"song.mp3", "<audio controls"},
                 {"sound.wav", "<audio controls"},
                 {"film.mp4", "<video controls"},
                 {"OLD.SWF", "<video controls"}, // only a lower-case .swf gets the player embed
                 {"clip.avi", "<video controls"}};
    for (const Case& c : cases) {
        // The page is built from the path and the caption alone; the files named here need not
        // exist.
        const QString page = QString::fromUtf8(BuildMediaPage("/m/" + c.caption, c.caption));
        EXPECT_TRUE(page.contains(c.element)) << page.toStdString();
        EXPECT_TRUE(page.contains("src=\"file:///m/" + c.caption + "\"")) << page.toStdString();
        EXPECT_FALSE(page.contains("EMBED"));
    }
}

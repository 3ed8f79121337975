#include "FakeCapture.h"
#include "capture/CaptureDispatcher.h"
#include "settings/IniObject.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString General = QStringLiteral("General Settings");
const QString Html = QStringLiteral("<b>Hello</b> world");

ClipboardSnapshot Text(const QString& text) {
    ClipboardSnapshot s;
    s.hasText = true;
    s.text = text;
    return s;
}

// What a browser offers: the HTML block and its text.
ClipboardSnapshot BrowserCopy() {
    ClipboardSnapshot s = Text(QStringLiteral("Hello world"));
    s.hasHtml = true;
    // Header lines come before the markup, as in the Windows HTML clipboard format. The whole
    // block is what gets stored, so its first header line is what "Last copied" shows when the
    // HTML item is the last one.
    s.htmlBlock = QStringLiteral("Version:0.9\r\nSourceURL:http://example.org/\r\n<html>\r\n<body>\r\n") + Html +
                  QStringLiteral("\r\n</body>\r\n</html>\r\n");
    return s;
}

ClipboardSnapshot RichText() {
    ClipboardSnapshot s = Text(QStringLiteral("  Bold text\nsecond line"));
    s.hasRtf = true;
    // The zero byte and the text after it stand for leftovers behind the real data. The zero is
    // added as a one-byte array because a "\0" literal would be read as an empty C string.
    s.rtf = QByteArray("{\\rtf1\\ansi {\\b Bold text}\\par second line}\n") + QByteArray(1, '\0') + "junk";
    return s;
}

// What an office suite offers: HTML, rich text and their plain text.
ClipboardSnapshot OfficeCopy() {
    ClipboardSnapshot s = BrowserCopy();
    s.hasRtf = true;
    s.rtf = RichText().rtf;
    return s;
}

// The colour is a parameter so that a test can offer two pictures of equal size but different
// content.
ClipboardSnapshot Picture(QRgb colour = qRgb(200, 10, 10)) {
    ClipboardSnapshot s;
    s.hasImage = true;
    s.image = QImage(8, 6, QImage::Format_RGB32);
    s.image.fill(colour);
    return s;
}

ClipboardSnapshot Files(const QStringList& files) {
    ClipboardSnapshot s;
    s.hasFiles = true;
    s.files = files;
    return s;
}

// A dispatcher with its surroundings, new for each test. The dispatcher is constructed from
// settings, store and host, so these must stay declared above it.
struct Fixture {
    IniObject settings;
    FakeCaptureStore store;
    FakeCaptureHost host;
    CaptureDispatcher dispatcher{settings, QStringLiteral("/data/BrimoraSettings/"), store, host};
    QList<int> waits;

    Fixture() {
        // Runs the callback at once instead of waiting and notes the requested time, so retries
        // need no event loop and their delays can be compared. The lambda keeps this, so a Fixture
        // must stay where it was built.
        dispatcher.setWait([this](int ms, std::function<void()> then) {
            waits << ms;
            then();
        });
    }
    void set(const char* key, qint64 value) { settings.writeInteger(General, QString::fromLatin1(key), value); }
    // Reduces the items to content and kind, the form in which the table states its expectations.
    std::vector<std::pair<QString, qint32>> stored() const {
        std::vector<std::pair<QString, qint32>> result;
        for (const auto& item : store.items)
            result.emplace_back(item.content, item.kind);
        return result;
    }
};

using Stored = std::vector<std::pair<QString, qint32>>;

// One row of the table: settings written before the change, the change itself, and what must come
// of it. The change is a function, so its snapshot is built when the test runs. The kinds used are
// 0 for text, 3 for a picture, 4 for a URL or mail address, 5 for HTML and 6 for rich text.
struct Case {
    const char* name;
    std::vector<std::pair<const char*, qint64>> settings;
    std::function<ClipboardSnapshot()> change;
    Stored stored;          // content and kind, in the order stored
    QString lastCopied;     // empty: "Last copied:" was emptied
    qint64 timesUsedOfLast; // of the last stored item
    bool sound;             // PlaySound is on in every case
};

// Built from Html during static initialization, so it must stay below that constant, which is set
// up first because it is declared first.
const QString Block = BrowserCopy().htmlBlock;
// The rich text as it must be stored: cut after its closing brace, without the zero byte and what
// follows, and ended with one CRLF.
const QString RtfLines = QStringLiteral("{\\rtf1\\ansi {\\b Bold text}\\par second line}\r\n");

// GoogleTest finds this by argument type and prints the case name in failure messages instead of
// the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class DispatcherCases : public ::testing::TestWithParam<Case> {};

TEST_P(DispatcherCases, StoresWhatTheSettingsAllow) {
    const Case& c = GetParam();
    Fixture f;
    f.set("PlaySound", 1);
    f.settings.writeString(General, QStringLiteral("SoundFile"), QStringLiteral("ding.wav"));
    for (const auto& [key, value] : c.settings)
        f.set(key, value);
    f.dispatcher.enqueue(c.change());

    EXPECT_EQ(f.stored(), c.stored);
    EXPECT_EQ(f.host.lastCopied, c.lastCopied);
    // An empty text alone could also mean that the host was never told anything; the counter
    // proves it was cleared exactly once.
    EXPECT_EQ(f.host.lastCopiedCleared, c.lastCopied.isEmpty() ? 1 : 0);
    // back() on an empty vector is undefined, and a refused change leaves nothing to look at.
    if (!c.stored.empty()) {
        EXPECT_EQ(f.store.items.back().timesUsed, c.timesUsedOfLast);
    }
    EXPECT_EQ(!f.host.sounds.isEmpty(), c.sound);
    if (c.sound) {
        // The setting holds a bare file name, which is joined to the directory given to the
        // dispatcher.
        EXPECT_EQ(f.host.sounds.front(), QStringLiteral("/data/BrimoraSettings/ding.wav"));
    }
    // Expected once for each row, also when nothing was stored.
    EXPECT_EQ(f.host.hkMenuUpdates, 1);
    EXPECT_TRUE(f.host.failures.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DispatcherCases,
    ::testing::Values(
        Case{"UrlStored",
             {},
             [] { return Text(QStringLiteral("https://example.org/a")); },
             Stored{{QStringLiteral("https://example.org/a"), 4}},
             QStringLiteral("https://example.org/a"),
             1,
             true},
        Case{"UrlRefused",
             {{"CopyURLs", 0}},
             [] { return Text(QStringLiteral("https://example.org/a")); },
             Stored{},
             QString(),
             0,
             false},
        Case{"CapitalPrefixIsText",
             {{"CopyURLs", 0}},
             [] { return Text(QStringLiteral("HTTP://EXAMPLE.ORG")); },
             Stored{{QStringLiteral("HTTP://EXAMPLE.ORG"), 0}},
             QStringLiteral("HTTP://EXAMPLE.ORG"),
             1,
             true},
        Case{"EmailWithBlanks",
             {},
             [] { return Text(QStringLiteral("  \tjane.doe@example.org \n")); },
             Stored{{QStringLiteral("  \tjane.doe@example.org \n"), 4}},
             QStringLiteral("jane.doe@example.org"),
             1,
             true},
        Case{"EmailRefused",
             {{"CopyEmails", 0}},
             [] { return Text(QStringLiteral("jane.doe@example.org")); },
             Stored{},
             QString(),
             0,
             false},
        // Stored as copied: blank lines, indentation and line breaks are part of the text.
        Case{"TextAsOffered",
             {},
             [] { return Text(QStringLiteral("\n  first\nsecond\r\nthird  \n\n")); },
             Stored{{QStringLiteral("\n  first\nsecond\r\nthird  \n\n"), 0}},
             QStringLiteral("first"),
             1,
             true},
        Case{"TextRefused",
             {{"CopyText", 0}},
             [] { return Text(QStringLiteral("plain")); },
             Stored{},
             QString(),
             0,
             false},
        Case{"HtmlStore0", {}, BrowserCopy, Stored{{Block, 5}}, QStringLiteral("Hello world"), 1, true},
        Case{"HtmlStore2",
             {{"HTMLStore", 2}},
             BrowserCopy,
             Stored{{Block, 5}, {QStringLiteral("Hello world"), 0}},
             QStringLiteral("Hello world"),
             1,
             true},
        // The HTML part counts as refused: the text item is stored, but not marked used, and no sound plays.
        Case{"HtmlStore1",
             {{"HTMLStore", 1}},
             BrowserCopy,
             Stored{{QStringLiteral("Hello world"), 0}},
             QString(),
             0,
             false},
        Case{"HtmlOff", {{"CopyHTML", 0}}, BrowserCopy, Stored{}, QString(), 0, false},
        Case{"RichText", {}, RichText, Stored{{RtfLines, 6}}, QStringLiteral("Bold text"), 1, true},
        Case{"RichTextOff", {{"CopyRTF", 0}}, RichText, Stored{}, QString(), 0, false},
        Case{"Picture",
             {},
             [] { return Picture(); },
             Stored{{QStringLiteral("image1.jpg"), 3}},
             QStringLiteral("image1.jpg"),
             1,
             true},
        Case{"PictureOff", {{"CopyGraphics", 0}}, [] { return Picture(); }, Stored{}, QString(), 0, false},
        // A text offered with a picture is stored too; the picture is the item marked used.
        Case{"TextAndPicture",
             {},
             [] {
                 auto s = Picture();
                 s.hasText = true;
                 s.text = QStringLiteral("t");
                 return s;
             },
             Stored{{QStringLiteral("t"), 0}, {QStringLiteral("image1.jpg"), 3}},
             QStringLiteral("image1.jpg"),
             1,
             true},
        // An office suite offers one copy as HTML, rich text and a picture of it: one item, the HTML.
        Case{"OfficeCopy", {}, OfficeCopy, Stored{{Block, 5}}, QStringLiteral("Hello world"), 1, true},
        Case{"OfficeCopyWithPicture",
             {},
             [] {
                 auto s = OfficeCopy();
                 s.hasImage = true;
                 s.image = Picture().image;
                 return s;
             },
             Stored{{Block, 5}},
             QStringLiteral("Hello world"),
             1,
             true},
        // HTML without readable text stands for nothing: the rich text is the item.
        Case{"OfficeCopyHtmlWithoutText",
             {},
             [] {
                 auto s = OfficeCopy();
                 s.htmlBlock =
                     QStringLiteral("Version:0.9\r\n<html>\r\n<body><img src=\"x.png\"></body>\r\n</html>\r\n");
                 return s;
             },
             Stored{{RtfLines, 6}},
             QStringLiteral("Hello world"),
             1,
             true},
        Case{"OfficeCopyHtmlOff", {{"CopyHTML", 0}}, OfficeCopy, Stored{{RtfLines, 6}}, QString(), 0, false},
        // Rich text offered alone is captioned with the text it reads as.
        Case{"RichTextWithoutPlainText",
             {},
             [] {
                 auto s = RichText();
                 s.hasText = false;
                 s.text.clear();
                 return s;
             },
             Stored{{RtfLines, 6}},
             QStringLiteral("Bold text"),
             1,
             true},
        // A program that clears the clipboard offers an empty text: nothing was used.
        Case{"EmptyText", {}, [] { return Text(QString()); }, Stored{}, QString(), 0, false},
        Case{"PictureWithEmptyText",
             {},
             [] {
                 auto s = Picture();
                 s.hasText = true;
                 return s;
             },
             Stored{{QStringLiteral("image1.jpg"), 3}},
             QStringLiteral("image1.jpg"),
             1,
             true},
        Case{"NothingOfInterest", {}, [] { return ClipboardSnapshot{}; }, Stored{}, QString(), 0, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Texts are compared as copied: only the same text is the same item.
TEST(CaptureDispatcher, OnlyTheSameTextIsTheSameItem) {
    const struct {
        const char* name;
        QString first, second;
        std::size_t items;
    } cases[] = {
        {"the same text", "again", "again", 1},
        {"a blank more at the start", "again", " again", 2},
        {"a line break more at the end", "again", "again\n", 2},
        {"other line breaks", "a\nb", "a\r\nb", 2},
        // Earlier versions stored every text as CR LF lines: the text they stored is that item.
        {"an item in the earlier line form", "a\r\nb\r\n", "a\nb", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.dispatcher.enqueue(Text(c.first));
        f.dispatcher.enqueue(Text(c.second));
        ASSERT_EQ(f.store.items.size(), c.items);
        EXPECT_EQ(f.store.items[0].timesUsed, c.items == 1 ? 2 : 1);
        EXPECT_EQ(f.store.items[0].content, c.first);
        EXPECT_EQ(f.store.items.back().content, c.items == 1 ? c.first : c.second);
    }
}

// A program that clears the clipboard (a password manager after its timeout) used no item.
TEST(CaptureDispatcher, AClearMarksNoItemAsUsed) {
    for (const QString& cleared : {QString(), QStringLiteral(" \t\n")}) {
        Fixture f;
        f.dispatcher.enqueue(Text(QStringLiteral("kept")));
        f.dispatcher.enqueue(Text(cleared));
        ASSERT_EQ(f.store.items.size(), 1u);
        EXPECT_EQ(f.store.items[0].timesUsed, 1);
        EXPECT_EQ(f.host.lastCopied, QString());
    }
}

TEST(CaptureDispatcher, SamePictureTwiceIsOneItem) {
    Fixture f;
    f.dispatcher.enqueue(Picture());
    f.dispatcher.enqueue(Picture());
    // Same size, other colour: this one must become an item of its own, so equal dimensions are
    // not enough for a match.
    f.dispatcher.enqueue(Picture(qRgb(1, 2, 3)));
    ASSERT_EQ(f.store.items.size(), 2u);
    EXPECT_EQ(f.store.items[0].timesUsed, 2);
}

// A picture that cannot be decoded is told, and no earlier item is counted as used in its place; "Last
// copied:" keeps showing the last item stored (a failure is no refusal by a setting).
TEST(CaptureDispatcher, AnUnreadablePictureIsToldAndTouchesNoItem) {
    Fixture f;
    f.dispatcher.enqueue(Text(QStringLiteral("earlier")));
    ClipboardSnapshot unreadable;
    unreadable.hasImage = true;
    unreadable.imageError = QStringLiteral("image/png: Unable to read image data");
    f.dispatcher.enqueue(unreadable);
    ASSERT_EQ(f.store.items.size(), 1u);
    EXPECT_EQ(f.store.items[0].timesUsed, 1);
    ASSERT_EQ(f.host.failures.size(), 1);
    EXPECT_TRUE(f.host.failures[0].contains("Unable to read image data"));
    EXPECT_EQ(f.host.lastCopied, "earlier");
    EXPECT_EQ(f.host.lastCopiedCleared, 0);
}

TEST(CaptureDispatcher, DuplicateHtmlMakesTheStoredItemCurrent) {
    Fixture f;
    f.dispatcher.enqueue(Text(QStringLiteral("other")));
    f.dispatcher.enqueue(BrowserCopy());
    // Makes the text current again, with two uses. The repeated HTML must then move the current
    // mark back to the second item; otherwise the text would get a third use and the HTML would
    // stay at 1.
    f.dispatcher.enqueue(Text(QStringLiteral("other")));
    f.dispatcher.enqueue(BrowserCopy());
    ASSERT_EQ(f.store.items.size(), 2u);
    EXPECT_EQ(f.store.items[1].kind, 5);
    EXPECT_EQ(f.store.items[1].timesUsed, 2);
}

TEST(CaptureDispatcher, ActiveSwitchOffOrClipboardNotASourceDoesNothing) {
    // The first pass turns off the host's switch, the second the setting. Each pass has a new
    // Fixture, so only one of them is off at a time.
    for (int which = 0; which < 2; ++which) {
        Fixture f;
        if (which == 0)
            f.host.active = false;
        else
            f.set("ClipboardAsSource", 0);
        EXPECT_FALSE(f.dispatcher.capturing());
        f.dispatcher.enqueue(Text(QStringLiteral("not stored")));
        f.dispatcher.enqueue(Picture());
        EXPECT_TRUE(f.store.items.empty());
        EXPECT_EQ(f.store.touches, 0);
        EXPECT_EQ(f.host.lastCopiedCleared, 0);
        EXPECT_EQ(f.host.hkMenuUpdates, 0); // the quick lists are refreshed in the active case only
    }
}

TEST(CaptureDispatcher, SecretIsNeverStored) {
    Fixture f;
    ClipboardSnapshot s = Text(QStringLiteral("hunter2"));
    // The mark on the snapshot decides, not its content: the same text without it would be stored
    // like any other.
    s.isSecret = true;
    f.dispatcher.enqueue(s);
    EXPECT_TRUE(f.store.items.empty());
    EXPECT_EQ(f.store.touches, 0);
}

TEST(CaptureDispatcher, OwnCopyBackStoresNoHtmlPictureOrRichTextAgain) {
    Fixture f;
    // With this value a browser copy would normally store both HTML and text, and a picture is
    // added below, so the flag has three things to hold back.
    f.set("HTMLStore", 2);
    f.dispatcher.setCopyFromWithin();
    ClipboardSnapshot s = BrowserCopy();
    s.hasImage = true;
    s.image = Picture().image;
    f.dispatcher.enqueue(s);
    // Not even the text that comes with the program's own HTML: nothing copied back is stored again.
    EXPECT_TRUE(f.store.items.empty());
    // The flag covers a single change and is used up by it, even though that change stored
    // nothing.
    EXPECT_FALSE(f.dispatcher.copyFromWithin());

    f.dispatcher.enqueue(RichText()); // the flag was cleared by the change before
    EXPECT_EQ(f.store.items.back().kind, 6);
}

TEST(CaptureDispatcher, FileListRefusedUnlessTheLastFileIsStored) {
    const QStringList files = {QStringLiteral("/home/u/a.txt"), QStringLiteral("/home/u/b.txt")};
    for (const bool lastRefused : {false, true}) {
        Fixture f;
        // Gives "Last copied" a value first, so that its being empty afterwards can only come from
        // the refused last file.
        f.dispatcher.enqueue(Text(QStringLiteral("before")));
        if (lastRefused) f.store.refusedFiles << files.back();
        f.dispatcher.enqueue(Files(files));
        // Both files are offered in order in either pass; a refusal is an answer of the store, not
        // a failure, so there is no retry and only one alert.
        EXPECT_EQ(f.store.filesAsked, files);
        EXPECT_EQ(f.host.fileCopyAlerts, 1);
        EXPECT_FALSE(f.host.fileCopyOpen);
        EXPECT_EQ(f.host.lastCopied.isEmpty(), lastRefused);
    }
}

TEST(CaptureDispatcher, RetriesAFailingChangeThenStoresIt) {
    Fixture f;
    // Attempts one and two fail, each followed by a wait of 500 ms, and the third succeeds. The
    // single use shows that failed attempts leave no count behind.
    f.store.failuresToRaise = 2;
    f.dispatcher.enqueue(Text(QStringLiteral("locked at first")));
    EXPECT_EQ(f.waits, QList<int>({500, 500}));
    ASSERT_EQ(f.store.items.size(), 1u);
    EXPECT_EQ(f.store.items[0].timesUsed, 1);
    EXPECT_TRUE(f.host.failures.isEmpty());
}

// A change whose content is in the list and whose write to disk alone failed is reported as kept (it is
// written with the next save that works); one that could not be stored at all, as not stored.
TEST(CaptureDispatcher, AFailureSaysWhetherTheChangeWasKeptInTheList) {
    const struct {
        const char* name;
        int savesRefused;
        int callsFailing;
        bool kept;
    } cases[] = {
        {"the disk refuses the write", 3, 0, true},
        {"the content cannot be stored", 0, 3, false},
        {"neither", 3, 3, false},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.store.savesToRefuse = c.savesRefused;
        f.store.failuresToRaise = c.callsFailing;
        f.dispatcher.enqueue(Text(QStringLiteral("copied on a full disk")));
        ASSERT_EQ(f.host.failures.size(), 1) << c.name;
        EXPECT_EQ(f.host.failuresKept, QList<bool>{c.kept}) << c.name;
        EXPECT_EQ(f.store.items.size(), c.kept ? 1u : 0u) << c.name;
    }
}

TEST(CaptureDispatcher, ThreeFailuresAreReportedOnceAndTheChangeEnds) {
    Fixture f;
    f.dispatcher.enqueue(Text(QStringLiteral("stored")));
    f.store.failuresToRaise = 3;
    f.dispatcher.enqueue(Text(QStringLiteral("never stored")));
    // The third failure is followed by a wait as well, so the change takes 1500 ms in real use
    // before it is given up and reported.
    EXPECT_EQ(f.waits, QList<int>({500, 500, 500}));
    EXPECT_EQ(f.host.failures, QStringList{QStringLiteral("The file is in use")});
    EXPECT_EQ(f.store.items.size(), 1u);
    // The notification ends normally: the current item is marked used and the next change is handled.
    EXPECT_EQ(f.store.items[0].timesUsed, 2);
    EXPECT_FALSE(f.host.fileCopyOpen);
    f.dispatcher.enqueue(Text(QStringLiteral("next")));
    EXPECT_EQ(f.store.items.size(), 2u);
}

TEST(CaptureDispatcher, AFailedFileCopyClosesItsAlertAndRetries) {
    Fixture f;
    f.store.failuresToRaise = 1;
    f.dispatcher.enqueue(Files({QStringLiteral("/tmp/x")}));
    // One alert for each attempt. The failed attempt must close its own, or the alert would stay
    // open over the retry.
    EXPECT_EQ(f.host.fileCopyAlerts, 2);
    EXPECT_FALSE(f.host.fileCopyOpen);
    EXPECT_EQ(f.store.filesAsked, QStringList{QStringLiteral("/tmp/x")});
}

TEST(CaptureDispatcher, ChangesArrivingDuringARetryWaitAreHandledAfterItInOrder) {
    Fixture f;
    std::vector<std::function<void()>> timers;
    f.dispatcher.setWait([&](int, std::function<void()> then) { timers.push_back(std::move(then)); });
    f.store.failuresToRaise = 1;
    f.dispatcher.enqueue(Text(QStringLiteral("first")));
    EXPECT_TRUE(f.dispatcher.busy());
    f.dispatcher.enqueue(Text(QStringLiteral("second")));
    f.dispatcher.enqueue(Text(QStringLiteral("third")));
    EXPECT_TRUE(f.store.items.empty()); // nothing is handled while the first change waits
    EXPECT_EQ(f.dispatcher.pending(), 2u);

    ASSERT_EQ(timers.size(), 1u);
    timers.front()();
    ASSERT_EQ(f.store.items.size(), 3u);
    EXPECT_EQ(f.store.items[0].content, QStringLiteral("first"));
    EXPECT_EQ(f.store.items[1].content, QStringLiteral("second"));
    EXPECT_EQ(f.store.items[2].content, QStringLiteral("third"));
    EXPECT_FALSE(f.dispatcher.busy());
}

TEST(CaptureDispatcher, ChangesWaitingBehindALongOneAreCappedOldestFirst) {
    Fixture f;
    std::vector<std::function<void()>> timers;
    f.dispatcher.setWait([&](int, std::function<void()> then) { timers.push_back(std::move(then)); });
    f.store.failuresToRaise = 1;
    f.dispatcher.enqueue(Text(QStringLiteral("first"))); // waits for its retry
    // Many small changes: only the newest MaxQueued wait.
    const int many = int(CaptureDispatcher::MaxQueued) + 5;
    for (int i = 0; i < many; ++i)
        f.dispatcher.enqueue(Text(QStringLiteral("small %1").arg(i)));
    EXPECT_EQ(f.dispatcher.pending(), CaptureDispatcher::MaxQueued);
    EXPECT_EQ(f.dispatcher.droppedChanges(), 5);
    // Large changes: their bytes are capped too, and the newest always stays.
    f.dispatcher.setMaxQueuedBytes(3'000'000);
    const QString large(500'000, u'x'); // a third of the cap each (two bytes a character)
    for (int i = 0; i < 4; ++i)
        f.dispatcher.enqueue(Text(large + QString::number(i)));
    EXPECT_LE(f.dispatcher.pending(), 3u);
    timers.front()();
    ASSERT_FALSE(f.store.items.empty());
    EXPECT_EQ(f.store.items.front().content, QStringLiteral("first"));
    EXPECT_TRUE(f.store.items.back().content.startsWith(large + u'3')) << "the newest change is stored";
    EXPECT_EQ(f.dispatcher.pending(), 0u);
}

TEST(CaptureDispatcher, TheDefaultWaitUsesTheEventLoop) {
    IniObject settings;
    FakeCaptureStore store;
    FakeCaptureHost host;
    // Built without Fixture, whose constructor would replace the very wait under test.
    CaptureDispatcher dispatcher(settings, QString(), store, host);
    store.failuresToRaise = 1;
    int handled = 0;
    QObject::connect(&dispatcher, &CaptureDispatcher::changeHandled, [&] { ++handled; });
    dispatcher.enqueue(Text(QStringLiteral("later")));
    // Still 0 after enqueue returns: the retry must come from the event loop, not from inside the
    // call.
    EXPECT_EQ(handled, 0);
    // Runs the event loop until the signal has come; 5 seconds is only the upper limit for a
    // single short wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return handled == 1; }, 5000));
    EXPECT_EQ(store.items.size(), 1u);
}

} // namespace

TEST(CaptureDispatcher, ARetriedFileListGoesOnWhereItFailed) {
    // Storing a file again would add a version of it and push a real earlier version out.
    const QString a = QStringLiteral("/home/u/a.txt"), b = QStringLiteral("/home/u/b.txt"),
                  c = QStringLiteral("/home/u/c.txt");
    struct Case {
        QStringList failingOnce;
        QStringList asked;
    };
    const Case cases[] = {
        {{b}, {a, b, c}},    // the second file fails once
        {{c}, {a, b, c}},    // the last one
        {{a, b}, {a, b, c}}, // one failure per attempt, each at the next file
    };
    // A retry must resume at the file that failed. In the last row attempt one fails at a, attempt
    // two stores a and fails at b, and attempt three stores b and c, so each file is asked for
    // once. Two failures stay below the three that would end the change.
    for (const Case& c0 : cases) {
        Fixture f;
        f.dispatcher.enqueue(Text(QStringLiteral("before")));
        f.store.failingFilesOnce = c0.failingOnce;
        f.dispatcher.enqueue(Files({a, b, c}));
        EXPECT_EQ(f.store.filesAsked, c0.asked);
        EXPECT_TRUE(f.host.failures.isEmpty());
        EXPECT_FALSE(f.host.lastCopied.isEmpty());
    }
}

/*
 * Runs the repository against a real temporary folder with a fake clock and a fixed item source,
 * and checks what it stores, limits, purges, converts and recovers. Most tests add items, then
 * load a second repository from the same folder, so that the rows compared come from the disk and
 * not from memory. The clock decides the last-use times, on which the limits and the purge by age
 * depend. The later tests damage, remove or cut short the files between two loads to see what
 * survives.
 */
#include "FakeClock.h"
#include "ItemFixtures.h"
#include "TempWorkingFolder.h"
#include "common/FileSizes.h"
#include "repository/ContainerFormat.h"
#include "repository/Repository.h"
#include "repository/ZipItemFile.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Stands in for the desktop. The window title is what CopiedFrom falls back to when an item's
// content names no origin of its own.
class FixedSource : public ItemSourceInfo {
public:
    QString ForegroundWindowTitle() const override { return "Editor - notes.txt"; }
    QString ClipboardOwnerAppName() const override { return "gedit"; }
};

// A repository on a temporary working folder, loaded as start-up loads it.
struct Repo {
    // These stand before repo so that they outlive it: members are destroyed in reverse order, and
    // the repository goes on using what it was given. Tests rely on that link, as a limit written
    // to settings applies to the next add without a reload.
    TempWorkingFolder t;
    IniObject settings;
    FakeClock clock;
    FixedSource source;
    std::unique_ptr<Repository> repo;

    Repo() { reopen(); }
    // Settings are saved first so that the load finds them on disk. The assignment destroys the
    // previous repository before LoadRepository runs, so two of them never load and save at once
    // here. A writer is put in before the load and thus covers the writes of loading too. The load
    // is expected to succeed, so a test of a failing load has to build its own Repository.
    void reopen(std::shared_ptr<ContainerWriter> writer = {}) {
        SaveSettings(t.folders.SettingsFolder, settings);
        repo = std::make_unique<Repository>(t.folders, settings, clock, source);
        if (writer) repo->setContainerWriter(writer);
        QString error;
        EXPECT_TRUE(repo->LoadRepository(true, &error)) << error.toStdString();
    }
    void set(const IntKey& key, qint64 v) { Write(settings, key, v); }
    void set(const BoolKey& key, bool v) { Write(settings, key, v); }
    ItemTable& table() { return repo->table(); }
    ItemRecord byId(qint32 id) { return *table().recordById(id); }
    // Moves the clock a minute on for each item, so no two share a last-use time and the limits
    // have a definite oldest row. The caption comes back without the line end added here: add("a")
    // stores "a\r\n" and captions() gives "a".
    qint32 add(const QString& text) {
        clock.advanceSecs(60);
        return repo->AddItem(text + "\r\n", ContentKind::Text).id;
    }
    QStringList captions() {
        QStringList out;
        for (int i = 0; i < table().rowCount(); ++i)
            out << table().row(i).Caption;
        return out;
    }
};

} // namespace

TEST(Repository, AddItemFillsTheRowAndItReachesTheDisk) {
    Repo r;
    QSignalSpy current(r.repo.get(), &Repository::currentChanged);
    const QString content = "first line\r\nsecond\r\n";
    const auto added = r.repo->AddItem(content, ContentKind::UrlOrEmail);
    ASSERT_GT(added.id, 0);
    EXPECT_TRUE(added.error.isEmpty());
    EXPECT_EQ(r.repo->currentId(), added.id);
    EXPECT_EQ(current.count(), 1);

    ItemRecord expected;
    expected.ID = added.id;
    expected.Caption = "first line";
    expected.TheContent = content;
    expected.LastUsed = r.clock.now();
    expected.CopiedFrom = "Editor - notes.txt";
    expected.ContentType = ContentKind::UrlOrEmail;
    expected.ApplicationName = "gedit";
    // The size of a text is its number of UTF-16 units divided by 1024, unrounded: 20 units here
    // give 0.01953125. That fraction is exact in binary, so the record can be compared with ==
    // even after the reload.
    expected.ItemSize = content.size() / 1024.0;
    EXPECT_EQ(r.byId(added.id), expected);

    r.reopen();
    ASSERT_EQ(r.table().rowCount(), 1);
    EXPECT_EQ(*r.table().record(0), expected);
}

TEST(Repository, BlankContentsAndHtmlWithoutTextAreNotStored) {
    Repo r;
    r.add("kept");
    // Nothing to show can mean no characters, only blanks and control characters, HTML source
    // without an html element, or a body holding just a space. An id of 0 tells the caller that no
    // row was made.
    struct Case {
        const char* content;
        qint32 kind;
    } cases[] = {{"", ContentKind::Text},
                 {" \t\x01\r\n\r\n", ContentKind::UrlOrEmail},
                 {"Version:0.9\r\n<p>no html line</p>\r\n", ContentKind::Html},
                 {"Version:0.9\r\n<html><body><b> </b></body></html>\r\n", ContentKind::Html}};
    for (const Case& c : cases) {
        const auto added = r.repo->AddItem(QString::fromUtf8(c.content), c.kind);
        EXPECT_EQ(added.id, 0) << c.content;
    }
    EXPECT_EQ(r.captions(), QStringList{"kept"});
}

// A text is stored as it was copied; its caption is its first line of text.
TEST(Repository, ATextIsStoredAsCopiedAndCaptionedByItsFirstLineOfText) {
    const struct {
        const char* content;
        const char* caption;
    } cases[] = {
        {"\nfirst line after an empty one\nsecond\n\n", "first line after an empty one"},
        {"    indented();\n    next();", "indented();"},
        {" \t\r\n  padded \t\r\nmore", "padded"},
    };
    // A new repository for each case, so that captions() holds that case's item alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        Repo r;
        const auto added = r.repo->AddItem(QString::fromUtf8(c.content), ContentKind::Text);
        ASSERT_NE(added.id, 0);
        EXPECT_EQ(r.repo->table().recordById(added.id)->TheContent, QString::fromUtf8(c.content));
        EXPECT_EQ(r.captions(), QStringList{QString::fromUtf8(c.caption)});
    }
}

TEST(Repository, HtmlSourceAddressGivesCopiedFrom) {
    Repo r;
    // The header name is matched without regard to letter case. A header that isn't a source
    // address leaves the window title in CopiedFrom.
    struct Case {
        QString header;
        QString copiedFrom;
    } cases[] = {{"SOURCEURL:https://example.org/a", "https://example.org/a"},
                 {"SourceURL:file:///tmp/x.html", "file:///tmp/x.html"},
                 {"Other:1", "Editor - notes.txt"}};
    int n = 0;
    for (const Case& c : cases) {
        // The running number makes each content different and appears in the caption, which shows
        // that the caption is taken from the body's text and not from the header lines.
        const QString html =
            "Version:0.9\r\n" + c.header + "\r\n<html><body>Hello " + QString::number(++n) + "</body></html>\r\n";
        const auto added = r.repo->AddItem(html, ContentKind::Html);
        ASSERT_GT(added.id, 0) << c.header.toStdString();
        EXPECT_EQ(r.byId(added.id).CopiedFrom, c.copiedFrom);
        EXPECT_EQ(r.byId(added.id).Caption, "Hello " + QString::number(n));
    }
    // A source line after the HTML has begun does not count.
    const auto late =
        r.repo->AddItem("Version:0.9\r\n<html><body>Late</body></html>\r\nSourceURL:http://x\r\n", ContentKind::Html);
    EXPECT_EQ(r.byId(late.id).CopiedFrom, "Editor - notes.txt");
}

TEST(Repository, FileItemsAreMeasuredWhereTheirCopyLies) {
    Repo r;
    const QString wf = r.t.folders.WorkingFolder;
    // The sizes are chosen for the rounding to whole KB: 2560 bytes are 2.5 and 1536 are 1.5, and
    // both must give 2. Cutting off would make the second 1, and rounding halves up would make the
    // first 3; only rounding a half to the even number fits both.
    TempWorkingFolder::WriteFile(wf + "image1.jpg", 2560);
    TempWorkingFolder::WriteFile(wf + "report.pdf", 1536);
    TempWorkingFolder::WriteFile(wf + "tree/a", 3000);
    TempWorkingFolder::WriteFile(wf + "tree/b/c", 1024);

    const auto image = r.repo->AddItem("image1.jpg\r\n", ContentKind::Image);
    EXPECT_EQ(r.byId(image.id).Caption, "image1.jpg");
    EXPECT_EQ(r.byId(image.id).CopiedFrom, "Editor - notes.txt");
    EXPECT_EQ(r.byId(image.id).ItemSize, 2);

    // Content and copy are separate here: caption and CopiedFrom come from the original path in
    // the content, the size from the copy named by the third argument.
    const auto file = r.repo->AddItem("/home/ann/docs/report.pdf\r\n", ContentKind::File, wf + "report.pdf");
    EXPECT_EQ(r.byId(file.id).Caption, "report.pdf");
    EXPECT_EQ(r.byId(file.id).CopiedFrom, "/home/ann/docs/");
    EXPECT_EQ(r.byId(file.id).ItemSize, 2);

    const auto folder = r.repo->AddItem("/home/ann/tree\r\n", ContentKind::Folder, wf + "tree");
    EXPECT_EQ(r.byId(folder.id).ItemSize, 4); // 3 + 1
    // A file that can't be found doesn't stop the item from being stored; its size becomes -1,
    // which keeps it apart from an empty file.
    const auto missing = r.repo->AddItem("/elsewhere/gone.txt\r\n", ContentKind::File, "gone.txt");
    EXPECT_EQ(r.byId(missing.id).ItemSize, -1);
}

TEST(Repository, ContentExistsIsExactAndMakesTheRowCurrentAndTouchMarksItUsed) {
    Repo r;
    const qint32 a = r.add("Alpha");
    r.add("beta");
    EXPECT_FALSE(r.repo->ContentExists("alpha\r\n")); // letter case matters
    EXPECT_FALSE(r.repo->ContentExists("Alpha"));     // no trimming or normalising
    EXPECT_FALSE(r.repo->ContentExists("Alpha\r\n "));
    // Adding beta made it current, and the three failed lookups must leave it so. Only a hit moves
    // the current row, which TouchCurrentItem then works on.
    EXPECT_NE(r.repo->currentId(), a);
    ASSERT_TRUE(r.repo->ContentExists("Alpha\r\n"));
    EXPECT_EQ(r.repo->currentId(), a);

    QSignalSpy shown(r.repo.get(), &Repository::lastCopiedChanged);
    r.clock.advanceSecs(3600);
    // The argument decides only whether the last copied caption is announced. Both calls count as
    // a use, hence one signal but a TimesUsed of 2 after the reload.
    r.repo->TouchCurrentItem(true);
    EXPECT_EQ(r.byId(a).TimesUsed, 1);
    EXPECT_EQ(r.byId(a).LastUsed, r.clock.now());
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).toString(), "Alpha");
    // The index must follow the new time as well: Alpha was added first, so before the touch beta
    // headed the order by last use.
    EXPECT_EQ(r.table().idsInIndex("LastUsed", 1), QList<qint32>{a});
    r.repo->TouchCurrentItem(false);
    EXPECT_EQ(shown.count(), 1);
    r.reopen();
    EXPECT_EQ(r.byId(a).TimesUsed, 2);

    // Two texts differing only in case are two items.
    r.add("ALPHA");
    EXPECT_EQ(r.table().rowCount(), 3);
}

TEST(Repository, ItemLimitDeletesLeastRecentlyUsedUnprotectedRows) {
    struct Case {
        const char* name;
        qint64 limitItems;
        bool protectAll;
        QStringList remaining;
    } cases[] = {{"three unprotected", 3, false, {"b", "c", "d"}},
                 {"three protected", 3, true, {"a", "b", "c", "d"}},
                 {"no limit", 0, false, {"a", "b", "c", "d"}}};
    for (const Case& c : cases) {
        Repo r;
        for (const char* text : {"a", "b", "c"}) {
            const qint32 id = r.add(text);
            ItemRecord row = r.byId(id);
            row.Protected = c.protectAll;
            r.table().post(row);
        }
        r.set(Keys::LimitItems, c.limitItems);
        // This add makes the fourth row and brings the limit into play. With a limit of 3 the
        // oldest, a, goes; if all older rows are protected the table is left over its limit; a
        // limit of 0 means none.
        r.add("d");
        EXPECT_EQ(r.captions(), c.remaining) << c.name;
        r.reopen();
        EXPECT_EQ(r.captions(), c.remaining) << c.name;
    }
}

TEST(Repository, LimitsFollowTheLastUseNotTheInsertion) {
    Repo r;
    const qint32 a = r.add("a");
    r.add("b");
    r.add("c");
    // Touching works on the current row, so a has to be made current first. Its last use is then
    // later than that of b and c, and with d added and a limit of 2 those two go, though a was
    // inserted before them.
    r.repo->setCurrentId(a);
    r.clock.advanceSecs(600);
    r.repo->TouchCurrentItem(false);
    r.set(Keys::LimitItems, 2);
    r.add("d");
    EXPECT_EQ(r.captions(), (QStringList{"a", "d"}));
}

TEST(Repository, SizeLimitGivesTheSameResultAsWalkingTheFolder) {
    Repo r;
    const QString wf = r.t.folders.WorkingFolder;
    for (int i = 1; i <= 6; ++i) {
        const QString name = QString("f%1.bin").arg(i);
        TempWorkingFolder::WriteFile(wf + name, 40 * 1024);
        r.clock.advanceSecs(60);
        const auto added = r.repo->AddItem(name + "\r\n", ContentKind::File);
        ASSERT_GT(added.id, 0);
        if (i == 2) { // protected files are counted but never deleted
            ItemRecord row = r.byId(added.id);
            row.Protected = true;
            r.table().post(row);
        }
    }
    // The six files make 240 KB. Deleting f1, f3 and f4 in order of last use brings that to 200,
    // 160 and 120; stopping one earlier would leave 160, over the limit. f2 is passed over, but
    // its 40 KB still count, which is why f4 has to go too.
    const qint64 limit = 130;
    r.set(Keys::LimitKB, limit);
    r.add("small text");
    // What a fresh walk says now agrees with the limit: within it, and no row deleted that need not be.
    EXPECT_LE(FolderSizeKB(wf, limit), limit);
    EXPECT_EQ(r.captions(), (QStringList{"f2.bin", "f5.bin", "f6.bin", "small text"}));
    // Deleting a row for the size limit must take its file along, or the folder would not shrink.
    for (const char* gone : {"f1.bin", "f3.bin", "f4.bin"})
        EXPECT_FALSE(QFileInfo::exists(wf + gone)) << gone;
    EXPECT_TRUE(QFileInfo::exists(wf + "f2.bin"));
}

TEST(Repository, PurgeByAgeRemovesRowsUnusedSinceMidnightDaysAgo) {
    Repo r;
    // Sets the clock, backwards too if need be, because AddItem takes the last-use time from it.
    // The protection is posted afterwards, as a new row starts without it.
    auto addAt = [&](const QString& text, QDateTime when, bool protect) {
        r.clock.set(when);
        const qint32 id = r.repo->AddItem(text + "\r\n", ContentKind::Text).id;
        ItemRecord row = r.byId(id);
        row.Protected = protect;
        r.table().post(row);
    };
    addAt("13th 23:59", QDateTime(QDate(2026, 5, 13), QTime(23, 59)), false);
    addAt("14th 00:00", QDateTime(QDate(2026, 5, 14), QTime(0, 0)), false);
    addAt("old but protected", QDateTime(QDate(2020, 1, 1), QTime(0, 0)), true);
    addAt("today", QDateTime(QDate(2026, 5, 15), QTime(8, 0)), false);
    // With one day, the border is midnight at the start of 14 May and not 24 hours before 10:00.
    // So 13 May 23:59 goes, while 14 May 00:00 lies on the border and stays. Zero days turns the
    // purge off.
    r.clock.set(QDateTime(QDate(2026, 5, 15), QTime(10, 0)));

    r.set(Keys::OlderThanDays, 0);
    EXPECT_EQ(r.repo->PurgeByAge(), 0);
    r.set(Keys::OlderThanDays, 1);
    EXPECT_EQ(r.repo->PurgeByAge(), 1);
    const QStringList kept{"14th 00:00", "old but protected", "today"};
    EXPECT_EQ(r.captions(), kept);
    r.reopen();
    EXPECT_EQ(r.captions(), kept);
}

TEST(Repository, DeleteItemFilesTouchesOnlyWhatTheItemOwns) {
    Repo r;
    const QString wf = r.t.folders.WorkingFolder;
    // Texts own no file, even when one bears their caption. For files and folders the zip setting
    // picks either the plain copy or the archive, and the other one stays. Kind 9 is an item with
    // an icon code beyond the seven built-in ones, and it still owns its file. An empty caption or
    // ".." would lead to the working folder itself or its parent, so nothing may be deleted for
    // them.
    struct Case {
        qint32 kind;
        const char* caption;
        bool zip;
        QStringList before;
        QStringList after; // of before, what must remain
    } cases[] = {
        {ContentKind::RichText, "notes", false, {"notes"}, {"notes"}},
        {ContentKind::Text, "notes", false, {"notes"}, {"notes"}},
        {ContentKind::File, "a.txt", false, {"a.txt", "a.txt-File.zip"}, {"a.txt-File.zip"}},
        {ContentKind::File, "a.txt", true, {"a.txt", "a.txt-File.zip"}, {"a.txt"}},
        {9, "pic.png", false, {"pic.png"}, {}},
        {ContentKind::Folder, "dir", false, {"dir/x", "dir/sub/y", "dir-Folder.zip"}, {"dir-Folder.zip"}},
        {ContentKind::Folder, "dir", true, {"dir/x", "dir-Folder.zip"}, {"dir/x"}},
        {ContentKind::Folder, "", false, {"keep/me"}, {"keep/me"}},
        {ContentKind::Folder, "..", false, {"keep/me"}, {"keep/me"}},
    };
    for (const Case& c : cases) {
        r.set(Keys::ZipFolder, c.zip);
        for (const QString& f : c.before)
            TempWorkingFolder::WriteFile(wf + f, 10);
        QString error;
        EXPECT_TRUE(r.repo->DeleteItemFiles(c.kind, c.caption, &error)) << error.toStdString();
        for (const QString& f : c.before)
            EXPECT_EQ(QFileInfo::exists(wf + f), c.after.contains(f))
                << c.kind << " " << c.caption << " " << f.toStdString();
        EXPECT_TRUE(QFileInfo::exists(r.t.folders.SettingsFolder));
        // Clears the leftovers, so that the next case starts with its own files only. For
        // "dir/sub/y" the first path part, dir, goes as a whole; for a plain file the folder call
        // finds no folder and QFile::remove does the work.
        for (const QString& f : c.before)
            QDir(wf + f.section('/', 0, 0)).removeRecursively(), QFile::remove(wf + f);
    }
}

TEST(Repository, ContentConversionRunsOnceAndNeverOnLineText) {
    Repo r;
    // A table written by an earlier version: comma text, without the line-text mark.
    ItemRecord old = TextItem("x", 1);
    old.TheContent = "a,\"b c\",d";
    ContainerFile(r.repo->containerPath()).rewrite({&old}, 2, false, nullptr);

    // The setting claims that the conversion has been done, so the comma text must come through
    // the load untouched.
    Write(r.settings, Keys::FixedContent, true);
    r.reopen();
    EXPECT_EQ(r.table().record(0)->TheContent, "a,\"b c\",d");

    // Now the conversion runs: each comma field becomes a line, and the quotes keep "b c" together
    // as one. The load then sets the setting itself, so that the next one leaves the content
    // alone.
    Write(r.settings, Keys::FixedContent, false);
    r.reopen();
    EXPECT_EQ(r.table().record(0)->TheContent, "a\r\nb c\r\nd\r\n");
    EXPECT_TRUE(Read(r.settings, Keys::FixedContent));

    // Writes the converted table together with its mark. From here the table itself tells that it
    // holds lines, whatever the setting says.
    r.repo->SaveItemTable();
    // The settings file is lost: the table's own mark keeps its lines whole.
    Write(r.settings, Keys::FixedContent, false);
    r.reopen();
    EXPECT_EQ(r.table().record(0)->TheContent, "a\r\nb c\r\nd\r\n");
}

// The load shows the built-in icons at once; the file items' icons follow from their files, read on a worker.
TEST(Repository, MissingIconFileIsRebuiltFromTheItemFiles) {
    Repo r;
    const QString wf = r.t.folders.WorkingFolder;
    QImage red(10, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    red.save(wf + "photo.png");
    TempWorkingFolder::WriteBytes(wf + "plain.unknownext", QByteArray("\0\1\2\3\0\1\2\3", 8)); // no known type
    const qint32 text = r.add("text item");
    const qint32 photo = r.repo->AddItem("photo.png\r\n", ContentKind::Image).id;
    // Differs from the stored file only in letter case. Its icon can't be built, so it has to keep
    // the plain image kind and must not borrow the other item's thumbnail.
    const qint32 caps = r.repo->AddItem("PHOTO.PNG\r\n", ContentKind::Image).id; // no such file
    const qint32 plain = r.repo->AddItem("plain.unknownext\r\n", ContentKind::File).id;
    // Adding the images built no thumbnails: the list still holds the seven built-in icons, codes
    // 0 to 6, so the first thumbnail gets code 7.
    ASSERT_EQ(r.repo->icons().count(), 7);

    // The missing file is what starts the rebuild; with it in place the load at the end of this
    // test leaves nothing pending.
    QFile::remove(r.repo->iconsPath());
    r.reopen();
    EXPECT_TRUE(QFileInfo::exists(r.repo->iconsPath()));
    EXPECT_EQ(r.repo->icons().count(), 7) << "the built-in icons, before any file is read";
    EXPECT_TRUE(r.repo->fileIconRebuildPending());
    // Runs the event loop until the worker's results have been taken over. The codes and the icon
    // count may be checked only after this.
    QTRY_VERIFY(!r.repo->fileIconRebuildPending());
    EXPECT_EQ(r.byId(text).ContentType, ContentKind::Text);
    EXPECT_EQ(r.byId(photo).ContentType, 7); // the thumbnail follows the built-in icons
    EXPECT_EQ(r.byId(caps).ContentType, ContentKind::Image);
    EXPECT_EQ(r.byId(plain).ContentType, ContentKind::File);
    ASSERT_EQ(r.repo->icons().count(), 8);
    EXPECT_EQ(r.repo->icons().image(7).size(), QSize(24, 24));
    EXPECT_EQ(r.repo->icons().image(7).pixelColor(12, 12), QColor(Qt::red));

    // The icon file holds the list as it is, and the new codes are saved with the items.
    r.reopen();
    EXPECT_FALSE(r.repo->fileIconRebuildPending());
    EXPECT_EQ(r.repo->icons().count(), 8);
    EXPECT_EQ(r.byId(photo).ContentType, 7);
}

// In a zipped working folder the files are read from their archives, without touching the working folder.
TEST(Repository, MissingIconFileIsRebuiltFromZippedItemFiles) {
    Repo r;
    r.set(Keys::ZipFolder, true);
    r.reopen();
    const QString wf = r.t.folders.WorkingFolder;
    QImage blue(30, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    blue.save(wf + "zipped.png");
    // Puts zipped.png-File.zip in place of the picture, while the item added below goes on using
    // the plain name. The rebuild therefore has to find the archive from the caption.
    ASSERT_TRUE(ZipItemFile(wf, wf + "zipped.png"));
    ASSERT_FALSE(QFileInfo::exists(wf + "zipped.png"));
    const qint32 zipped = r.repo->AddItem("zipped.png\r\n", ContentKind::Image).id;
    // A file stored before the folder was zipped stays as it is.
    QImage green(30, 10, QImage::Format_RGB32);
    green.fill(Qt::green);
    green.save(wf + "plain.png");
    const qint32 plain = r.repo->AddItem("plain.png\r\n", ContentKind::Image).id;

    QFile::remove(r.repo->iconsPath());
    r.reopen();
    QTRY_VERIFY(!r.repo->fileIconRebuildPending());
    // Thumbnails are numbered in the order of the items, not in the order their files happen to be
    // read: the zipped one is 7, the plain one 8.
    EXPECT_EQ(r.byId(zipped).ContentType, 7);
    EXPECT_EQ(r.repo->icons().image(7).pixelColor(12, 5), QColor(Qt::blue));
    EXPECT_EQ(r.byId(plain).ContentType, 8);
    EXPECT_EQ(r.repo->icons().image(8).pixelColor(12, 5), QColor(Qt::green));
    // The rebuild leaves no unpacked picture behind and doesn't zip the plain one.
    EXPECT_EQ(QDir(wf).entryList(QDir::Files, QDir::Name), (QStringList{"plain.png", "zipped.png-File.zip"}));
}

TEST(Repository, SwitchesToTheRecordedWorkingFolderAndCreatesItsSubfolders) {
    Repo r;
    r.add("in the default folder");
    QTemporaryDir other;
    // The slash at the end is needed, as folder names are joined to file names by plain
    // concatenation.
    const QString w = other.path() + "/";
    // Only the settings folder is made beforehand; Temp and Versions below it have to come from
    // the load.
    QDir().mkpath(w + "BrimoraSettings");
    IniObject home;
    home.writeString("General Settings", "CurrentWorkingFolder", w);
    // The default settings folder holds the pointer to the other working folder, so it has to be
    // written before the load that follows it.
    SaveSettings(r.t.folders.SettingsFolder, home);

    auto repo = std::make_unique<Repository>(r.t.folders, r.settings, r.clock, r.source);
    QSignalSpy switched(repo.get(), &Repository::workingFolderSwitched);
    ASSERT_TRUE(repo->LoadRepository(false));
    EXPECT_EQ(switched.count(), 1);
    // The switch is written into the folders object handed in, so its owner sees the new paths
    // too.
    EXPECT_EQ(r.t.folders.WorkingFolder, w);
    EXPECT_EQ(r.t.folders.SettingsFolder, w + "BrimoraSettings/");
    EXPECT_TRUE(QFileInfo(w + "BrimoraSettings/Temp").isDir());
    EXPECT_TRUE(QFileInfo(w + "BrimoraSettings/Versions").isDir());
    EXPECT_TRUE(repo->table().isEmpty());
    repo->AddItem("in the other folder\r\n", ContentKind::Text);
    EXPECT_TRUE(QFileInfo::exists(w + "BrimoraSettings/ClipboardContainer.stm"));
}

TEST(Repository, FailingWritesLoseNoEarlierRowAndCatchUpLater) {
    Repo r;
    r.add("one");
    r.add("two");
    auto failing = std::make_shared<FailingWriter>();
    r.reopen(failing);
    // The writer gives out after 0, 5 or 40 bytes, which covers a write that never starts and
    // writes that break off part way. The item still gets an id and stays in memory; the error
    // text alone tells that it isn't on disk.
    for (qint64 allowed : {0, 5, 40}) {
        failing->allowedBytes = allowed;
        const auto added = r.repo->AddItem(QString("lost %1\r\n").arg(allowed), ContentKind::Text);
        EXPECT_GT(added.id, 0);
        EXPECT_FALSE(added.error.isEmpty());
        Repo reader; // a second program run on the same files sees every earlier row
        reader.t.folders = r.t.folders;
        // Loads from the shared folder instead of the reader's own. As reopen expects the load to
        // succeed, a broken-off write may not make the table unreadable either.
        reader.reopen();
        EXPECT_EQ(reader.captions(), (QStringList{"one", "two"}));
    }
    // Lifts the limit. The next add has to write the three rows that failed before as well as its
    // own, in their old order.
    failing->allowedBytes = -1;
    r.add("three");
    r.reopen();
    EXPECT_EQ(r.captions(), (QStringList{"one", "two", "lost 0", "lost 5", "lost 40", "three"}));
}

TEST(Repository, DamagedTableLoadsWhatItCanAndKeepsTheFileAside) {
    Repo r;
    for (const char* t : {"one", "two", "three"})
        r.add(t);
    QByteArray bytes = TempWorkingFolder::ReadBytes(r.repo->containerPath());
    // The row added last ends the file. Going back by its encoded length and 20 bytes more lands
    // inside the record of the second row, where one bit is flipped.
    const qsizetype inSecond = bytes.size() - ContainerFormat::EncodePut(r.table().row(2)).size() - 20;
    bytes[inSecond] = static_cast<char>(bytes[inSecond] ^ 0x20);
    TempWorkingFolder::WriteBytes(r.repo->containerPath(), bytes);

    auto repo = std::make_unique<Repository>(r.t.folders, r.settings, r.clock, r.source);
    QSignalSpy problems(repo.get(), &Repository::problem);
    QString error;
    EXPECT_FALSE(repo->LoadRepository(true, &error));
    EXPECT_TRUE(error.contains("kept as")) << error.toStdString();
    EXPECT_EQ(problems.count(), 1);
    // Loading stops at the damaged record, so the third row is given up too, although its own
    // bytes are whole.
    EXPECT_EQ(repo->table().rowCount(), 1);
    const QStringList aside = QDir(r.t.folders.SettingsFolder).entryList({"ClipboardContainer.stm.damaged-*"});
    ASSERT_EQ(aside.size(), 1);
    // The file set aside must equal the damaged one byte for byte, so that nothing more is lost by
    // the load.
    EXPECT_EQ(TempWorkingFolder::ReadBytes(r.t.folders.SettingsFolder + aside[0]), bytes);
    // What loaded was written as a fresh file.
    EXPECT_EQ(ContainerFile(r.repo->containerPath()).load(true).rows.size(), 1u);
}

/*
 * Tests two tools that work on a whole data folder: a check that removes records, files, old
 * versions and icons that do not match each other, and an import that copies items from another
 * data folder. Data builds a repository on temporary folders; a test adds rows and files, runs a
 * tool and compares the table in memory, the table on disk, the folder listing and the log. Source
 * sets up a second repository the same way for the import to read. In both, settings reach the
 * disk before the repository is built and loaded, and rows come after that.
 */
#include "FakeClock.h"
#include "ItemFixtures.h"
#include "TempWorkingFolder.h"
#include "repository/DataCheck.h"
#include "repository/Import.h"
#include "repository/Repository.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A repository on a temporary data folder, loaded as start-up loads it.
struct Data {
    TempWorkingFolder t;
    IniObject settings;
    FakeClock clock;
    ItemSourceInfo source;
    std::unique_ptr<Repository> repo;
    QStringList log;

    // The two settings the check depends on are written into the settings object and saved to disk
    // before the repository is made from them. Changing them later in a test would leave the
    // object, the disk and the loaded repository out of step.
    explicit Data(bool zip = false, int versionsToKeep = 1) {
        Write(settings, Keys::ZipFolder, zip);
        Write(settings, Keys::FileVersionsToKeep, versionsToKeep);
        SaveSettings(t.folders.SettingsFolder, settings);
        repo = std::make_unique<Repository>(t.folders, settings, clock, source);
        EXPECT_TRUE(repo->LoadRepository(true));
    }
    QString w(const QString& name) const { return t.folders.WorkingFolder + name; }
    // Without a content the caption doubles as the content. The returned ID stays usable with
    // findById() after other rows have gone, which a row number would not.
    qint32 add(const QString& caption, qint32 kind, const QString& content = {}) {
        ItemRecord r = TextItem(content.isEmpty() ? caption : content);
        r.Caption = caption;
        r.ContentType = kind;
        return repo->table().append(r);
    }
    // The path may name folders that do not exist yet, such as "Kept/inside.txt"; the tests rely
    // on WriteBytes to make them. The bytes contain the path, so two files never hold the same
    // text by accident.
    void file(const QString& path) { TempWorkingFolder::WriteBytes(w(path), "bytes of " + path.toUtf8()); }
    // The log hook captures this, so the hooks must not outlive the Data object. Lines pile up in
    // log over several runs on the same object.
    DataToolHooks hooks() {
        DataToolHooks h;
        h.log = [this](const QString& line) { log << line; };
        return h;
    }
    // Passes no clock, so a file written a moment ago counts as a stray like an old one. The tests
    // that put down files and expect them gone at once depend on this.
    DataCheck::Result check() { return check(nullptr, hooks()); }
    DataCheck::Result check(const Clock* since, const DataToolHooks& h) {
        return DataCheck(*repo, settings, since, h).Run();
    }
    QStringList captions() const {
        QStringList out;
        for (int i = 0; i < repo->table().rowCount(); ++i)
            out << repo->table().row(i).Caption;
        return out;
    }
    // Hidden entries are listed too, so leftovers with a leading dot would show up in a
    // comparison. Without QDir::System, sockets and FIFOs are not listed.
    QStringList entries(const QString& folder) const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // What a fresh start reads back from the disk.
    QStringList storedCaptions() const {
        // Goes through the static reader and not through repo, so a tool that changed the table in
        // memory without saving it is noticed.
        QStringList out;
        for (const auto& r : Repository::ReadItemTable(t.folders.SettingsFolder).rows)
            out << r->Caption;
        return out;
    }
};

} // namespace

// Each record is kept or deleted by its caption and by its file or folder, plain or zipped.
TEST(DataCheck, RecordsWithoutCaptionOrFileAreDeleted) {
    // A file or folder kind needs its counterpart on disk, of the right sort: "Odd" exists as a
    // file, so the folder record goes. With zipping on, the name carries the kind: caption "Y" of
    // a folder is looked for as "Y-Folder.zip", and "Z-File.zip" does not serve a folder "Z". Kind
    // 9 is a number above the named kinds used here and is treated as a file.
    const struct {
        const char* name;
        bool zip;
        QString caption;
        qint32 kind;
        QString onDisk; // created in the data folder ("name/" a folder)
        bool kept;
    } cases[] = {
        {"empty caption", false, "", ContentKind::Text, "", false},
        {"blank caption of a file item", false, "   ", ContentKind::File, "", false},
        {"text never looks at files", false, "notes.txt", ContentKind::Text, "", true},
        {"rich text keeps its kind", false, "letter", ContentKind::RichText, "", true},
        {"html", false, "page", ContentKind::Html, "", true},
        {"file there", false, "a.txt", ContentKind::File, "a.txt", true},
        {"file missing", false, "b.txt", ContentKind::File, "", false},
        {"own icon, file there", false, "c.png", 9, "c.png", true},
        {"image missing", false, "image4.jpg", ContentKind::Image, "", false},
        {"folder there", false, "Docs", ContentKind::Folder, "Docs/", true},
        {"folder missing", false, "Gone", ContentKind::Folder, "", false},
        {"a file where the folder should be", false, "Odd", ContentKind::Folder, "Odd", false},
        {"name climbing out", false, "../a.txt", ContentKind::File, "", false},
        {"zipped file", true, "X", ContentKind::File, "X-File.zip", true},
        {"zipped folder", true, "Y", ContentKind::Folder, "Y-Folder.zip", true},
        {"zipped folder under the file's name", true, "Z", ContentKind::Folder, "Z-File.zip", false},
        {"zipped, not converted yet", true, "p.txt", ContentKind::File, "p.txt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Data d(c.zip);
        if (c.onDisk.endsWith('/'))
            QDir().mkpath(d.w(c.onDisk));
        else if (!c.onDisk.isEmpty())
            d.file(c.onDisk);
        // The ID is kept from before the check, because afterwards the row may be gone and
        // findById() is what tells.
        const qint32 id = d.add(c.caption, c.kind);
        const DataCheck::Result result = d.check();
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_EQ(d.repo->table().findById(id).has_value(), c.kept);
        EXPECT_EQ(d.storedCaptions().size(), c.kept ? 1 : 0);
        // Records are checked first, so the first line of the log belongs to the one record.
        // value(0) gives an empty string for an empty log, which makes the comparison fail instead
        // of reading past the end.
        EXPECT_EQ(d.log.value(0), "Checking " + c.caption + (c.kept ? ": OK" : ": Deleted"));
        // A deleted record counts as one problem, also where something of the wrong sort lies
        // under its name, as with "Odd" and "Z-File.zip".
        EXPECT_EQ(result.problems, c.kept ? 0 : 1);
    }
}

TEST(DataCheck, StrayFilesAndFoldersGoAndTheProgramsOwnStay) {
    // The same rows and files go through both settings, so a difference in the outcome comes from
    // zipping alone.
    for (bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "zipped" : "plain");
        Data d(zip);
        d.add("kept.txt", ContentKind::File);
        d.add("Kept", ContentKind::Folder);
        d.add("X", ContentKind::File);
        d.add("Y", ContentKind::Folder);
        d.file("kept.txt");
        d.file("Kept/inside.txt");
        d.file("X-File.zip");
        d.file("Y-Folder.zip");
        d.file("stray.txt");
        d.file("Stray Folder/deep/file.txt");
        d.file("S-File.zip");
        d.file(QString(StagingMark) + "copy-in-progress");
        // The settings folder lies inside the data folder, under the name "BrimoraSettings". A
        // file in it that no record knows must survive, or the check would delete the program's
        // own data.
        d.file("BrimoraSettings/other.txt");
        const DataCheck::Result result = d.check();
        EXPECT_TRUE(result.error.isEmpty());
        // Plain: the zips are strays; zipped: the plain folder of "Kept" stays (folders are not zipped items'),
        // and a plain file that an item names is one not converted yet.
        const QStringList expected =
            zip ? QStringList{QString(StagingMark) + "copy-in-progress",
                              "BrimoraSettings",
                              "Kept",
                              "Stray Folder",
                              "X-File.zip",
                              "Y-Folder.zip",
                              "kept.txt"}
                : QStringList{QString(StagingMark) + "copy-in-progress", "BrimoraSettings", "Kept", "kept.txt"};
        // Both lists are sorted by the same rule, because the order QDir gives need not match that
        // of QStringList::sort(). Only which names are left is compared.
        QStringList sortedExpected = expected;
        sortedExpected.sort();
        QStringList actual = d.entries(d.t.folders.WorkingFolder);
        actual.sort();
        EXPECT_EQ(actual, sortedExpected);
        EXPECT_TRUE(QFileInfo::exists(d.t.folders.SettingsFolder + "other.txt"));
        EXPECT_TRUE(d.log.contains("Checking " + d.w("stray.txt") + ": Deleted"));
        EXPECT_TRUE(d.log.contains("Checking " + d.w(zip ? "X-File.zip" : "kept.txt") + ": OK"));
        if (!zip) {
            EXPECT_FALSE(d.log.contains("Checking " + d.w("BrimoraSettings") + ": OK"));
            EXPECT_EQ(result.problems, 7); // the rows X and Y; stray.txt, Stray Folder and the three zips
        }
        // With zipping on, the four rows all find their content: X and Y as zips, kept.txt and
        // Kept in plain form.
        EXPECT_EQ(d.repo->table().rowCount(), zip ? 4 : 2); // plain: X and Y have no plain file or folder
    }
}

TEST(DataCheck, VersionsBeyondTheOnesKeptGo) {
    // The number to keep includes the current file, so 1 leaves no old copy and 3 leaves the two
    // numbered 0 and 1.
    const struct {
        int keep;
        QStringList left;
    } cases[] = {
        {1, {}},
        {3, {"0;doc.txt", "1;doc.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keep);
        Data d(false, c.keep);
        d.add("doc.txt", ContentKind::File);
        d.file("doc.txt");
        // Besides numbers in and beyond the range, there is a version of an item that does not
        // exist and one whose prefix is no number. Those two go whatever the setting is.
        for (const char* v : {"0;doc.txt", "1;doc.txt", "2;doc.txt", "7;doc.txt", "0;gone.txt", "x;doc.txt"})
            TempWorkingFolder::WriteBytes(d.t.folders.VersionsFolder + v, "old");
        const DataCheck::Result result = d.check();
        EXPECT_EQ(d.entries(d.t.folders.VersionsFolder), c.left);
        // Six files are put down, so keeping 3 gives 6 - 2 = 4 problems. The record doc.txt has
        // its file and adds none.
        EXPECT_EQ(result.problems, 6 - int(c.left.size()));
        EXPECT_TRUE(d.log.contains("Checking " + d.t.folders.VersionsFolder + "0;gone.txt: Deleted"));
    }
}

TEST(DataCheck, UnusedIconsGoAndTheKindsAboveMoveDown) {
    Data d;
    IconList& icons = d.repo->icons();
    // Fills the list up to the indexes 0 to 10. The hue is 30 times the index, at most 300 and so
    // within the range of fromHsv(), and gives each added picture a colour of its own, by which it
    // can be found again after moving.
    while (icons.count() < 11) {
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(QColor::fromHsv(icons.count() * 30, 200, 200));
        icons.append(image);
    }
    // Copies are taken before the check, since the same pictures have other indexes afterwards.
    const QImage eight = icons.image(8), ten = icons.image(10);
    // A record's kind is also the index of its icon here. Kinds 8 and 10 are in use, 7 and 9 are
    // not.
    const qint32 a = d.add("eight.png", 8), b = d.add("ten.png", 10), text = d.add("text", ContentKind::Text);
    d.file("eight.png");
    d.file("ten.png");
    const DataCheck::Result result = d.check();
    EXPECT_EQ(result.problems, 2);
    ASSERT_EQ(icons.count(), 9);
    EXPECT_EQ(d.repo->table().findById(a)->ContentType, 7);
    EXPECT_EQ(d.repo->table().findById(b)->ContentType, 8);
    EXPECT_EQ(d.repo->table().findById(text)->ContentType, ContentKind::Text);
    EXPECT_EQ(icons.image(7), eight);
    EXPECT_EQ(icons.image(8), ten);
    // The index in a line is the one at that moment. Picture 7 is deleted; 8 moves to 7 and is OK;
    // 9, by then at 8, is deleted; 10 moves to 8 and is OK. That makes two problems, and the
    // records' kinds change from 8 to 7 and from 10 to 8. The lower icons appear in no line.
    const QStringList iconLines = d.log.filter("Checking image");
    EXPECT_EQ(iconLines, (QStringList{"Checking image: 7: Deleted", "Checking image: 7: OK",
                                      "Checking image: 8: Deleted", "Checking image: 8: OK"}));
    // Stored: a fresh start reads the same list and kinds.
    IconList reread;
    reread.setFilePath(d.repo->iconsPath());
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.count(), 9);
    for (const auto& r : Repository::ReadItemTable(d.t.folders.SettingsFolder).rows)
        if (r->ID == b) {
            EXPECT_EQ(r->ContentType, 8);
        }
}

TEST(DataCheck, NothingWrongReadsZeroProblems) {
    Data d;
    d.add("hello", ContentKind::Text);
    const DataCheck::Result result = d.check();
    EXPECT_EQ(result.problems, 0);
    EXPECT_EQ(DataCheck::ProblemsText(result.problems), "0 Problems were found and fixed");
}

// Capture goes on while the check runs: an item added meanwhile, and a file copied in meanwhile, stay.
TEST(DataCheck, WhatArrivesWhileItRunsIsKept) {
    Data d;
    // Five more than one batch, so the records take at least two batches and there is a gap in
    // which something can arrive.
    for (int i = 0; i < DataTools::BatchSize + 5; ++i)
        d.add(QStringLiteral("gone%1.txt").arg(i), ContentKind::File);
    // A real clock is handed over as the start of the check, not the FakeClock the repository
    // uses. With it, arriving.txt stays although no record names it.
    SystemClock now;
    DataToolHooks h = d.hooks();
    int calls = 0;
    qint32 late = 0;
    // The hook receives each piece of work on the table and has to call it, or that work is not
    // done. Here the new files and the row are put in just before the second piece runs.
    h.onTable = [&](const std::function<void()>& work) {
        if (++calls == 2) { // between two batches of the records
            d.file("late.txt");
            late = d.add("late.txt", ContentKind::File);
            d.file("arriving.txt"); // copied in, its row not added yet
        }
        work();
    };
    const DataCheck::Result result = d.check(&now, h);
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_EQ(d.captions(), QStringList{"late.txt"});
    EXPECT_TRUE(QFileInfo::exists(d.w("late.txt")));
    EXPECT_TRUE(QFileInfo::exists(d.w("arriving.txt")));
    // Just the records made at the start count; neither late.txt nor arriving.txt is a problem.
    EXPECT_EQ(result.problems, DataTools::BatchSize + 5);
    EXPECT_NE(late, 0);
}

TEST(DataCheck, CancelStopsBetweenRecordsAndKeepsWhatIsDone) {
    Data d;
    for (int i = 0; i < 3 * DataTools::BatchSize; ++i)
        d.add(QStringLiteral("gone%1.txt").arg(i), ContentKind::File);
    d.file("stray.txt");
    DataToolHooks h = d.hooks();
    int asked = 0;
    // Stop is asked once for each record. The first BatchSize + 10 questions get false and let one
    // record go each; the next one ends the run. With a batch of 100, 110 of 300 rows would be
    // deleted and 190 left, which is 2 * 100 - 10.
    h.stop = [&] { return ++asked > DataTools::BatchSize + 10; };
    const DataCheck::Result result = d.check(nullptr, h);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.problems, DataTools::BatchSize + 10);
    EXPECT_EQ(d.repo->table().rowCount(), 2 * DataTools::BatchSize - 10);
    // The cancel falls in the middle of a batch, and the ten deletions of that unfinished batch
    // must be on disk as well.
    EXPECT_EQ(d.storedCaptions().size(), 2 * DataTools::BatchSize - 10);
    EXPECT_TRUE(QFileInfo::exists(d.w("stray.txt"))); // the later steps did not run
}

namespace {

// A source data folder with its own table and files.
struct Source {
    TempWorkingFolder t;
    IniObject settings;
    FakeClock clock;
    ItemSourceInfo info;
    std::unique_ptr<Repository> repo;
    Source() {
        SaveSettings(t.folders.SettingsFolder, settings);
        repo = std::make_unique<Repository>(t.folders, settings, clock, info);
        EXPECT_TRUE(repo->LoadRepository(true));
    }
    // Group and Favorite are set on each item, so a test can see that the import carries over more
    // than caption and content.
    qint32 add(const QString& caption, qint32 kind, const QString& content) {
        ItemRecord r = TextItem(content);
        r.Caption = caption;
        r.ContentType = kind;
        r.TheContent = content;
        r.Group = "Work";
        r.Favorite = true;
        return repo->table().append(r);
    }
    QString folder() const { return t.folders.WorkingFolder; }
};

// Gives a copy of the first row with this caption, or nothing. After two imports "hello" stands in
// the table twice, and the earlier row is the one looked at.
std::optional<ItemRecord> ByCaption(const ItemTable& table, const QString& caption) {
    for (int i = 0; i < table.rowCount(); ++i)
        if (table.row(i).Caption == caption) return table.record(i);
    return std::nullopt;
}

} // namespace

TEST(Import, ItemsArriveWithTheirKindsAndCollidingNamesAreNumbered) {
    Data d;
    Source s;
    // The link and the mail address are stored as Text, and "plain words" as UrlOrEmail. They
    // arrive with these kinds exchanged, because the import judges such text by its content and
    // not by the stored kind.
    s.add("hello", ContentKind::Text, "hello\r\n");
    s.add("http://example.org", ContentKind::Text, "http://example.org\r\n");
    s.add("ann@example.org", ContentKind::Text, "ann@example.org\r\n");
    s.add("plain words", ContentKind::UrlOrEmail, "plain words\r\n");
    s.add("Page", ContentKind::Html, "<b>Page</b>");
    s.add("Letter", ContentKind::RichText, "{\\rtf1 Letter}");
    s.add("photo.jpg", ContentKind::Image, "/home/ann/Pictures/photo.jpg\r\n");
    s.add("Docs", ContentKind::Folder, "/home/ann/Docs\r\n");
    // The picture and folder are copied from the source data folder under their captions. The
    // paths in the items' contents are just text and need not exist.
    TempWorkingFolder::WriteBytes(s.folder() + "photo.jpg", "jpeg bytes");
    TempWorkingFolder::WriteBytes(s.folder() + "Docs/a.txt", "a");
    TempWorkingFolder::WriteBytes(s.folder() + "Docs/sub/b.txt", "b");
    d.file("photo.jpg"); // taken: the first import numbers the picture already
    d.add("photo.jpg", ContentKind::Image, "/elsewhere/photo.jpg");

    // A taken name gets a number, and a file's extension is repeated after it: photo.jpg becomes
    // photo.jpg1.jpg, then photo.jpg2.jpg. Docs is free in the first round and becomes Docs1 in
    // the second. The rows add up to 1 + 2 * 8 = 17.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const Import::Result result = Import(*d.repo, d.hooks()).Run(s.folder());
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_EQ(result.imported, 8);
    }
    const ItemTable& table = d.repo->table();
    EXPECT_EQ(table.rowCount(), 17);
    EXPECT_EQ(ByCaption(table, "hello")->ContentType, ContentKind::Text);
    EXPECT_EQ(ByCaption(table, "http://example.org")->ContentType, ContentKind::UrlOrEmail);
    EXPECT_EQ(ByCaption(table, "ann@example.org")->ContentType, ContentKind::UrlOrEmail);
    EXPECT_EQ(ByCaption(table, "plain words")->ContentType, ContentKind::Text);
    EXPECT_EQ(ByCaption(table, "Page")->ContentType, ContentKind::Html);
    EXPECT_EQ(ByCaption(table, "Page")->TheContent, "<b>Page</b>");
    EXPECT_EQ(ByCaption(table, "Letter")->ContentType, ContentKind::RichText);
    EXPECT_EQ(ByCaption(table, "Letter")->Group, "Work");
    EXPECT_TRUE(ByCaption(table, "Letter")->Favorite);
    const auto first = ByCaption(table, "photo.jpg1.jpg");
    ASSERT_TRUE(first);
    // The last part of the path in the content is renamed together with the caption and the file,
    // so the three keep agreeing.
    EXPECT_EQ(first->TheContent, "/home/ann/Pictures/photo.jpg1.jpg\r\n");
    EXPECT_GE(first->ContentType, ContentKind::Image);
    ASSERT_TRUE(ByCaption(table, "photo.jpg2.jpg"));
    EXPECT_TRUE(ByCaption(table, "Docs"));
    EXPECT_EQ(ByCaption(table, "Docs1")->TheContent, "/home/ann/Docs1\r\n");
    EXPECT_EQ(TempWorkingFolder::ReadBytes(d.w("photo.jpg1.jpg")), "jpeg bytes");
    EXPECT_EQ(TempWorkingFolder::ReadBytes(d.w("photo.jpg2.jpg")), "jpeg bytes");
    EXPECT_EQ(TempWorkingFolder::ReadBytes(d.w("Docs1/sub/b.txt")), "b");
    EXPECT_EQ(d.storedCaptions().size(), 17);
    // A finished import leaves no journal. That is why the second round imports the eight items
    // anew instead of resuming.
    EXPECT_FALSE(QFileInfo::exists(Import::JournalPath(d.t.folders)));
    EXPECT_EQ(d.entries(d.t.folders.WorkingFolder),
              (QStringList{"BrimoraSettings", "Docs", "Docs1", "photo.jpg", "photo.jpg1.jpg", "photo.jpg2.jpg"}));
}

TEST(Import, RefusesWhatCannotBeImported) {
    Data d;
    Source s, zipped;
    // The setting changes on disk after the repository has loaded, which is enough, since
    // CannotImport() is given a folder and not a repository.
    Write(zipped.settings, Keys::ZipFolder, true);
    SaveSettings(zipped.t.folders.SettingsFolder, zipped.settings);
    // Leads to the data folder in use under a different path, so comparing the two paths as text
    // would not recognise it.
    const QString link = s.t.appFolder() + "/link-to-current";
    ASSERT_TRUE(QFile::link(d.t.folders.WorkingFolder, link));
    const QString plainFolder = s.t.appFolder() + "/plain";
    QDir().mkpath(plainFolder);
    const struct {
        const char* name;
        QString source;
        bool refused, silent;
    } cases[] = {
        {"nothing given", "  ", true, true},
        {"no folder", s.t.appFolder() + "/none", true, true},
        {"no data folder", plainFolder, true, true},
        {"the folder in use", d.t.folders.WorkingFolder, true, false},
        {"the folder in use by another path", link, true, false},
        {"zipped", zipped.folder(), true, false},
        {"another data folder", s.folder(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A reason is returned for silent refusals too; the flag only tells the two sorts apart.
        // It is compared just for refused sources.
        bool silent = false;
        const QString why = Import::CannotImport(d.t.folders, c.source, &silent);
        EXPECT_EQ(!why.isEmpty(), c.refused) << why.toStdString();
        if (c.refused) {
            EXPECT_EQ(silent, c.silent);
        }
    }
}

TEST(Import, AnItemWhoseNameWouldLeaveTheDataFolderIsSkipped) {
    Data d;
    Source s;
    s.add("../outside.txt", ContentKind::File, "x");
    s.add("ok.txt", ContentKind::File, "ok.txt");
    s.add("missing.txt", ContentKind::File, "missing.txt");
    // The file does exist where the caption points, so the item is skipped for its name and not
    // for want of a file. missing.txt covers the other case, and neither stops the import.
    TempWorkingFolder::WriteBytes(s.t.appFolder() + "/outside.txt", "secret");
    TempWorkingFolder::WriteBytes(s.folder() + "ok.txt", "ok");
    const Import::Result result = Import(*d.repo, d.hooks()).Run(s.folder());
    EXPECT_EQ(result.imported, 1);
    EXPECT_EQ(result.skipped.size(), 2);
    EXPECT_EQ(d.captions(), QStringList{"ok.txt"});
    EXPECT_FALSE(QFileInfo::exists(d.t.appFolder() + "/outside.txt"));
}

// A copy that fails stops the import with the file's name; what was done stays, and starting again goes on
// where it stopped without copying anything twice.
TEST(Import, AFailedCopyStopsAndARetryGoesOnWhereItStopped) {
    Data d;
    Source s;
    s.add("one.txt", ContentKind::File, "one.txt");
    s.add("Broken", ContentKind::Folder, "Broken");
    s.add("after", ContentKind::Text, "after");
    TempWorkingFolder::WriteBytes(s.folder() + "one.txt", "1");
    TempWorkingFolder::WriteBytes(s.folder() + "Broken/a.txt", "a");
    // A socket cannot be copied (opening it fails), even for root.
    const QString socketPath = s.folder() + "Broken/socket";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(socketPath);
    // Strictly less leaves room for the closing zero byte, which the zeroed address already holds.
    // The path includes the temporary folder, so its length varies.
    ASSERT_LT(encoded.size(), qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, encoded.constData(), std::size_t(encoded.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const Import::Result failed = Import(*d.repo, d.hooks()).Run(s.folder());
    EXPECT_TRUE(failed.error.contains("Broken/socket")) << failed.error.toStdString();
    EXPECT_EQ(failed.imported, 1);
    EXPECT_EQ(d.storedCaptions(), QStringList{"one.txt"});
    // Nothing of the half-copied folder is left, neither under its own name nor under a staging
    // name.
    EXPECT_EQ(d.entries(d.t.folders.WorkingFolder), (QStringList{"BrimoraSettings", "one.txt"}));

    ::close(fd);
    // Closing a bound socket does not remove its entry from the folder, so it is deleted here;
    // otherwise the retry would fail at the same place.
    QFile::remove(socketPath);
    // A new Import object is used, so what it knows of the first run comes from what that run left
    // behind. It counts one.txt as resumed and imports the remaining two, in the source's order.
    const Import::Result retried = Import(*d.repo, d.hooks()).Run(s.folder());
    EXPECT_TRUE(retried.error.isEmpty());
    EXPECT_EQ(retried.resumed, 1);
    EXPECT_EQ(retried.imported, 2);
    EXPECT_EQ(d.storedCaptions(), (QStringList{"one.txt", "Broken", "after"}));
    EXPECT_EQ(d.entries(d.t.folders.WorkingFolder), (QStringList{"BrimoraSettings", "Broken", "one.txt"}));
}

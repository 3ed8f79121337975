// What the repository must never lose or mix up: the size limit, files changed behind its back, files it
// cannot read, a full disk, the item numbers, its own folders and the permissions of what it writes.
#include "FakeClock.h"
#include "ItemFixtures.h"
#include "SmallDisk.h"
#include "TempWorkingFolder.h"
#include "browse/StoredCopy.h"
#include "common/AppFolders.h"
#include "common/FileSizes.h"
#include "repository/ContainerFile.h"
#include "repository/ImageItems.h"
#include "repository/Repository.h"
#include "repository/ZipArchive.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Gives constant answers, so the items do not depend on which windows are open on the machine
// running the tests.
class FixedSource : public ItemSourceInfo {
public:
    QString ForegroundWindowTitle() const override { return "Editor"; }
    QString ClipboardOwnerAppName() const override { return "gedit"; }
};

// A repository on a set of folders, loaded as start-up loads it.
struct Repo {
    // The repository is built in the body, after settings, clock and source have been constructed,
    // because it is handed all three.
    explicit Repo(Folders f) : folders(std::move(f)) { reopen(); }
    Folders folders;
    IniObject settings;
    FakeClock clock;
    FixedSource source;
    // Declared last and so destroyed first, while the settings, clock and source it was given
    // still exist.
    std::unique_ptr<Repository> repo;

    // Settings go to disk first, so the settings file exists for the tests that look at it. The
    // new repository replaces the old one before it loads, and a given writer is in place before
    // loading too. Without a writer argument the new repository uses its own, which is how a test
    // gets rid of a failing one.
    void reopen(std::shared_ptr<ContainerWriter> writer = {}) {
        SaveSettings(folders.SettingsFolder, settings);
        repo = std::make_unique<Repository>(folders, settings, clock, source);
        if (writer) repo->setContainerWriter(writer);
        repo->LoadRepository(true);
    }
    ItemTable& table() { return repo->table(); }
    // Each item comes a minute after the one before, so their times differ. That minute also
    // counts towards the waiting time of the folder size recount. The line ending belongs to the
    // content only; captions are compared without it.
    Repository::AddResult add(const QString& text) {
        clock.advanceSecs(60);
        return repo->AddItem(text + "\r\n", ContentKind::Text);
    }
    QStringList captions() {
        QStringList out;
        for (int i = 0; i < table().rowCount(); ++i)
            out << table().row(i).Caption;
        return out;
    }
    // What the next run of the program finds on disk.
    QStringList captionsOnDisk() {
        // Reads the path through a separate ContainerFile, so a row that exists only in the
        // repository's memory does not show up here.
        QStringList out;
        for (const auto& r : ContainerFile(repo->containerPath()).load(true).rows)
            out << r->Caption;
        return out;
    }
};

struct TempRepo {
    // Must stand before r, which copies its folders, and is destroyed after it, so the repository
    // is gone before the folder object.
    TempWorkingFolder t;
    Repo r{t.folders};
};

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type. The struct
// starts zeroed, so a path that cannot be examined gives 0, which equals neither mode expected
// below.
mode_t Mode(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(RepositorySafety, ASizeLimitJustBelowTheFolderDeletesOnlyWhatItMust) {
    TempRepo t;
    Repo& r = t.r;
    // Each text is a little over 1000 characters, so one row stands for about 1 KB in the sums
    // below.
    for (int i = 0; i < 300; ++i)
        ASSERT_GT(r.add(QString("text %1 ").arg(i) + QString(1000, 'x')).id, 0);
    const QString wf = t.t.folders.WorkingFolder;
    // Measured after the rows are stored, so the limit is 5 KB under what the folder really holds
    // and the next item has to push some out.
    const qint64 limit = FolderSizeKB(wf) - 5;
    Write(r.settings, Keys::LimitKB, limit);

    r.add("one more");
    EXPECT_GE(r.table().rowCount(), 290); // about 5 KB of 1 KB texts, not the whole history
    EXPECT_LT(r.table().rowCount(), 300);
    EXPECT_TRUE(r.captions().contains("one more"));

    // Over many more items the history stays near the limit on disk, and never empties.
    const qint64 slack = 64 + 4; // dead bytes of the item file waiting for its compaction
    // Without trimming, these texts would add about 400 KB. The row count is checked after each
    // one, so a moment of deleting too much is caught even if later items fill the table again.
    for (int i = 0; i < 400; ++i) {
        r.add(QString("later %1 ").arg(i) + QString(1000, 'y'));
        ASSERT_GE(r.table().rowCount(), 250) << i;
    }
    // The bound is 68 KB of slack plus 2, so at most 70 KB over the limit.
    EXPECT_LE(FolderSizeKB(wf), limit + slack + 2);
    // Loading again shows that the file holds the trimmed history too, not just the table in
    // memory.
    r.reopen();
    EXPECT_GE(r.table().rowCount(), 250);
}

TEST(RepositorySafety, RecountingTheFolderSizeHappensAtMostOncePerMinuteNeverPerRow) {
    TempRepo t;
    Repo& r = t.r;
    for (int i = 0; i < 50; ++i)
        r.add(QString("row %1 ").arg(i) + QString(1000, 'x'));
    WorkingFolderSize& size = r.repo->folderSize();
    const qint64 counted = size.totalKB();
    // Read after totalKB(), so a walk which that call may have caused is already in the count.
    const int walks = size.walks();

    // Another program writes below the working folder: the total is stale, and recounted once a minute.
    TempWorkingFolder::WriteFile(t.t.folders.WorkingFolder + "written by others.bin", 100 * 1024);
    r.repo->workingFolderChanged();
    // Only 10 seconds on, the old total is still given although it is marked stale; with the next
    // 60 seconds the wait is over.
    r.clock.advanceSecs(10);
    EXPECT_EQ(size.totalKB(), counted);
    r.clock.advanceSecs(60);
    // The foreign file has 100 * 1024 bytes, so the total grows by at least 100 KB.
    EXPECT_GE(size.totalKB(), counted + 100);
    EXPECT_EQ(size.walks(), walks + 1);

    // A limit that deletes many rows walks the folder no more than once.
    r.repo->workingFolderChanged();
    r.clock.advanceSecs(120);
    Write(r.settings, Keys::LimitKB, FolderSizeKB(t.t.folders.WorkingFolder) - 30);
    // Taken after the limit is worked out, so only walks caused by the next add are counted.
    const int before = size.walks();
    r.add("trims about thirty rows");
    // About thirty rows of 1 KB have to go; a walk for each row would show here as some thirty.
    EXPECT_LE(size.walks(), before + 1);
    EXPECT_LT(r.table().rowCount(), 50);
}

TEST(RepositorySafety, AnItemFileChangedBehindTheProgramsBackIsWrittenAfresh) {
    // The program keeps the file open: one removed or replaced by another program still gives the rows'
    // contents for the fresh file. One cut in place has lost the records cut off: those rows go, and the user
    // is told; every other row and every change of the run is kept, and so is the item stored last, whose
    // content is still at hand.
    const struct {
        const char* what;
        std::function<void(const QString& path)> change;
        QStringList kept;
    } cases[] = {
        {"removed", [](const QString& p) { QFile::remove(p); }, {"one", "two", "three", "four"}},
        {"replaced",
         [](const QString& p) {
             TempWorkingFolder::WriteBytes(p + ".other", "other bytes");
             std::rename(qPrintable(p + ".other"), qPrintable(p));
         },
         {"one", "two", "three", "four"}},
        {"emptied", [](const QString& p) { QFile(p).resize(0); }, {"two", "three", "four"}},
        {"cut inside the first record",
         [](const QString& p) {
             QFile(p).resize(
                 ContainerFile(p).load(true, ContainerFile::LoadMode::RowsOnly).storedRows.at(0).location.offset + 10);
         },
         {"two", "three", "four"}},
    };
    for (const auto& c : cases) {
        TempRepo t;
        Repo& r = t.r;
        QStringList problems;
        QObject::connect(r.repo.get(), &Repository::problem, [&](const QString& m) { problems << m; });
        r.add("one");
        r.add("two");
        c.change(r.repo->containerPath());
        const auto added = r.add("three");
        EXPECT_GT(added.id, 0) << c.what;
        EXPECT_TRUE(added.error.isEmpty()) << c.what << ": " << added.error.toStdString();
        r.add("four");
        EXPECT_EQ(r.captionsOnDisk(), c.kept) << c.what;
        EXPECT_EQ(r.captions(), c.kept) << c.what;
        EXPECT_EQ(problems.size(), c.kept.size() < 4 ? 1 : 0) << c.what << ": " << problems.join(' ').toStdString();
    }
}

TEST(RepositorySafety, AnItemFileThatCannotBeReadIsKeptAsideNeverWrittenOver) {
    TempRepo t;
    Repo& r = t.r;
    r.add("one");
    r.add("two");
    const QString path = r.repo->containerPath();
    const QByteArray original = TempWorkingFolder::ReadBytes(path);

    ContainerFile file(path);
    // Declared outside the block because the result is examined after the shortage of descriptors
    // has ended; reading the files back needs descriptors again.
    ContainerLoadResult loaded;
    {
        FileDescriptorsUsedUp noFiles; // "too many open files" while loading
        loaded = file.load();
    }
    // A file that could not be opened gets the same status as one with bad content, although its
    // bytes are whole.
    EXPECT_EQ(loaded.status, ContainerLoadResult::Status::Damaged);
    EXPECT_TRUE(loaded.error.contains("Cannot read")) << loaded.error.toStdString();
    ASSERT_FALSE(loaded.setAsidePath.isEmpty()) << loaded.error.toStdString();
    // The message names the new place, so whoever reads it can find the file.
    EXPECT_TRUE(loaded.error.contains(loaded.setAsidePath));

    // The next save writes a new file; the unread one is still there, whole.
    const ItemRecord later = TextItem("later", 1);
    // Writes to the path the original had. Had the original stayed there, this would have replaced
    // it.
    ASSERT_TRUE(file.rewrite({&later}, 2, true, nullptr));
    EXPECT_EQ(TempWorkingFolder::ReadBytes(loaded.setAsidePath), original);
}

TEST(RepositorySafety, ASettingsFileThatCannotBeReadIsKeptAsideNeverWrittenOver) {
    TempWorkingFolder t;
    IniObject settings;
    // A value worth keeping: the bytes saved here are what the file set aside must still hold at
    // the end.
    Write(settings, Keys::LimitItems, 77);
    ASSERT_TRUE(SaveSettings(t.folders.SettingsFolder, settings));
    const QString path = t.folders.SettingsFile();
    const QByteArray original = TempWorkingFolder::ReadBytes(path);

    IniObject loaded;
    SettingsReadResult read;
    {
        FileDescriptorsUsedUp noFiles;
        read = LoadSettings(path, loaded);
    }
    EXPECT_TRUE(read.error.contains("cannot be read")) << read.error.toStdString();
    ASSERT_FALSE(read.keptAsidePath.isEmpty());
    // Changes the settings left after the failed read and saves them to the same folder, the step
    // that would destroy the old file if it were still in place.
    Write(loaded, Keys::CopyText, false);
    ASSERT_TRUE(SaveSettings(t.folders.SettingsFolder, loaded));
    EXPECT_EQ(TempWorkingFolder::ReadBytes(read.keptAsidePath), original);
}

TEST(RepositorySafety, ChangesWaitingAtCloseAreSavedAndAFailedSaveIsRetried) {
    TempRepo t;
    Repo& r = t.r;
    r.add("one");
    // Shared with the repository, so the test can change what the disk accepts while the
    // repository is using the writer.
    auto failing = std::make_shared<FailingWriter>();
    r.reopen(failing);

    // A save the disk refused: the row waits, and reaches the disk at close.
    failing->allowedBytes = 0;
    EXPECT_FALSE(r.add("refused at first").error.isEmpty());
    // With 0 each write was refused; -1 lets them through again, as the save below shows.
    failing->allowedBytes = -1;
    // Lifting the refusal writes nothing by itself: the row stays queued until something saves.
    EXPECT_TRUE(r.repo->store().hasPending());
    EXPECT_TRUE(r.repo->SavePendingChanges());
    EXPECT_EQ(r.captionsOnDisk(), (QStringList{"one", "refused at first"}));

    // Changes made with saving detached (an icon rebuild, a content conversion) are saved at close too.
    r.repo->store().setAutoSave(false);
    // Works on a copy of the record; the table learns of the change through post().
    ItemRecord row = *r.table().findById(r.table().row(0).ID);
    row.Group = "rebuilt";
    r.table().post(row);
    // Attaching again must not lose what was posted in between; the save that follows has to find
    // that row.
    r.repo->store().setAutoSave(true);
    ASSERT_TRUE(r.repo->SavePendingChanges());
    // Opened without the failing writer, so the group name checked next has been loaded from disk.
    r.reopen();
    EXPECT_EQ(r.table().row(0).Group, "rebuilt");
}

TEST(RepositorySafety, ItemNumbersNeverWrapRoundOrRepeat) {
    // With MaxItemId - 1 stored, one number is free: the first add gets MaxItemId and the second
    // is refused. With MaxItemId stored, the first add is refused already.
    for (const qint32 highest : {MaxItemId - 1, MaxItemId}) {
        TempRepo t;
        Repo& r = t.r;
        const ItemRecord stored = TextItem("restored", highest);
        // Written straight to the file, because append() hands out its own numbers and ignores the
        // one in the record.
        ASSERT_TRUE(ContainerFile(r.repo->containerPath()).rewrite({&stored}, highest, true, nullptr));
        r.reopen();
        const int free = highest < MaxItemId ? 1 : 0;
        for (int i = 0; i < free; ++i)
            EXPECT_EQ(r.add(QString("new %1").arg(i)).id, highest + 1 + i);
        const auto refused = r.add("no number left");
        EXPECT_EQ(refused.id, 0);
        EXPECT_FALSE(refused.error.isEmpty());
        // The refused item leaves no row behind, so there are 2 rows in the first round and 1 in
        // the second.
        EXPECT_EQ(r.table().rowCount(), 1 + free);
        EXPECT_EQ(r.table().findById(highest)->Caption, "restored");
        r.reopen();
        EXPECT_EQ(r.table().rowCount(), 1 + free);
    }
}

TEST(RepositorySafety, TheProgramsOwnEntriesAreNeverDeletedAsItems) {
    // The names cover the settings folder in two spellings, a staging name at the front and a
    // temporary marker in the middle, so the protection cannot rest on one exact match.
    const QStringList ownNames = {"BrimoraSettings", "brimorasettings", ".brimora-staging-1x", "a.brimora-tmp-xy"};
    for (const QString& caption : ownNames) {
        TempRepo t;
        Repo& r = t.r;
        ItemRecord crafted = TextItem(caption, 0);
        // As a Folder item its caption is the name of a folder, so deleting the row puts the
        // folder of that name at stake.
        crafted.ContentType = ContentKind::Folder;
        crafted.Caption = caption;
        // Goes into the table directly, without the steps AddItem takes for a captured item.
        r.table().append(crafted);
        const QString own = t.t.folders.WorkingFolder + caption;
        QDir().mkpath(own);
        TempWorkingFolder::WriteBytes(own + "/kept", "x");
        // With room for one item, the next add has to drop the crafted row.
        Write(r.settings, Keys::LimitItems, 1);
        r.add("pushes the crafted row out");
        // The row itself does go; only the folder and its content are spared.
        EXPECT_EQ(r.captions(), QStringList{"pushes the crafted row out"}) << caption.toStdString();
        EXPECT_TRUE(QFileInfo::exists(own + "/kept")) << caption.toStdString();
        EXPECT_TRUE(QFileInfo::exists(t.t.folders.SettingsFile())) << caption.toStdString();
    }
}

TEST(RepositorySafety, DataFoldersAndFilesAreTheOwnersOnly) {
    TempWorkingFolder t;
    for (const QString& folder : {t.folders.WorkingFolder, t.folders.SettingsFolder, t.folders.TempFolder})
        ::chmod(QFile::encodeName(folder).constData(), 0755); // as an earlier version left them
    // With this mask, files and folders created with the usual modes would come out as 0644 and
    // 0755, so the 0600 and 0700 below have to be set on purpose. The mask belongs to the whole
    // process, hence the old one is put back.
    const mode_t oldMask = ::umask(022);
    QString error;
    ASSERT_TRUE(CreateDataFolders(t.folders, &error)) << error.toStdString();
    Repo r(t.folders);
    r.add("one");
    // A compaction between two adds, so the mode is checked on a file that has been through both
    // ways of writing.
    r.repo->store().compact();
    r.add("two");
    ::umask(oldMask);
    for (const QString& folder :
         {t.folders.WorkingFolder, t.folders.SettingsFolder, t.folders.TempFolder, t.folders.VersionsFolder})
        EXPECT_EQ(Mode(folder), mode_t(0700)) << folder.toStdString();
    for (const QString& file : {r.repo->containerPath(), r.repo->iconsPath(), t.folders.SettingsFile()})
        EXPECT_EQ(Mode(file), mode_t(0600)) << file.toStdString();
}

TEST(RepositorySafety, LeftoversOfAStoppedCopyOrWriteAreRemovedAtStart) {
    TempRepo t;
    Repo& r = t.r;
    const Folders& f = t.t.folders;
    TempWorkingFolder::WriteFile(f.WorkingFolder + ".brimora-staging-k3j/inner/big.bin", 50 * 1024);
    TempWorkingFolder::WriteFile(f.WorkingFolder + ".brimora-staging-q1", 10);
    TempWorkingFolder::WriteFile(f.SettingsFolder + "BrimoraSettings.stm.brimora-tmp-AbC123", 10);
    TempWorkingFolder::WriteFile(f.WorkingFolder + "kept.txt", 10);
    // The zip library's own temporary files: the archive's name, a dot and six random letters or digits.
    TempWorkingFolder::WriteFile(f.WorkingFolder + "a.txt-File.zip.AbC123", 10);
    TempWorkingFolder::WriteFile(f.WorkingFolder + "Docs-Folder.zip.x9Y8z7", 10);
    TempWorkingFolder::WriteFile(f.WorkingFolder + "notes.zip.AbC123", 10); // an item's name, not ours
    r.reopen();
    EXPECT_FALSE(QFileInfo::exists(f.WorkingFolder + "a.txt-File.zip.AbC123"));
    EXPECT_FALSE(QFileInfo::exists(f.WorkingFolder + "Docs-Folder.zip.x9Y8z7"));
    EXPECT_TRUE(QFileInfo::exists(f.WorkingFolder + "notes.zip.AbC123"));
    EXPECT_FALSE(QFileInfo::exists(f.WorkingFolder + ".brimora-staging-k3j"));
    EXPECT_FALSE(QFileInfo::exists(f.WorkingFolder + ".brimora-staging-q1"));
    EXPECT_FALSE(QFileInfo::exists(f.SettingsFolder + "BrimoraSettings.stm.brimora-tmp-AbC123"));
    EXPECT_TRUE(QFileInfo::exists(f.WorkingFolder + "kept.txt"));
}

TEST(RepositorySafety, AFullDiskKeepsTheItemFileWholeThroughACompaction) {
    SmallDisk disk(768);
    if (!disk.isMounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
    const Folders folders = Folders::ForAppFolder(disk.path());
    QString error;
    ASSERT_TRUE(CreateDataFolders(folders, &error)) << error.toStdString();
    Repo r(folders);
    for (int i = 0; i < 60; ++i)
        ASSERT_GT(r.add(QString("row %1 ").arg(i) + QString(1500, 'z')).id, 0);
    const QByteArray before = TempWorkingFolder::ReadBytes(r.repo->containerPath());

    disk.fill();
    // The file must stay as it was byte for byte, so a compaction may not touch it before the new
    // copy is complete.
    EXPECT_FALSE(r.repo->store().compact(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(TempWorkingFolder::ReadBytes(r.repo->containerPath()), before);
    const auto refused = r.add("while the disk is full");
    EXPECT_FALSE(refused.error.isEmpty());
    // The refused row is in memory only, and no part of it has reached the file.
    EXPECT_EQ(r.captionsOnDisk().size(), 60);

    disk.makeRoom();
    r.add("after room was made");
    const QStringList onDisk = r.captionsOnDisk();
    // 60 rows from before, the one refused and the new one: the next successful add takes the
    // waiting row along without a separate save.
    EXPECT_EQ(onDisk.size(), 62);
    EXPECT_TRUE(onDisk.contains("while the disk is full"));
}

TEST(RepositorySafety, APictureCopiedWhileTheDiskIsFullMakesNoItemAndNoEmptyFile) {
    SmallDisk disk(512);
    if (!disk.isMounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
    const Folders folders = Folders::ForAppFolder(disk.path());
    QString error;
    ASSERT_TRUE(CreateDataFolders(folders, &error)) << error.toStdString();
    Repo r(folders);
    ImageItems images(*r.repo, r.settings);
    QImage picture(120, 90, QImage::Format_RGB32);
    // The remainders keep each channel within 0 to 255; x = 40 gives 280 % 256 = 24 for red. The
    // changing colours also keep the JPEG from shrinking to almost nothing.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));

    disk.fill();
    for (int attempt = 0; attempt < 3; ++attempt) { // the capture tries three times
        EXPECT_FALSE(images.AddImageItem(picture, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(r.table().rowCount(), 0);
    EXPECT_TRUE(QDir(folders.WorkingFolder).entryList({"image*"}, QDir::Files | QDir::Hidden).isEmpty());

    disk.makeRoom();
    ASSERT_TRUE(images.AddImageItem(picture, &error)) << error.toStdString();
    // The first number is still free, so the three failed attempts used up no name.
    EXPECT_EQ(r.captionsOnDisk(), QStringList{"image1.jpg"});
    EXPECT_GT(QFileInfo(folders.WorkingFolder + "image1.jpg").size(), 0);
}

// ZipFolder may say another form than the one an item's copy is in (a settings file that was reset, a
// conversion that stopped half-way): copy back finds the copy in whichever form it is, and deleting the
// item deletes it, leaving no archive behind.
TEST(RepositorySafety, AnItemsCopyIsFoundInWhicheverFormItIsOnDisk) {
    const struct {
        const char* name;
        bool settingZipped;
        bool storedZipped;
        bool folder;
    } cases[] = {
        {"file zipped, setting off", false, true, false}, {"folder zipped, setting off", false, true, true},
        {"file plain, setting on", true, false, false},   {"folder plain, setting on", true, false, true},
        {"file zipped, setting on", true, true, false},   {"file plain, setting off", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkingFolder t;
        Repo r(t.folders);
        Write(r.settings, Keys::ZipFolder, c.settingZipped);
        const QString wf = t.folders.WorkingFolder;
        const QString source = t.appFolder() + (c.folder ? "src/Docs" : "src/a.txt");
        if (c.folder)
            TempWorkingFolder::WriteBytes(source + "/inner.txt", "inside");
        else
            TempWorkingFolder::WriteBytes(source, "alpha");
        const QString caption = c.folder ? "Docs" : "a.txt";
        QString error;
        if (c.storedZipped) {
            ASSERT_TRUE(c.folder ? ZipArchive::ZipFolderContents(source, wf + "Docs-Folder.zip", &error)
                                 : ZipArchive::ZipFile(source, wf + "a.txt-File.zip", "a.txt", &error))
                << error.toStdString();
        } else {
            ASSERT_TRUE(QFile::rename(source, wf + caption));
        }
        const qint32 kind = c.folder ? ContentKind::Folder : 1;
        const auto added = r.repo->AddItem(t.appFolder() + "src/" + caption + "\r\n", kind);
        ASSERT_GT(added.id, 0) << added.error.toStdString();

        const StoredCopyResult copy =
            MaterialiseStoredCopy(t.folders, c.settingZipped, c.folder, caption, t.folders.TempFolder, false);
        ASSERT_TRUE(copy.ok()) << copy.error.toStdString();
        EXPECT_EQ(TempWorkingFolder::ReadBytes(c.folder ? copy.path + "/inner.txt" : copy.path),
                  c.folder ? "inside" : "alpha");

        const Repository::DeleteOutcome deleted = r.repo->DeleteItems({added.id});
        EXPECT_EQ(deleted.deleted, 1) << deleted.error.toStdString();
        EXPECT_EQ(QDir(wf).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"BrimoraSettings"});
    }
}

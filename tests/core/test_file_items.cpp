#include "FakeClock.h"
#include "TempWorkingFolder.h"
#include "repository/FileItems.h"
#include "repository/Repository.h"
#include "repository/ZipArchive.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "test_file_items_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace filetest;

namespace {

// A repository on a temporary working folder, and a folder outside it where the copied files live.
struct Files {
    // The order of the members matters: settings, clock and source are handed to the repository,
    // and the repository to files. On destruction files therefore goes before the repository, and
    // the temporary folders go after both.
    TempWorkingFolder t;
    QTemporaryDir outsideDir;
    IniObject settings;
    FakeClock clock;
    ItemSourceInfo source;
    std::unique_ptr<Repository> repo;
    std::unique_ptr<FileItems> files;
    QStringList questions;
    // Cancel is the default so that a question the test did not expect stores nothing.
    SizeAnswer answer = SizeAnswer::Cancel;

    // The settings file is written before the repository loads, so one is in place by then. The
    // check is an EXPECT because the fatal assertions of GoogleTest cannot be used in a
    // constructor.
    Files() {
        SaveSettings(t.folders.SettingsFolder, settings);
        repo = std::make_unique<Repository>(t.folders, settings, clock, source);
        QString error;
        EXPECT_TRUE(repo->LoadRepository(true, &error)) << error.toStdString();
        files = std::make_unique<FileItems>(*repo, settings);
    }
    QString outside(const QString& relative = {}) const { return outsideDir.path() + "/" + relative; }
    QString wf(const QString& name = {}) const { return t.folders.WorkingFolder + name; }
    QString versions(const QString& name = {}) const { return t.folders.VersionsFolder + name; }
    void set(const IntKey& key, qint64 v) { Write(settings, key, v); }
    void set(const BoolKey& key, bool v) { Write(settings, key, v); }

    AddFileResult add(const QString& path, bool copyFromWithin = false, const ByteProgress& progress = {}) {
        clock.advanceSecs(60);
        return files->AddFileItem(
            path, copyFromWithin,
            [this](const QString& question) {
                questions << question;
                return answer;
            },
            progress);
    }
    bool stored(const QString& path) {
        const AddFileResult r = add(path);
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        return r.handled;
    }
    int count() const { return repo->table().rowCount(); }
    ItemRecord current() const { return *repo->table().recordById(repo->currentId()); }
    QStringList versionFiles() const {
        return QDir(t.folders.VersionsFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The content of a stored file, plain or zipped.
    QByteArray storedFile(const QString& name) const {
        const QString archive = wf(name + "-File.zip");
        if (!QFile::exists(archive)) return ReadFile(wf(name));
        QTemporaryDir out;
        QString error;
        EXPECT_TRUE(ZipArchive::ExtractFirstFile(archive, out.filePath("x"), &error)) << error.toStdString();
        return ReadFile(out.filePath("x"));
    }
    // Files left by interrupted work: staging names or libzip's temporary archives.
    QStringList leftovers() const {
        QStringList found;
        for (const QString& root : {wf(), versions()})
            for (const QString& name : QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                if (name.startsWith(".brimora-staging") || name.contains(".zip.")) found << name;
        return found;
    }
};

} // namespace

TEST(FileItems, NewFileAndFolderItemsInPlainMode) {
    Files f;
    WriteFile(f.outside("A/report.docx"), NoiseBytes(3000));
    QFile::setPermissions(f.outside("A/report.docx"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Three days back, so that a copy stamped with the present time would be noticed. The time is
    // set after the content is written, since a later write would change it, and the block closes
    // the file before it is stored.
    const QDateTime modified = QFileInfo(f.outside("A/report.docx")).lastModified().addDays(-3);
    {
        QFile file(f.outside("A/report.docx"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    ASSERT_TRUE(f.stored(f.outside("A/report.docx")));
    ASSERT_EQ(f.count(), 1);
    const ItemRecord file = f.current();
    EXPECT_EQ(file.Caption, "report.docx");
    EXPECT_EQ(file.TheContent, f.outside("A/report.docx"));
    EXPECT_EQ(file.CopiedFrom, f.outside("A/"));
    EXPECT_GE(file.ContentType, ContentKind::File);
    EXPECT_NE(file.ContentType, ContentKind::Folder);
    // Sizes are kept in KB: 3000 / 1024 is 2.93 and counts as 3.
    EXPECT_EQ(file.ItemSize, 3);
    EXPECT_EQ(ReadFile(f.wf("report.docx")), ReadFile(f.outside("A/report.docx")));
    EXPECT_EQ(QFileInfo(f.wf("report.docx")).lastModified(), modified) << "the copy keeps the time of the file";

    WriteFile(f.outside("A/Project/readme.txt"), "top");
    WriteFile(f.outside("A/Project/src/main.cpp"), "int main() {}");
    // An empty folder has no file to bring it along, so it reaches the copy only when folders are
    // made for their own sake. Snapshot lists folders as entries and would show the gap.
    QDir().mkpath(f.outside("A/Project/empty"));
    ASSERT_TRUE(f.stored(f.outside("A/Project/"))) << "a trailing slash names the same folder";
    ASSERT_EQ(f.count(), 2);
    EXPECT_EQ(f.current().Caption, "Project");
    EXPECT_EQ(f.current().TheContent, f.outside("A/Project"));
    EXPECT_EQ(f.current().ContentType, ContentKind::Folder);
    EXPECT_EQ(Snapshot(f.wf("Project")), Snapshot(f.outside("A/Project")));
    EXPECT_TRUE(f.leftovers().isEmpty()) << f.leftovers().join(' ').toStdString();
}

TEST(FileItems, NewFileAndFolderItemsInZippedMode) {
    Files f;
    f.set(Keys::ZipFolder, true);
    WriteFile(f.outside("A/report.docx"), "report");
    WriteFile(f.outside("A/Project/src/main.cpp"), "int main() {}");
    ASSERT_TRUE(f.stored(f.outside("A/report.docx")));
    ASSERT_TRUE(f.stored(f.outside("A/Project")));
    EXPECT_EQ(f.count(), 2);
    // The listing holds every visible file, which also proves that no plain copy was left beside
    // the archives. The ending tells a stored file from a stored folder.
    EXPECT_EQ(QDir(f.wf()).entryList(QDir::Files), (QStringList{"Project-Folder.zip", "report.docx-File.zip"}));
    EXPECT_FALSE(QFileInfo::exists(f.wf("Project")));
    QStringList names;
    QString error;
    ASSERT_TRUE(ZipArchive::EntryNames(f.wf("report.docx-File.zip"), &names, &error));
    EXPECT_EQ(names, QStringList{"report.docx"});
    EXPECT_EQ(f.storedFile("report.docx"), "report");
    ASSERT_TRUE(ZipArchive::ExtractAll(f.wf("Project-Folder.zip"), f.outside("out"), &error));
    EXPECT_EQ(Snapshot(f.outside("out")), Snapshot(f.outside("A/Project")));
    EXPECT_TRUE(f.leftovers().isEmpty());
}

// A file copied again from its folder renews the stored copy; the earlier contents become versions
// 0, 1, ... up to FileVersionsToKeep - 2, in both storage modes.
TEST(FileItems, VersionsOfAFileCopiedAgainFromTheSameFolder) {
    for (const bool zipped : {false, true}) {
        SCOPED_TRACE(zipped ? "zipped" : "plain");
        Files f;
        f.set(Keys::ZipFolder, zipped);
        // Three states in all: the stored copy and versions 0 and 1. On a renewal the stored
        // content becomes 0 and the former 0 becomes 1; when v4 arrives, v1 would have to become 2
        // and is dropped.
        f.set(Keys::FileVersionsToKeep, 3);
        const QString path = f.outside("A/report.docx");
        WriteFile(path, "v1");
        ASSERT_TRUE(f.stored(path));
        const qint32 id = f.current().ID;
        // Clears the current item, otherwise the check after the renewal would pass without the
        // renewal having done anything.
        f.repo->setCurrentId(0);

        WriteFile(path, "v2");
        ASSERT_TRUE(f.stored(path));
        EXPECT_EQ(f.count(), 1);
        EXPECT_EQ(f.repo->currentId(), id) << "the renewed item becomes current";
        EXPECT_EQ(f.storedFile("report.docx"), "v2");
        EXPECT_EQ(f.versionFiles(), QStringList{"0;report.docx"});
        // Read directly in both modes: a version is kept as a plain file even when the stored copy
        // is zipped.
        EXPECT_EQ(ReadFile(f.versions("0;report.docx")), "v1");

        WriteFile(path, "v3");
        ASSERT_TRUE(f.stored(path));
        EXPECT_EQ(f.versionFiles(), (QStringList{"0;report.docx", "1;report.docx"}));
        EXPECT_EQ(ReadFile(f.versions("0;report.docx")), "v2");
        EXPECT_EQ(ReadFile(f.versions("1;report.docx")), "v1");

        WriteFile(path, "v4");
        ASSERT_TRUE(f.stored(path));
        EXPECT_EQ(f.count(), 1);
        EXPECT_EQ(f.storedFile("report.docx"), "v4");
        EXPECT_EQ(f.versionFiles(), (QStringList{"0;report.docx", "1;report.docx"}));
        EXPECT_EQ(ReadFile(f.versions("0;report.docx")), "v3");
        EXPECT_EQ(ReadFile(f.versions("1;report.docx")), "v2");
        if (zipped) {
            EXPECT_FALSE(QFileInfo::exists(f.wf("report.docx"))) << "no plain copy beside the archive";
        }
        EXPECT_TRUE(f.leftovers().isEmpty());
    }
}

TEST(FileItems, FewerVersionsToKeepPrunesOnTheNextCopy) {
    Files f;
    const QString path = f.outside("A/report.docx");
    WriteFile(path, "stored");
    ASSERT_TRUE(f.stored(path));
    // Versions 0 to 3 are laid down by hand, as a larger setting would have left them. With two
    // states to keep, the next copy puts the content "stored" in place 0 and the four old ones
    // have to go.
    for (int v = 0; v <= 3; ++v)
        WriteFile(f.versions(QString::number(v) + ";report.docx"), QByteArray::number(v));
    WriteFile(f.versions("0;other.docx"), "other item");

    f.set(Keys::FileVersionsToKeep, 2);
    WriteFile(path, "new");
    ASSERT_TRUE(f.stored(path));
    EXPECT_EQ(f.versionFiles(), (QStringList{"0;other.docx", "0;report.docx"}));
    EXPECT_EQ(ReadFile(f.versions("0;report.docx")), "stored");

    // Keeping one state only deletes every version of the name, in subfolders too; "REPORT.docx" is
    // another file (names differ in letter case), whose versions stay.
    WriteFile(f.versions("old/5;report.docx"), "x");
    WriteFile(f.versions("old/5;REPORT.docx"), "x");
    f.set(Keys::FileVersionsToKeep, 1);
    WriteFile(path, "newest");
    ASSERT_TRUE(f.stored(path));
    EXPECT_EQ(f.versionFiles(), QStringList{"0;other.docx"});
    EXPECT_FALSE(QFileInfo::exists(f.versions("old/5;report.docx")));
    EXPECT_TRUE(QFileInfo::exists(f.versions("old/5;REPORT.docx")));
    EXPECT_EQ(f.storedFile("report.docx"), "newest");
}

// A stored copy deleted behind the program's back: the next copy from the same folder stores the new
// content again (there is no earlier content to keep as a version) instead of failing for ever.
TEST(FileItems, MissingStoredCopyIsRenewedWithoutAVersion) {
    for (const bool zipped : {false, true}) {
        SCOPED_TRACE(zipped ? "zipped" : "plain");
        Files f;
        f.set(Keys::ZipFolder, zipped);
        f.set(Keys::FileVersionsToKeep, 3);
        const QString path = f.outside("A/report.docx");
        WriteFile(path, "v1");
        ASSERT_TRUE(f.stored(path));
        QFile::remove(f.wf(zipped ? "report.docx-File.zip" : "report.docx"));
        WriteFile(path, "v2");
        ASSERT_TRUE(f.stored(path));
        EXPECT_EQ(f.count(), 1);
        EXPECT_EQ(f.storedFile("report.docx"), "v2");
        EXPECT_TRUE(f.versionFiles().isEmpty());
    }
}

TEST(FileItems, SameFolderAgainMergesIntoTheStoredFolder) {
    for (const bool zipped : {false, true}) {
        SCOPED_TRACE(zipped ? "zipped" : "plain");
        Files f;
        f.set(Keys::ZipFolder, zipped);
        WriteFile(f.outside("A/Docs/a.txt"), "old a");
        WriteFile(f.outside("A/Docs/b.txt"), "b");
        ASSERT_TRUE(f.stored(f.outside("A/Docs")));
        // Gone from the source but kept in the stored folder: storing again adds and replaces
        // files and deletes none. So a.txt takes the new content, b.txt stays and sub/c.txt is
        // added.
        QFile::remove(f.outside("A/Docs/b.txt"));
        WriteFile(f.outside("A/Docs/a.txt"), "new a");
        WriteFile(f.outside("A/Docs/sub/c.txt"), "c");
        ASSERT_TRUE(f.stored(f.outside("A/Docs")));
        EXPECT_EQ(f.count(), 1);
        QString stored = f.wf("Docs");
        if (zipped) {
            QString error;
            ASSERT_TRUE(ZipArchive::ExtractAll(f.wf("Docs-Folder.zip"), f.outside("out"), &error));
            stored = f.outside("out");
        }
        EXPECT_EQ(Snapshot(stored), (QMap<QString, QByteArray>{
                                        {"a.txt", "new a"}, {"b.txt", "b"}, {"sub", "<dir>"}, {"sub/c.txt", "c"}}));
        EXPECT_TRUE(f.leftovers().isEmpty());
    }
}

TEST(FileItems, SameNameFromAnotherFolderGetsTheNextFreeNumber) {
    for (const bool zipped : {false, true}) {
        SCOPED_TRACE(zipped ? "zipped" : "plain");
        Files f;
        f.set(Keys::ZipFolder, zipped);
        for (const char* folder : {"A", "B"}) {
            WriteFile(f.outside(QString(folder) + "/report.docx"), QByteArray(folder) + QByteArray(5000, 'r'));
            WriteFile(f.outside(QString(folder) + "/README"), folder);
            WriteFile(f.outside(QString(folder) + "/Docs/x.txt"), folder);
        }
        for (const char* name :
             {"A/report.docx", "A/README", "A/Docs", "B/report.docx", "B/report.docx", "B/README", "B/Docs"})
            ASSERT_TRUE(f.stored(f.outside(name))) << name;
        QStringList captions;
        for (int row = 0; row < f.count(); ++row)
            captions << f.repo->table().row(row).Caption;
        EXPECT_EQ(captions,
                  (QStringList{"report.docx", "README", "Docs", "report1.docx", "report2.docx", "README1", "Docs1"}));
        const ItemRecord numbered = *f.repo->table().record(3);
        EXPECT_EQ(numbered.TheContent, f.outside("B/report.docx")) << "the real source";
        EXPECT_EQ(numbered.CopiedFrom, f.outside("B/"));
        EXPECT_EQ(numbered.ItemSize, 5) << "measured on the real source";
        EXPECT_EQ(f.storedFile("report2.docx").left(1), "B");
        EXPECT_TRUE(f.versionFiles().isEmpty());
    }
}

TEST(FileItems, NumberingSkipsNamesTakenInEitherCase) {
    Files f;
    WriteFile(f.outside("A/Report.txt"), "a");
    WriteFile(f.outside("B/Report.txt"), "b");
    // No item has this name, only a file on disk, and it differs in letter case from the candidate
    // Report1.txt. It still blocks the number 1, so the second Report.txt becomes Report2.txt.
    WriteFile(f.wf("report1.txt"), "a file without item");
    ASSERT_TRUE(f.stored(f.outside("A/Report.txt")));
    ASSERT_TRUE(f.stored(f.outside("B/Report.txt")));
    EXPECT_EQ(f.current().Caption, "Report2.txt");
    EXPECT_EQ(ReadFile(f.wf("report1.txt")), "a file without item");
}

TEST(FileItems, SizeLimitsAndTheWarning) {
    const struct {
        const char* name;
        qint64 fileKB;
        // The limit is in KB and the warning in MB, and 0 switches either off. A warning of 10
        // means 10240 KB: 10240 passes, 10241 asks. A file of 40 KB still fits a limit of 40. Once
        // a limit is set the warning is not used: 20000 KB is above 10 MB but below 30000 and is
        // stored without a question.
        qint64 fileSize, warnLimit;
        SizeAnswer answer;
        bool asked, stored;
    } cases[] = {
        {"exactly the warning size is stored without a question", 10240, 0, 10, SizeAnswer::Cancel, false, true},
        {"one KB more asks; Yes stores", 10241, 0, 10, SizeAnswer::Yes, true, true},
        {"Cancel stores nothing", 10241, 0, 10, SizeAnswer::Cancel, true, false},
        {"a size equal to the limit is accepted", 40, 40, 0, SizeAnswer::Cancel, false, true},
        {"above the limit is refused silently", 41, 40, 0, SizeAnswer::Cancel, false, false},
        {"a limit replaces the warning", 20000, 30000, 10, SizeAnswer::Cancel, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Files f;
        f.set(Keys::FileSize, c.fileSize);
        f.set(Keys::WarnLimit, c.warnLimit);
        f.answer = c.answer;
        const QString path = f.outside("big.bin");
        WriteFile(path, {});
        QFile::resize(path, c.fileKB * 1024);
        const AddFileResult r = f.add(path);
        EXPECT_EQ(r.handled, c.stored);
        EXPECT_EQ(f.count(), c.stored ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(f.wf("big.bin")), c.stored);
        EXPECT_EQ(f.questions.size(), c.asked ? 1 : 0);
        EXPECT_EQ(Read(f.settings, Keys::FileSize), c.fileSize) << "only No sets a limit";
    }
}

TEST(FileItems, AnsweringNoSetsBothLimitsAndStoresNothing) {
    Files f;
    f.set(Keys::WarnLimit, 25);
    WriteFile(f.outside("Big/a.bin"), {});
    QFile::resize(f.outside("Big/a.bin"), 26 * 1024 * 1024);
    f.answer = SizeAnswer::No;
    EXPECT_FALSE(f.add(f.outside("Big")).handled);
    ASSERT_EQ(f.questions.size(), 1);
    EXPECT_EQ(f.questions[0], "Big: size is more than 25MB, store anyway?\r\n"
                              "Clicking \"No\" will set this size as a limit from now on\r\n"
                              "Clicking \"Cancel\" will cancel the operation without setting a limit");
    // The limit comes from the warning, 25 * 1024 = 25600 KB, not from the size of the folder, and
    // it is set for files and folders alike. The folder has 26 * 1024 = 26624 KB, so the second
    // attempt is refused without a question.
    EXPECT_EQ(Read(f.settings, Keys::FileSize), 25600);
    EXPECT_EQ(Read(f.settings, Keys::FolderSize), 25600);
    // A second object filled from disk, because f.settings would show the limit even if it had not
    // been saved.
    IniObject saved;
    LoadSettings(f.t.folders.SettingsFile(), saved);
    EXPECT_EQ(Read(saved, Keys::FolderSize), 25600) << "the settings were saved";
    EXPECT_EQ(f.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(f.wf("Big")));
    // From now on the limit refuses without asking.
    EXPECT_FALSE(f.add(f.outside("Big")).handled);
    EXPECT_EQ(f.questions.size(), 1);
}

TEST(FileItems, RefusalsAndOwnCopies) {
    Files f;
    WriteFile(f.outside("A/BrimoraSettings/x.txt"), "x");
    WriteFile(f.outside("A/brimorasettings"), "a file named like it");
    WriteFile(f.outside("A/note.txt"), "note");
    WriteFile(f.outside("A/Folder/x.txt"), "x");
    EXPECT_FALSE(f.stored(f.outside("A/BrimoraSettings")));
    EXPECT_FALSE(f.stored(f.outside("A/brimorasettings")));
    EXPECT_FALSE(f.stored(f.wf())) << "the working folder itself";
    EXPECT_FALSE(f.stored(f.wf().chopped(1)));
    f.set(Keys::CopyFiles, false);
    EXPECT_FALSE(f.stored(f.outside("A/note.txt")));
    f.set(Keys::CopyFiles, true);
    f.set(Keys::CopyFolders, false);
    EXPECT_FALSE(f.stored(f.outside("A/Folder")));
    EXPECT_EQ(f.count(), 0);

    ASSERT_TRUE(f.stored(f.outside("A/note.txt")));
    const auto before = Snapshot(f.wf());
    EXPECT_FALSE(f.stored(f.wf("note.txt"))) << "the stored copy itself, as the shell reports it";
    EXPECT_TRUE(f.add(f.outside("B/note.txt"), true).handled) << "our own copy back on the clipboard";
    EXPECT_EQ(Snapshot(f.wf()), before);
    // The copies handed to the clipboard, under names no item has (a numbered item's own name): never stored.
    const QString handedOver = f.t.folders.SettingsFolder + "unziptoclip/1/other.txt";
    WriteFile(handedOver, "handed over");
    const auto withCopy = Snapshot(f.wf());
    EXPECT_TRUE(f.add(handedOver, true).handled) << "copied back by the program";
    EXPECT_FALSE(f.add(handedOver, false).handled) << "offered again by another program";
    EXPECT_EQ(f.count(), 1);
    EXPECT_EQ(Snapshot(f.wf()), withCopy);

    // A path that vanished before it could be stored, with a name no item has: handled, no item.
    EXPECT_TRUE(f.stored(f.outside("A/gone.txt")));
    EXPECT_EQ(f.count(), 1);
}

// A source that cannot be read, vanishes during the copy, or a full disk: a clear error, no item, and every
// stored file and version as it was, in both storage modes and for new items as for renewed ones.
TEST(FileItems, FailuresLeaveEverythingAsItWas) {
    // Plays a full disk through the progress callback: returning false stops the copy, and the
    // text becomes the error. The sources are 3 MB, so the stop at 2 MB comes after a part has
    // been written, and that part has to be cleared away again.
    const auto diskFull = [](qint64 done, QString* error) {
        *error = "No space left on device";
        return done < 2 * 1024 * 1024;
    };
    for (const bool zipped : {false, true}) {
        SCOPED_TRACE(zipped ? "zipped" : "plain");
        Files f;
        f.set(Keys::ZipFolder, zipped);
        f.set(Keys::FileVersionsToKeep, 3);
        const QString report = f.outside("A/report.docx");
        WriteFile(report, "v1");
        ASSERT_TRUE(f.stored(report));
        WriteFile(report, "v2");
        ASSERT_TRUE(f.stored(report));
        WriteFile(f.outside("A/Data/a.bin"), NoiseBytes(3 * 1024 * 1024));
        WriteFile(f.outside("A/Data/b.bin"), "b");
        WriteFile(f.outside("A/big.bin"), NoiseBytes(3 * 1024 * 1024));
        // The source of the stored item changes but is not stored yet, so that the last case has
        // to renew it and fails halfway.
        WriteFile(report, NoiseBytes(3 * 1024 * 1024, 7));
        const auto before = Snapshot(f.wf());
        const ItemRecord item = f.repo->table().row(0);

        // Reading /proc/self/mem from its start fails on Linux even for root, whom file
        // permissions would not stop.
        const struct {
            const char* name;
            QString path;
            ByteProgress progress;
            QString expected;
        } cases[] = {
            {"unreadable file", "/proc/self/mem", {}, "Cannot read /proc/self/mem"},
            {"file vanishes during a folder copy", f.outside("A/Data"),
             [&](qint64, QString*) {
                 // Runs once the copy is under way, so b.bin vanishes after the copying of the
                 // folder has begun, and the error must name it.
                 QFile::remove(f.outside("A/Data/b.bin"));
                 return true;
             },
             f.outside("A/Data/b.bin")},
            {"disk full, new file", f.outside("A/big.bin"), diskFull, "No space left on device"},
            {"disk full, new folder", f.outside("A/Data"), diskFull, "No space left on device"},
            {"disk full, renewed file", report, diskFull, "No space left on device"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const AddFileResult r = f.add(c.path, false, c.progress);
            EXPECT_FALSE(r.handled);
            EXPECT_TRUE(r.error.contains(c.expected)) << r.error.toStdString();
            EXPECT_EQ(f.count(), 1);
            EXPECT_EQ(f.repo->table().row(0), item);
            EXPECT_EQ(Snapshot(f.wf()), before);
            // Puts back what the vanishing case removed, since a later case copies the same
            // folder.
            WriteFile(f.outside("A/Data/b.bin"), "b");
        }
    }
}

TEST(FileItems, NamesThatDifferOnlyInLetterCaseAreTwoFiles) {
    // On Linux "Report.txt" and "report.txt" in one folder are two files; neither may take the other's place.
    for (const bool zip : {false, true}) {
        Files f;
        f.set(Keys::ZipFolder, zip);
        f.set(Keys::FileVersionsToKeep, 3);
        WriteFile(f.outside("A/Report.txt"), "upper");
        WriteFile(f.outside("A/report.txt"), "lower");
        // The folder names differ in letter case as well, so this is another folder than A, and
        // its file gets a number instead of becoming a new state of A/Report.txt.
        WriteFile(f.outside("a/Report.txt"), "other folder");
        ASSERT_TRUE(f.stored(f.outside("A/Report.txt")));
        ASSERT_TRUE(f.stored(f.outside("A/report.txt")));
        ASSERT_TRUE(f.stored(f.outside("a/Report.txt")));
        EXPECT_EQ(f.count(), 3) << zip;
        EXPECT_EQ(f.storedFile("Report.txt"), "upper") << zip;
        EXPECT_EQ(f.storedFile("report.txt"), "lower") << zip;
        EXPECT_EQ(f.current().Caption, "Report1.txt") << zip; // same name, another folder: numbered
        EXPECT_TRUE(f.versionFiles().isEmpty()) << zip;

        // A new version of one keeps the other's versions.
        WriteFile(f.outside("A/Report.txt"), "upper 2");
        ASSERT_TRUE(f.stored(f.outside("A/Report.txt")));
        WriteFile(f.outside("A/report.txt"), "lower 2");
        ASSERT_TRUE(f.stored(f.outside("A/report.txt")));
        EXPECT_EQ(f.versionFiles(), (QStringList{"0;Report.txt", "0;report.txt"})) << zip;
        EXPECT_EQ(ReadFile(f.versions("0;Report.txt")), "upper");
        EXPECT_EQ(ReadFile(f.versions("0;report.txt")), "lower");
        EXPECT_EQ(f.count(), 3) << zip;
    }
}

TEST(FileItems, APathWithALineBreakIsRefusedWithAMessageAndNamesNoOtherItem) {
    // A line feed and a carriage return in the file name, and a line feed in the folder above it:
    // the whole path is checked and not only its last part.
    for (const char* name : {"two\nlines.txt", "cr\rname.txt", "dir\nwith break/inner.txt"}) {
        Files f;
        WriteFile(f.outside("first"), "an item the broken name could point at");
        ASSERT_TRUE(f.stored(f.outside("first")));
        const QString path = f.outside(name);
        WriteFile(path, "content");
        const AddFileResult result = f.add(path);
        EXPECT_FALSE(result.handled) << name;
        EXPECT_TRUE(result.error.contains("line break")) << result.error.toStdString();
        EXPECT_EQ(f.count(), 1) << name;
        EXPECT_EQ(ReadFile(f.wf("first")), "an item the broken name could point at");
    }
}

TEST(FileItems, AStoredCopyGrantsNoMoreThanItsSourceAndNobodyElseAnything) {
    Files f;
    // With the mask cleared the system takes no permission bits away, so the modes checked below
    // are those the storing code chose itself.
    const mode_t oldMask = ::umask(0);
    const struct {
        const char* name;
        mode_t source;
        // The source mode with only the owner's read and write bits left: 0666 & 0600 is 0600, and
        // 0444 & 0600 is 0400, so a read-only source stays read-only.
        mode_t stored;
    } cases[] = {{"shared.txt", 0666, 0600},
                 {"readable.txt", 0644, 0600},
                 {"readonly.txt", 0444, 0400},
                 {"private.txt", 0600, 0600}};
    for (const auto& c : cases) {
        WriteFile(f.outside(c.name), "x");
        ::chmod(QFile::encodeName(f.outside(c.name)).constData(), c.source);
        ASSERT_TRUE(f.stored(f.outside(c.name)));
        struct stat st {};
        ::stat(QFile::encodeName(f.wf(c.name)).constData(), &st);
        EXPECT_EQ(st.st_mode & 0777, c.stored) << c.name;
    }
    QDir().mkpath(f.outside("folder/sub"));
    WriteFile(f.outside("folder/sub/x.txt"), "x");
    ASSERT_TRUE(f.stored(f.outside("folder")));
    struct stat st {};
    ::stat(QFile::encodeName(f.wf("folder")).constData(), &st);
    // A folder needs the execute bit to be entered, hence 0700 and not 0600.
    EXPECT_EQ(st.st_mode & 0777, mode_t(0700));
    f.set(Keys::ZipFolder, true);
    WriteFile(f.outside("zipped.txt"), "z");
    ASSERT_TRUE(f.stored(f.outside("zipped.txt")));
    ::stat(QFile::encodeName(f.wf("zipped.txt-File.zip")).constData(), &st);
    // The archive is a new file and not a copy of the source, so its mode has to be right on its
    // own account.
    EXPECT_EQ(st.st_mode & 0777, mode_t(0600));
    ::umask(oldMask);
}

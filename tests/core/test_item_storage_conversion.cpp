#include "SmallDisk.h"
#include "TempWorkingFolder.h"
#include "common/AppFolders.h"
#include "common/SafeWrite.h"
#include "repository/ItemStorageConversion.h"
#include "repository/ZipArchive.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "test_file_items_fixture.h"

#include <QProcess>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

using namespace filetest;

namespace {

// A type of its own, so that the tests catch this exception and no other. Unlike in a real crash,
// the locals of the interrupted call are still destroyed while the exception passes through, so
// the disk is seen as it is after that.
struct SimulatedCrash {};

// What the items hold, whatever form they are stored in: "a.txt" -> bytes, "Docs/sub/x.txt" -> bytes,
// "Docs/empty" -> "<dir>". Archives are read through libzip, plain files from disk.
QMap<QString, QByteArray> Items(const QString& workingFolder) {
    // Both forms give the same keys: Docs/readme.txt on disk and the entry readme.txt in
    // Docs-Folder.zip both become "Docs/readme.txt". One record can therefore be compared before
    // and after a conversion. Hidden entries are listed too, so a hidden leftover would show up as
    // an extra item.
    QMap<QString, QByteArray> items;
    const QDir dir(workingFolder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString name = info.fileName();
        if (name == QLatin1String("BrimoraSettings")) continue;
        if (info.isDir()) {
            items[name] = "<dir>";
            for (auto [path, bytes] : Snapshot(info.absoluteFilePath()).asKeyValueRange())
                items[name + '/' + path] = bytes;
            continue;
        }
        const bool folder = name.endsWith("-Folder.zip");
        const bool file = name.endsWith("-File.zip");
        if (!folder && !file) {
            items[name] = ReadFile(info.absoluteFilePath());
            continue;
        }
        // 11 is the length of "-Folder.zip", so "Docs-Folder.zip" gives "Docs/". An archive of a
        // single file gets no prefix, because its entry already bears the item's full name.
        const QString prefix = folder ? name.chopped(11) + '/' : QString();
        if (folder) items[name.chopped(11)] = "<dir>";
        zip_t* za = zip_open(QFile::encodeName(info.absoluteFilePath()).constData(), ZIP_RDONLY, nullptr);
        if (!za) {
            // A marker instead of a failure here: the comparison with the expected items then
            // fails and names the file.
            items[name] = "<not an archive>";
            continue;
        }
        for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
            QString entry = QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
            if (entry.endsWith('/')) {
                // Folder entries end in a slash in the archive; it is cut off so that "sub/" gives
                // the key "Docs/sub", the same as for a folder on disk.
                items[prefix + entry.chopped(1)] = "<dir>";
                continue;
            }
            zip_stat_t st;
            zip_stat_index(za, zip_uint64_t(i), 0, &st);
            QByteArray bytes(qsizetype(st.size), '\0');
            zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
            zip_fread(f, bytes.data(), st.size);
            zip_fclose(f);
            items[prefix + entry] = bytes;
        }
        // Closes the archive without writing anything back, so looking at the items cannot change
        // them.
        zip_discard(za);
    }
    return items;
}

// "zipped" when every top-level item is an archive, "plain" when none is, else "mixed".
QString Form(const QString& workingFolder) {
    int zipped = 0, plain = 0;
    for (const QFileInfo& info : QDir(workingFolder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (info.fileName() == QLatin1String("BrimoraSettings") || IsLeftoverName(info.fileName())) continue;
        const bool archive = info.isFile() && info.fileName().endsWith(".zip");
        (archive ? zipped : plain)++;
    }
    return zipped && plain ? "mixed" : zipped ? "zipped" : "plain";
}

// Reads the settings file anew each time, so it tells what the next start would find and not what
// a conversion object remembers.
bool ZipFolderSetting(const Folders& folders) {
    IniObject settings;
    settings.setLines(ReadSettingsFile(folders.SettingsFile(), false).lines);
    return Read(settings, Keys::ZipFolder);
}

class ItemStorageConversionTest : public ::testing::Test {
protected:
    // Four items that cover the shapes a conversion meets: files of small and larger size, a
    // folder with a nested and an empty subfolder, and a name with spaces and a comma. The record
    // is taken while all is still plain, so it does not depend on any conversion.
    void SetUp() override {
        const QString wf = m_temp.folders.WorkingFolder;
        WriteFile(wf + "a.txt", "alpha text");
        WriteFile(wf + "image1.jpg", NoiseBytes(70000));
        WriteFile(wf + "Docs/readme.txt", "read me");
        WriteFile(wf + "Docs/sub/x.txt", NoiseBytes(3000, 7));
        QDir().mkpath(wf + "Docs/empty");
        WriteFile(wf + "report 1, final.doc", "quoted name");
        m_original = Items(wf);
        ASSERT_EQ(Form(wf), "plain");
    }
    // Clears the immutable flag even when a test stopped early, because the temporary folder could
    // not be deleted with such a file in it. TearDown runs before m_temp is destroyed, which makes
    // this the right moment.
    void TearDown() override { QProcess::execute("chattr", {"-R", "-i", m_temp.folders.WorkingFolder}); }

    QString wf() const { return m_temp.folders.WorkingFolder; }
    // The folder is wholly in the expected form, holds every item unchanged and no conversion leftovers.
    void ExpectConsistent(const QString& form, const std::string& where = {}) {
        EXPECT_EQ(Form(wf()), form) << where;
        EXPECT_EQ(Items(wf()), m_original) << where;
        EXPECT_FALSE(ItemStorageConversion::Pending(m_temp.folders)) << where;
        EXPECT_FALSE(QFileInfo::exists(ItemStorageConversion::StagingFolder(m_temp.folders))) << where;
    }
    // Every step a clean run of this conversion passes through.
    int CountSteps(bool zip) {
        int steps = 0;
        ItemStorageConversion counting(m_temp.folders);
        counting.setStepHook([&](const QString&) { ++steps; });
        EXPECT_EQ(counting.Convert(zip).outcome, ItemStorageConversion::Outcome::Done);
        return steps;
    }

    TempWorkingFolder m_temp;
    QMap<QString, QByteArray> m_original;
};

TEST_F(ItemStorageConversionTest, ZipsAndUnzipsItemFilesAndFolders) {
    ItemStorageConversion conversion(m_temp.folders);
    auto result = conversion.Convert(true);
    ASSERT_EQ(result.outcome, ItemStorageConversion::Outcome::Done) << result.error.toStdString();
    EXPECT_TRUE(result.zipped);
    EXPECT_EQ(QDir(wf()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"BrimoraSettings", "Docs-Folder.zip", "a.txt-File.zip", "image1.jpg-File.zip",
                           "report 1, final.doc-File.zip"}));
    QStringList names;
    ASSERT_TRUE(ZipArchive::EntryNames(wf() + "a.txt-File.zip", &names, nullptr));
    EXPECT_EQ(names, QStringList{"a.txt"});
    ASSERT_TRUE(ZipArchive::EntryNames(wf() + "Docs-Folder.zip", &names, nullptr));
    // The empty subfolder has an entry of its own; without it nothing in the archive would tell of
    // it and unzipping would lose it.
    EXPECT_EQ(names, QStringList({"empty/", "readme.txt", "sub/", "sub/x.txt"}));
    ExpectConsistent("zipped");

    result = conversion.Convert(false);
    ASSERT_EQ(result.outcome, ItemStorageConversion::Outcome::Done) << result.error.toStdString();
    EXPECT_FALSE(result.zipped);
    EXPECT_EQ(ReadFile(wf() + "Docs/sub/x.txt"), NoiseBytes(3000, 7));
    EXPECT_TRUE(QFileInfo(wf() + "Docs/empty").isDir());
    ExpectConsistent("plain");
}

// A conversion stopped at any step, as a crash or a power cut would stop it, is finished by the next start
// (Resume), and ZipFolder then says what the folder holds.
TEST_F(ItemStorageConversionTest, AConversionKilledAtAnyStepIsFinishedAtTheNextStart) {
    // The order matters. The first round counts on the plain folder and ends zipped, which is the
    // form the count for unzipping has to start from.
    for (const bool zip : {true, false}) {
        const int steps = CountSteps(zip); // leaves the folder converted: the next direction starts from there
        ASSERT_GT(steps, 10);
        // Back to the starting form of this direction for each crash.
        for (int crashAt = 1; crashAt <= steps; ++crashAt) {
            // Each round ends with the folder in the target form, because Resume finishes the job,
            // so it has to be turned back before the next crash can be tried.
            ASSERT_EQ(ItemStorageConversion(m_temp.folders).Convert(!zip).outcome,
                      ItemStorageConversion::Outcome::Done);
            ItemStorageConversion dying(m_temp.folders);
            int step = 0;
            dying.setStepHook([&](const QString&) {
                if (++step == crashAt) throw SimulatedCrash{};
            });
            EXPECT_THROW(dying.Convert(zip), SimulatedCrash) << crashAt;
            // A new object stands for the new process: it shares no memory with the one that died
            // and has to learn the direction from the disk.
            const auto resumed = ItemStorageConversion(m_temp.folders).Resume();
            const std::string where = (zip ? "zip, crash at step " : "unzip, crash at step ") + std::to_string(crashAt);
            EXPECT_EQ(resumed.outcome, ItemStorageConversion::Outcome::Done) << where;
            EXPECT_EQ(resumed.zipped, zip) << where;
            EXPECT_EQ(ZipFolderSetting(m_temp.folders), resumed.zipped) << where;
            ExpectConsistent(zip ? "zipped" : "plain", where);
        }
    }
}

// Cancel after any number of items converts those back; a crash while they are being converted back is
// finished at the next start in the same direction (back).
TEST_F(ItemStorageConversionTest, CancelRollsBackAndACrashDuringTheRollbackIsFinishedBackwards) {
    const int items = 4; // a.txt, image1.jpg, "report 1, final.doc" and Docs
    // Stops at 3 because the cancel has to come while an item is still left to convert; with all 4
    // done it would come too late.
    for (int cancelAt = 0; cancelAt <= items - 1; ++cancelAt) {
        // Returning false asks for the cancel. With cancelAt 2 the callback agrees while 0 or 1
        // items are done and refuses at 2; with cancelAt 0 it refuses at the first call.
        const auto cancelAfter = [cancelAt](int done, int, const QString&) { return done < cancelAt; };
        const auto result = ItemStorageConversion(m_temp.folders).Convert(true, cancelAfter);
        EXPECT_EQ(result.outcome, ItemStorageConversion::Outcome::Cancelled) << cancelAt;
        EXPECT_FALSE(result.zipped);
        ExpectConsistent("plain", "cancel at " + std::to_string(cancelAt));

        for (int crashAt = 1; crashAt <= 12; ++crashAt) {
            ItemStorageConversion dying(m_temp.folders);
            int step = 0;
            bool rollingBack = false;
            dying.setStepHook([&](const QString& name) {
                // Once the step named "rollback" has been seen the flag stays set, and that step
                // itself counts as 1. Steps of the forward conversion are not counted, so each
                // crash falls into the way back.
                rollingBack = rollingBack || name == "rollback";
                if (rollingBack && ++step == crashAt) throw SimulatedCrash{};
            });
            // Going back may take fewer than 12 steps, fewer still when little was converted. The
            // hook then does not throw and the cancel simply completes, so both endings are
            // accepted here.
            try {
                dying.Convert(true, cancelAfter);
            } catch (const SimulatedCrash&) {
            }
            const auto resumed = ItemStorageConversion(m_temp.folders).Resume();
            const std::string where = "cancel at " + std::to_string(cancelAt) + ", crash at " + std::to_string(crashAt);
            // Depending on whether the crash came, there may or may not be work left, so only an
            // unfinished outcome is ruled out; the form and content checks below hold in both
            // cases.
            EXPECT_NE(resumed.outcome, ItemStorageConversion::Outcome::Unfinished) << where;
            EXPECT_FALSE(resumed.zipped) << where;
            EXPECT_FALSE(ZipFolderSetting(m_temp.folders)) << where;
            ExpectConsistent("plain", where);
        }
    }
}

// A file that cannot be moved or deleted (immutable, which holds for root too) stops the conversion at
// that file with its name; what was converted before it goes back, nothing is lost.
TEST_F(ItemStorageConversionTest, AFileThatCannotBeDeletedStopsItCleanly) {
    // A result other than 0 also covers a missing chattr program and missing rights to set the
    // flag; the test is then skipped, not failed.
    if (QProcess::execute("chattr", {"+i", wf() + "image1.jpg"}) != 0)
        GTEST_SKIP() << "chattr +i is not available on this file system";
    const auto result = ItemStorageConversion(m_temp.folders).Convert(true);
    EXPECT_EQ(result.outcome, ItemStorageConversion::Outcome::Failed);
    // After a failure, zipped tells the form the folder has gone back to: false here, and true for
    // the failed unzipping further down.
    EXPECT_FALSE(result.zipped);
    EXPECT_TRUE(result.error.contains("image1.jpg")) << result.error.toStdString();
    ExpectConsistent("plain");

    // The same while unzipping: an archive that cannot be moved away.
    QProcess::execute("chattr", {"-i", wf() + "image1.jpg"});
    // The flag had to be cleared first, or this conversion would fail at the same file and there
    // would be no archive to test with.
    ASSERT_EQ(ItemStorageConversion(m_temp.folders).Convert(true).outcome, ItemStorageConversion::Outcome::Done);
    ASSERT_EQ(QProcess::execute("chattr", {"+i", wf() + "image1.jpg-File.zip"}), 0);
    const auto back = ItemStorageConversion(m_temp.folders).Convert(false);
    EXPECT_EQ(back.outcome, ItemStorageConversion::Outcome::Failed);
    EXPECT_TRUE(back.zipped);
    EXPECT_TRUE(back.error.contains("image1.jpg-File.zip")) << back.error.toStdString();
    ExpectConsistent("zipped");
}

// Cases refused before anything changes.
TEST_F(ItemStorageConversionTest, RefusesFoldersItCannotConvertWithoutChangingThem) {
    struct Case {
        const char* name;
        bool zip;
        const char* file;
        QByteArray bytes;
        const char* inError;
    };
    const Case cases[] = {
        {"a file named like an archive that is not one", false, "b.txt-File.zip", "PK but no", "is not a zip archive"},
        {"an item and an archive of the same name", true, "a.txt-File.zip", "old", "would take the same name"},
    };
    for (const Case& c : cases) {
        if (!c.zip) {
            ASSERT_EQ(ItemStorageConversion(m_temp.folders).Convert(true).outcome,
                      ItemStorageConversion::Outcome::Done);
        }
        WriteFile(wf() + c.file, c.bytes);
        const auto before = Snapshot(wf());
        const auto result = ItemStorageConversion(m_temp.folders).Convert(c.zip);
        EXPECT_EQ(result.outcome, ItemStorageConversion::Outcome::Failed) << c.name;
        EXPECT_EQ(result.zipped, !c.zip) << c.name;
        EXPECT_TRUE(result.error.contains(c.inError)) << c.name << ": " << result.error.toStdString();
        EXPECT_EQ(Snapshot(wf()), before) << c.name;
        EXPECT_FALSE(ItemStorageConversion::Pending(m_temp.folders)) << c.name;
        QFile::remove(wf() + c.file);
        if (!c.zip) {
            ASSERT_EQ(ItemStorageConversion(m_temp.folders).Convert(false).outcome,
                      ItemStorageConversion::Outcome::Done);
        }
    }
}

// The form of a folder is read from the folder itself: a folder whose settings file was reset (ZipFolder
// reads as off) is never zipped twice, and one that holds both forms (items stored while an older version
// converted it) ends wholly in the form asked for. Leftovers of a killed write are never taken for items.
TEST_F(ItemStorageConversionTest, TheFolderSaysWhichFormItsItemsAreIn) {
    ASSERT_EQ(ItemStorageConversion(m_temp.folders).Convert(true).outcome, ItemStorageConversion::Outcome::Done);
    const QStringList zippedNames = QDir(wf()).entryList(QDir::Files, QDir::Name);
    WriteFile(wf() + "a.txt-File.zip.AbC123", "the zip library's temporary file");
    WriteFile(wf() + ".brimora-staging-q1.zip", "a staged archive");

    struct Case {
        const char* name;
        bool zip;
        std::function<void()> arrange;
        const char* form;
    } cases[] = {
        {"zipping a zipped folder", true, [] {}, "zipped"},
        {"zipping a folder that holds both forms", true,
         [&] {
             QFile::remove(wf() + "a.txt-File.zip");
             WriteFile(wf() + "a.txt", "alpha text");
         },
         "zipped"},
        {"unzipping a folder that holds both forms", false,
         [&] {
             ASSERT_TRUE(ZipArchive::ExtractAll(wf() + "Docs-Folder.zip", wf() + "Docs", nullptr));
             QFile::remove(wf() + "Docs-Folder.zip");
         },
         "plain"},
        {"unzipping a plain folder", false, [] {}, "plain"},
    };
    for (const Case& c : cases) {
        c.arrange();
        const auto result = ItemStorageConversion(m_temp.folders).Convert(c.zip);
        EXPECT_EQ(result.outcome, ItemStorageConversion::Outcome::Done) << c.name << ": " << result.error.toStdString();
        EXPECT_EQ(result.zipped, c.zip) << c.name;
        EXPECT_EQ(Form(wf()), c.form) << c.name;
        QMap<QString, QByteArray> items = Items(wf());
        items.remove("a.txt-File.zip.AbC123");
        items.remove(".brimora-staging-q1.zip");
        EXPECT_EQ(items, m_original) << c.name;
        if (c.zip) {
            QStringList names = QDir(wf()).entryList(QDir::Files, QDir::Name);
            names.removeAll("a.txt-File.zip.AbC123");
            EXPECT_EQ(names, zippedNames) << c.name; // nothing wrapped again
        }
        const auto form = ItemStorageConversion::FormOf(m_temp.folders);
        EXPECT_EQ(form.archives, c.zip ? 4 : 0) << c.name;
        EXPECT_EQ(form.plain, c.zip ? 0 : 4) << c.name;
    }
}

// The journal goes only once ZipFolder is on the disk: when the settings file cannot be written at the end,
// the next start writes it, so the settings never name a form the folder is not in.
TEST_F(ItemStorageConversionTest, TheJournalStaysUntilTheSettingIsSaved) {
    SafeWriteCalls refusing = SystemSafeWriteCalls();
    refusing.rename = [](const char* from, const char* to) {
        if (QByteArray(to).endsWith("BrimoraSettings.stm")) {
            errno = ENOSPC;
            return -1;
        }
        return SystemSafeWriteCalls().rename(from, to);
    };
    SetSafeWriteCallsForTest(&refusing);
    const auto result = ItemStorageConversion(m_temp.folders).Convert(true);
    SetSafeWriteCallsForTest(nullptr);
    EXPECT_EQ(result.outcome, ItemStorageConversion::Outcome::Done);
    EXPECT_TRUE(result.zipped);
    EXPECT_TRUE(result.error.contains("Zip items")) << result.error.toStdString();
    EXPECT_FALSE(ZipFolderSetting(m_temp.folders));
    EXPECT_TRUE(ItemStorageConversion::Pending(m_temp.folders));

    const auto resumed = ItemStorageConversion(m_temp.folders).Resume();
    EXPECT_EQ(resumed.outcome, ItemStorageConversion::Outcome::Done);
    EXPECT_TRUE(resumed.zipped);
    EXPECT_TRUE(ZipFolderSetting(m_temp.folders));
    ExpectConsistent("zipped");
}

// Everything a conversion makes is its owner's only: its folders 0700, its staged archives 0600.
TEST_F(ItemStorageConversionTest, WhatTheConversionWritesIsItsOwnersOnly) {
    const mode_t before = umask(022);
    QStringList wrong;
    const auto check = [&](const QString&) {
        const QString staging = ItemStorageConversion::StagingFolder(m_temp.folders);
        QDirIterator it(staging, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        QStringList paths{staging};
        while (it.hasNext()) {
            const QString path = it.next();
            // The originals set aside keep the modes they had.
            if (!path.contains("/packed-") && !path.contains("/replaced-")) paths << path;
        }
        for (const QString& path : paths) {
            struct stat st {};
            if (lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
            const mode_t want = S_ISDIR(st.st_mode) ? 0700 : 0600;
            if ((st.st_mode & 0777) != want && !S_ISLNK(st.st_mode))
                wrong << QStringLiteral("%1 %2").arg(path).arg(st.st_mode & 0777, 0, 8);
        }
    };
    for (const bool zip : {true, false}) {
        ItemStorageConversion conversion(m_temp.folders);
        conversion.setStepHook(check);
        EXPECT_EQ(conversion.Convert(zip).outcome, ItemStorageConversion::Outcome::Done);
    }
    umask(before);
    wrong.removeDuplicates();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}

// A disk that fills during a conversion, or during its rollback, leaves every item whole in one form (never
// both, never neither); ZipFolder says the form once the folder is in one, and the journal finishes the
// rest at the next start, when there is room again.
TEST(ItemStorageConversionOnASmallDisk, AFullDiskLeavesEveryItemInOneForm) {
    struct Case {
        const char* name;
        const char* fillAt; // the step at which the disk is filled up; "" for a progress report
        int fillAtProgress; // fill up when this many items are done
        ItemStorageConversion::Outcome outcome;
    } cases[] = {
        {"fills while zipping", "", 2, ItemStorageConversion::Outcome::Failed},
        {"fills during the rollback", "rollback", -1, ItemStorageConversion::Outcome::Unfinished},
        {"fills at the end", "", 3, ItemStorageConversion::Outcome::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallDisk disk(1024);
        if (!disk.isMounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
        const Folders folders = Folders::ForAppFolder(disk.path());
        QString error;
        ASSERT_TRUE(CreateDataFolders(folders, &error)) << error.toStdString();
        ASSERT_TRUE(WriteZipFolderSetting(folders, false, &error)) << error.toStdString();
        const QString wf = folders.WorkingFolder;
        // Noise: an archive takes as much room as its file.
        WriteFile(wf + "a.bin", NoiseBytes(120 * 1024, 1));
        WriteFile(wf + "b.bin", NoiseBytes(120 * 1024, 2));
        WriteFile(wf + "Docs/c.bin", NoiseBytes(120 * 1024, 3));
        const QMap<QString, QByteArray> original = Items(wf);

        ItemStorageConversion conversion(folders);
        bool filled = false;
        const auto fill = [&] {
            if (filled) return;
            filled = true;
            disk.fill();
        };
        int packed = 0;
        conversion.setStepHook([&](const QString& step) {
            if (step == QLatin1String(c.fillAt)) disk.fill();
            // A rollback needs a failure first: the third item finds the disk full.
            if (std::string(c.fillAt) == "rollback" && step == "pack:cleaned" && ++packed == 2) disk.fill();
        });
        const auto result = conversion.Convert(true, [&](int done, int, const QString&) {
            if (done == c.fillAtProgress) fill();
            return true;
        });
        EXPECT_EQ(result.outcome, c.outcome) << result.error.toStdString();
        EXPECT_EQ(Items(wf), original);
        // Each item in one form: its plain copy or its archive.
        for (const QString& item : {QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("Docs")}) {
            const bool plain = QFileInfo::exists(wf + item);
            const bool zipped = QFileInfo::exists(wf + item + (item == "Docs" ? "-Folder.zip" : "-File.zip"));
            EXPECT_NE(plain, zipped) << item.toStdString();
        }
        const auto form = ItemStorageConversion::FormOf(folders);
        if (!ItemStorageConversion::Pending(folders)) {
            EXPECT_TRUE(form.archives == 0 || form.plain == 0);
            EXPECT_EQ(ZipFolderSetting(folders), form.archives > 0);
        }

        disk.makeRoom();
        const auto resumed = ItemStorageConversion(folders).Resume();
        EXPECT_NE(resumed.outcome, ItemStorageConversion::Outcome::Unfinished) << resumed.error.toStdString();
        EXPECT_FALSE(ItemStorageConversion::Pending(folders));
        EXPECT_EQ(Items(wf), original);
        const auto after = ItemStorageConversion::FormOf(folders);
        EXPECT_TRUE(after.archives == 0 || after.plain == 0);
        EXPECT_EQ(ZipFolderSetting(folders), after.archives > 0);
        EXPECT_EQ(ZipFolderSetting(folders), resumed.zipped);
    }
}

// The start trusts what the folder holds: a folder wholly in the other form changes the setting and offers
// the conversion back to the form the setting named; a folder with both forms offers the setting's form.
TEST(ItemStorageFormNotice, TheFolderIsTrustedOverTheSetting) {
    const struct {
        const char* name;
        int archives, plain;
        bool setting;
        bool notice, changeSetting, zippedNow, offerZip;
    } cases[] = {
        {"empty folder", 0, 0, false, false, false, false, false},
        {"plain as set", 0, 5, false, false, false, false, false},
        {"zipped as set", 5, 0, true, false, false, false, false},
        {"zipped, setting off", 50, 0, false, true, true, true, false},
        {"plain, setting on", 0, 3, true, true, true, false, true},
        {"mixed, setting on", 2, 3, true, true, false, false, true},
        {"mixed, setting off", 2, 3, false, true, false, false, false},
    };
    for (const auto& c : cases) {
        const auto notice = NoticeItemStorageForm({c.archives, c.plain}, c.setting);
        ASSERT_EQ(notice.has_value(), c.notice) << c.name;
        if (!notice) continue;
        EXPECT_EQ(notice->changeSetting, c.changeSetting) << c.name;
        if (c.changeSetting) {
            EXPECT_EQ(notice->zippedNow, c.zippedNow) << c.name;
        }
        EXPECT_EQ(notice->offerZip, c.offerZip) << c.name;
        EXPECT_TRUE(notice->question.endsWith('?')) << c.name;
    }
}

} // namespace

#include "common/AppFolders.h"
#include "common/WindowPlacement.h"
#include "online/ExecutableInUse.h"
#include "online/UpdaterHandOver.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(WindowPlacement, Rules) {
    // A missing Left or Top is centred: (1280 - 1000) / 2 = 140 and (1024 - 700) / 2 = 162. Halves
    // go to the even number, so 140.5 gives 140 while 141.5 gives 142. Centring uses the stored
    // width before it is reset: 1500 on 1280 gives -110, raised to 0, and the width then becomes
    // 1000.
    const struct {
        const char* name;
        QStringList lines;
        QSize screen;
        // Left, top, width and height. When one side is too large both are reset: the stored
        // height of 500 would fit, but gives way to 700 along with the width.
        QRect expected;
        bool maximized;
    } cases[] = {
        {"defaults centred", {}, {1280, 1024}, {140, 162, 1000, 700}, false},
        {"centring rounds half to even (down)", {}, {1281, 1025}, {140, 162, 1000, 700}, false},
        {"centring rounds half to even (up)", {}, {1283, 1027}, {142, 164, 1000, 700}, false},
        {"stored placement", {"[Application Position]", "Left=5", "Top=6", "Width=800", "Height=500"},
         {1280, 1024}, {5, 6, 800, 500}, false},
        {"oversized reset", {"[Application Position]", "Left=5", "Top=6", "Width=3000", "Height=500"},
         {1280, 1024}, {5, 6, 1000, 700}, false},
        {"negative left and top", {"[Application Position]", "Left=-40", "Top=-1"}, {1280, 1024},
         {0, 0, 1000, 700}, false},
        {"oversized centred default goes to 0", {"[Application Position]", "Width=1500"}, {1280, 1024},
         {0, 162, 1000, 700}, false},
        {"maximized", {"[Application Position]", "Maximized=1", "Width=10"}, {1280, 1024}, {0, 0, 1000, 700}, true},
    };
    for (const auto& c : cases) {
        IniObject ini;
        ini.setLines(c.lines);
        const WindowPlacement p = ComputeWindowPlacement(ini, c.screen);
        EXPECT_EQ(p.geometry, c.expected) << c.name;
        EXPECT_EQ(p.maximized, c.maximized) << c.name;
    }
}

TEST(AppFolders, CurrentWorkingFolderFallsBackWhenMissing) {
    QTemporaryDir app;
    const Folders folders = Folders::ForAppFolder(app.path());
    QString error;
    ASSERT_TRUE(CreateDataFolders(folders, &error)) << error.toStdString();
    for (const QString& f : {folders.TempFolder, folders.VersionsFolder, folders.SettingsFolder + "unziptoclip/"})
        EXPECT_TRUE(QDir(f).exists()) << f.toStdString();

    // No home settings file has been written yet, so this is the fallback used when nothing is
    // stored.
    EXPECT_EQ(ReadCurrentWorkingFolder(folders), folders.AppFolder + "data/");
    QTemporaryDir other;
    // Stored without a closing slash and returned with one, so callers can append a file name
    // directly.
    ASSERT_TRUE(WriteSettingsFile({"[General Settings]", "CurrentWorkingFolder=" + other.path()},
                                  folders.HomeSettingsFile()));
    EXPECT_EQ(ReadCurrentWorkingFolder(folders), other.path() + "/");
    // The stored path is not taken on trust: it names no existing folder, so the data folder is
    // used again.
    ASSERT_TRUE(WriteSettingsFile({"[General Settings]", "CurrentWorkingFolder=/no/such/folder/"},
                                  folders.HomeSettingsFile()));
    EXPECT_EQ(ReadCurrentWorkingFolder(folders), folders.AppFolder + "data/");

    // Only looking: a damaged home file stays where it is, for the settings load to set aside and report.
    {
        QFile damaged(folders.HomeSettingsFile());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a settings file");
    }
    EXPECT_EQ(ReadCurrentWorkingFolder(folders), folders.AppFolder + "data/");
    QFile kept(folders.HomeSettingsFile());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("not a settings file"));
}

TEST(AppFolders, EmptyFolderRemovesEverythingBelow) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("a/b/c");
    // The unnamed QFile is closed at the end of the statement and leaves an empty file behind.
    QFile(dir.filePath("a/b/c/x.txt")).open(QIODevice::WriteOnly);
    QFile(dir.filePath("top.txt")).open(QIODevice::WriteOnly);
    // With false the folder itself stays, which lets the second call below run on it and show that
    // true removes it too.
    EmptyFolder(dir.path() + "/", false);
    EXPECT_TRUE(QDir(dir.path()).exists());
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EmptyFolder(dir.path() + "/", true);
    EXPECT_FALSE(QDir(dir.path()).exists());
}

// The whole file name decides, in any case. "brup.sh" merely begins with it and is not the
// updater.
TEST(Updater, PersonalityByNameInAnyCase) {
    EXPECT_TRUE(IsUpdaterExecutable("/opt/x/brup"));
    EXPECT_TRUE(IsUpdaterExecutable("/opt/x/BrUp"));
    EXPECT_FALSE(IsUpdaterExecutable("/opt/x/brimora"));
    EXPECT_FALSE(IsUpdaterExecutable("/opt/x/brup.sh"));
}

TEST(Updater, HandOverReplacesTheProgramAndLeftoversAreRemoved) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder + name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    };
    // A folder of its own, so the marker doesn't turn up among the program files.
    QTemporaryDir markerDir;
    const QString marker = markerDir.filePath("started");
    write("brimora", "old");
    // The new version is a small shell script that creates the marker. That makes its start
    // visible from outside, without a real program.
    write("NewVersion", "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
    UpdaterHandOver handOver(folder);
    EXPECT_EQ(handOver.run(), UpdaterHandOver::Step::Done);
    QFile program(folder + "brimora");
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_TRUE(program.readAll().startsWith("#!/bin/sh"));
    EXPECT_FALSE(QFile::exists(folder + "NewVersion"));
    QElapsedTimer clock;
    clock.start();
    // The script runs as a separate process and may lag behind run(), so the marker is polled
    // every 20 ms for at most 10 seconds.
    while (!QFile::exists(marker) && clock.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(marker)) << "the new program was started";
    // The first run used up NewVersion, so a second one has nothing to put in place and must say
    // so rather than report Done.
    EXPECT_EQ(handOver.run(), UpdaterHandOver::Step::GiveUp) << "nothing left to hand over";

    write("brup", "x");
    // All lower case, unlike the name used in the hand-over above. On a case-sensitive file system
    // these are two different files.
    write("newversion", "y");
    EXPECT_TRUE(RemoveUpdaterLeftovers(folder, 0));
    EXPECT_FALSE(QFile::exists(folder + "brup"));
    EXPECT_FALSE(QFile::exists(folder + "newversion"));
}

TEST(Updater, ARunningProgramIsNotReplacedAndTheFourthRefusalGivesUp) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    // The old program runs from its file: a copy of sleep stands in for it.
    ASSERT_TRUE(QFile::copy("/bin/sleep", folder + "brimora"));
    QFile::setPermissions(folder + "brimora", QFile::permissions("/bin/sleep"));
    QFile newVersion(folder + "NewVersion");
    ASSERT_TRUE(newVersion.open(QIODevice::WriteOnly));
    newVersion.write("#!/bin/sh\n");
    newVersion.close();
    QProcess old;
    old.start(folder + "brimora", {"60"});
    ASSERT_TRUE(old.waitForStarted());
    EXPECT_TRUE(ExecutableInUse(folder + "brimora"));
    EXPECT_FALSE(ExecutableInUse(folder + "NewVersion"));

    UpdaterHandOver handOver(folder);
    for (int attempt = 1; attempt <= 3; ++attempt)
        EXPECT_EQ(handOver.run(), UpdaterHandOver::Step::TryAgain) << "attempt " << attempt;
    EXPECT_EQ(handOver.run(), UpdaterHandOver::Step::GiveUp);
    EXPECT_TRUE(handOver.errorText().contains("4 attempts")) << handOver.errorText().toStdString();
    QFile program(folder + "brimora");
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_FALSE(program.readAll().startsWith("#!/bin/sh")) << "the running program was replaced";
    EXPECT_TRUE(QFile::exists(folder + "NewVersion")) << "the next start removes it";

    old.kill();
    old.waitForFinished();
    EXPECT_FALSE(ExecutableInUse(folder + "brimora"));
}

TEST(Updater, TheNewProgramKeepsTheOldOnesModeBits) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const auto write = [&](const QString& name, const QByteArray& bytes, QFile::Permissions mode) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.setPermissions(mode);
    };
    const QFile::Permissions old = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                   QFile::ExeGroup | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    write("brimora", "old", old);
    write("NewVersion", "#!/bin/sh\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    UpdaterHandOver handOver(folder);
    EXPECT_EQ(handOver.run(), UpdaterHandOver::Step::Done);
    EXPECT_EQ(QFile::permissions(folder + "brimora"), old);
}

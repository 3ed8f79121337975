/*
 * Drives SafeWrite through failures of the system calls beneath it and checks that the target then
 * holds its old bytes in full, with no stray file beside it. The first test swaps in a table of
 * faulty calls steered by two globals, which a scoped object sets and whose destructor takes the
 * table out again. The other tests use the real calls and change the surroundings instead: a
 * wide-open umask, a disk filled to the brim, a symbolic link as the target. As the fault state is
 * global, one fault can be active at a time.
 */
#include "SmallDisk.h"
#include "TempWorkingFolder.h"
#include "common/SafeWrite.h"
#include "settings/IniObject.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Which call fails, and how.
enum class Fault { None, WriteError, WriteNothing, ShortThenError, Fsync, Close, Rename };
// Global because the replaced calls are plain function pointers and can't carry state of their
// own.
Fault g_fault = Fault::None;
// Counts the write calls since the last InjectedFaults was made, so that a fault can depend on
// which call it is.
int g_writes = 0;

long FaultyWrite(int fd, const void* data, unsigned long size) {
    ++g_writes;
    switch (g_fault) {
    case Fault::WriteError:
        errno = ENOSPC;
        return -1;
    case Fault::WriteNothing:
        // Reports no progress and no error. A caller that merely loops until the bytes are gone
        // would spin here for good.
        return 0;
    case Fault::ShortThenError:
        if (g_writes > 1) {
            errno = ENOSPC;
            return -1;
        }
        // Of the 32 bytes in the test, the first call takes 3 and says so. The caller must come
        // back with the rest, and that second call fails.
        return SystemSafeWriteCalls().write(fd, data, size > 3 ? 3 : size);
    default:
        return SystemSafeWriteCalls().write(fd, data, size);
    }
}
int FaultyFsync(int fd) {
    if (g_fault == Fault::Fsync) {
        errno = EIO;
        return -1;
    }
    return SystemSafeWriteCalls().fsync(fd);
}
int FaultyClose(int fd) {
    if (g_fault == Fault::Close) {
        // The descriptor is really closed before the failure is reported; otherwise this case
        // would leak it.
        SystemSafeWriteCalls().close(fd);
        errno = EIO;
        return -1;
    }
    return SystemSafeWriteCalls().close(fd);
}
int FaultyRename(const char* from, const char* to) {
    if (g_fault == Fault::Rename) {
        // EXDEV is what rename gives when the two paths lie on different file systems.
        errno = EXDEV;
        return -1;
    }
    return SystemSafeWriteCalls().rename(from, to);
}
const SafeWriteCalls kFaulty{FaultyWrite, FaultyFsync, FaultyClose, FaultyRename};

struct InjectedFaults {
    explicit InjectedFaults(Fault f) {
        g_fault = f;
        g_writes = 0;
        // Installed last, when the fault and the counter are already set for the first call that
        // comes through it.
        SetSafeWriteCallsForTest(&kFaulty);
    }
    ~InjectedFaults() { SetSafeWriteCallsForTest(nullptr); }
};

// Hidden and system entries are listed too, so a leftover temporary file shows up even if its name
// starts with a dot.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

mode_t Mode(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type, so the result
    // compares directly with 0600.
    return st.st_mode & 07777;
}

} // namespace

TEST(SafeWrite, AFailureAtAnyStepKeepsTheOldFileAndSaysWhichStep) {
    TempWorkingFolder t;
    const QString path = t.folders.SettingsFolder + "file.stm";
    TempWorkingFolder::WriteBytes(path, "old content");
    const QStringList before = Entries(t.folders.SettingsFolder);
    const struct {
        Fault fault;
        const char* step;
    } cases[] = {
        {Fault::WriteError, "writing"},         {Fault::WriteNothing, "writing"}, {Fault::ShortThenError, "writing"},
        {Fault::Fsync, "flushing to the disk"}, {Fault::Close, "closing"},        {Fault::Rename, "replacing the file"},
    };
    for (const auto& c : cases) {
        // Lives for one round of the loop, so the real calls are back before the next fault is set
        // and before the plain SafeWrite after the loop.
        InjectedFaults faults(c.fault);
        QString error;
        EXPECT_FALSE(SafeWrite(path, QByteArray("new content, longer than the old"), &error)) << c.step;
        EXPECT_TRUE(error.contains(c.step)) << error.toStdString();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_EQ(TempWorkingFolder::ReadBytes(path), "old content") << c.step;
        EXPECT_EQ(Entries(t.folders.SettingsFolder), before) << c.step; // no temporary file left
    }
    EXPECT_TRUE(SafeWrite(path, "new"));
    EXPECT_EQ(TempWorkingFolder::ReadBytes(path), "new");
}

TEST(SafeWrite, EveryFileItWritesIsItsOwnersOnly) {
    TempWorkingFolder t;
    const QString fresh = t.folders.SettingsFolder + "fresh", replaced = t.folders.SettingsFolder + "replaced";
    TempWorkingFolder::WriteBytes(replaced, "x");
    ::chmod(QFile::encodeName(replaced).constData(), 0644);
    // With no mask, a file created with wide permissions would keep them. The 0600 below must
    // therefore come from SafeWrite itself.
    const mode_t oldMask = ::umask(0);
    ASSERT_TRUE(SafeWrite(fresh, "a"));
    ASSERT_TRUE(SafeWrite(replaced, "b"));
    ::umask(oldMask);
    EXPECT_EQ(Mode(fresh), mode_t(0600));
    EXPECT_EQ(Mode(replaced), mode_t(0600));
}

TEST(SafeWrite, AFullDiskKeepsTheSettingsFileAndTheChangeWaitsForTheNextSave) {
    SmallDisk disk(64);
    if (!disk.isMounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
    IniObject settings;
    for (int i = 0; i < 200; ++i)
        settings.writeString(Keys::General, QString("Key%1").arg(i), QString(40, 'v'));
    ASSERT_TRUE(SaveSettings(disk.path(), settings));
    const QByteArray saved = TempWorkingFolder::ReadBytes(disk.path() + "BrimoraSettings.stm");
    ASSERT_GT(saved.size(), 4096);

    disk.fill();
    Write(settings, Keys::LimitItems, 42);
    QString error;
    EXPECT_FALSE(SaveSettings(disk.path(), settings, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(TempWorkingFolder::ReadBytes(disk.path() + "BrimoraSettings.stm"), saved);
    EXPECT_EQ(Entries(disk.path()), (QStringList{"BrimoraSettings.stm", "filler"}));

    disk.makeRoom();
    // The failed save left the change in the settings object, so saving the same object again is
    // enough to bring the 42 to disk.
    ASSERT_TRUE(SaveSettings(disk.path(), settings));
    IniObject reread;
    LoadSettings(disk.path() + "BrimoraSettings.stm", reread);
    EXPECT_EQ(Read(reread, Keys::LimitItems), 42);
}

TEST(SafeWrite, ALinkedFileIsReplacedWhereTheLinkPoints) {
    TempWorkingFolder t;
    const QString target = t.folders.TempFolder + "real.stm", link = t.folders.SettingsFolder + "linked.stm";
    TempWorkingFolder::WriteBytes(target, "old");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(SafeWrite(link, "new"));
    // A rename onto the link's own path would turn the link into a regular file and leave the
    // target old.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TempWorkingFolder::ReadBytes(target), "new");
}

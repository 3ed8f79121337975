/*
 * Checks how the main window stores files that change in the home folder, with a fake watcher in
 * place of the real file system. A test writes its settings, calls start() and then emits the
 * watcher's signals by hand; what was stored is read back from the item table on disk. The tests
 * reach the watcher through FakeFileWatcher::last, which they read after start() has built the
 * window.
 */
#include "capture/ShellSource.h"
#include "platform/fake/FakeFileWatcher.h"
#include "test_files_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>

namespace {

struct ShellSourceTest : FilesWindowFixture {
    ShellSource* shell() const { return window->findChild<ShellSource*>(QStringLiteral("cn")); }
    FakeFileWatcher* watcher() const { return FakeFileWatcher::last; }
    // Reports a change as the watcher does and waits until it is handled.
    void report(const QString& path) {
        // The spy must exist before the signal is emitted, or a job that finishes inside the emit
        // would go unseen. A change that starts no job leaves busy() false, and the function
        // returns without waiting.
        QSignalSpy idle(job(), &FileCopyJob::idle);
        emit watcher()->itemUpdated(path);
        if (job()->busy()) {
            ASSERT_TRUE(idle.count() > 0 || idle.wait(20000));
        }
    }
};

} // namespace

TEST_F(ShellSourceTest, WatchesTheHomeFolderWithoutTheDataFoldersWhenOn) {
    Write(ctx.settings, Keys::ShellAsSource, true);
    start();
    ASSERT_TRUE(watcher());
    EXPECT_EQ(watcher()->executeCount, 1);
    EXPECT_TRUE(watcher()->isWatching());
    EXPECT_EQ(watcher()->roots, QStringList{QDir::homePath()});
    EXPECT_TRUE(watcher()->skippedFolders.contains(ctx.folders.WorkingFolder));
    EXPECT_TRUE(watcher()->skippedFolders.contains(ctx.folders.AppFolder + "data/"));
    EXPECT_TRUE(watcher()->skippedFolders.contains(ShellSource::TrashFolder()));

    // The settings dialog's OK applies ShellAsSource: off stops, on starts again.
    Write(ctx.settings, Keys::ShellAsSource, false);
    shell()->ApplySettings();
    EXPECT_FALSE(watcher()->isWatching());
    Write(ctx.settings, Keys::ShellAsSource, true);
    shell()->ApplySettings();
    EXPECT_TRUE(watcher()->isWatching());
    EXPECT_EQ(watcher()->executeCount, 2);

    FakeFileWatcher* fake = watcher();
    // The switch to off above may already have raised the count, so closing is measured as a
    // difference.
    const int stops = fake->stopCount;
    window->close();
    EXPECT_EQ(fake->stopCount, stops + 1) << "closing stops watching";
}

TEST_F(ShellSourceTest, OffAtStartMeansNoWatch) {
    start();
    EXPECT_EQ(watcher()->executeCount, 0);
    EXPECT_FALSE(watcher()->isWatching());
}

TEST_F(ShellSourceTest, StoresChangedFilesWithASelectedExtension) {
    Write(ctx.settings, Keys::ShellAsSource, true);
    start();
    report(source("docs/notes.txt", "first"));
    report(source("docs/header.h"));
    report(source("docs/Makefile"));
    // Neither header.h nor Makefile, which has no extension, becomes an item.
    EXPECT_EQ(captions(), QStringList{"notes.txt"});
    EXPECT_EQ(items()[0].TimesUsed, 1) << "a stored change is marked as used";

    // A rename is stored under its new name.
    const QString renamed = source("docs/renamed.txt");
    QSignalSpy idle(job(), &FileCopyJob::idle);
    // Unlike report(), this waits in any case, so a rename that starts no copy fails here.
    emit watcher()->itemRenamed(sources.path() + "/docs/old.tmp", renamed);
    ASSERT_TRUE(idle.count() > 0 || idle.wait(20000));
    EXPECT_EQ(captions(), (QStringList{"notes.txt", "renamed.txt"}));

    // The program's own copies are reported too and are not stored again.
    report(ctx.folders.WorkingFolder + "notes.txt");
    EXPECT_EQ(items().size(), 2u);

    // With capture switched off the watch stays but nothing is stored.
    window->findChild<QCheckBox*>("cbActive")->click();
    report(source("docs/later.txt"));
    EXPECT_EQ(items().size(), 2u);
    EXPECT_TRUE(watcher()->isWatching());
}

TEST_F(ShellSourceTest, AReachedLimitIsToldAtOnce) {
    Write(ctx.settings, Keys::ShellAsSource, true);
    start();
    const QString message = "Changed files are watched in only 10 folders: the system allows no more inotify watches";
    emit watcher()->problem(message);
    // No events are processed in between, so the box must exist by the time the emit returns.
    auto* box = window->findChild<QMessageBox*>("msgShellWatchLimit");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), message);
    EXPECT_EQ(window->findChild<QLabel*>("StatusPanel0")->text(), message);
}

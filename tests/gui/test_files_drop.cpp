/*
 * Sends drag and drop events to the main window and checks what was stored: the item table read
 * back from disk, the copies in the working folder, the kept versions and the saved settings. A
 * test writes its settings first and then calls start(), since the window reads them from the
 * file. Files are copied by a job that may go on after the drop event has returned, so the results
 * are read only after its idle signal.
 */
#include "grid/FilterBox.h"
#include "diagnostics/BugReporter.h"
#include "diagnostics/ErrorHandler.h"
#include "diagnostics/RecentLog.h"
#include "test_files_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

namespace {

struct FileDropTest : FilesWindowFixture {
    // Drags the paths over a widget of the window (the window itself by default) as a file manager does,
    // offering them as URLs and as plain text, and drops them; true when both were taken.
    bool drop(const QStringList& paths, QWidget* target = nullptr) {
        if (!target) target = window.get();
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        // The MIME data lives on this stack frame, so the window has to take the paths out while
        // it handles the event.
        mime.setUrls(urls);
        mime.setText(paths.join('\n'));
        const QPoint centre = target->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // In a real drag no drop follows a refused enter, so none is sent here.
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(centre, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        // Copy and move are both offered, but only a copy counts as success: after a move the
        // source would be expected to remove its own files.
        return dropped.isAccepted() && dropped.dropAction() == Qt::CopyAction;
    }
    // Drops and waits until the copies are done.
    void dropAndWait(const QStringList& paths, QWidget* target = nullptr) {
        // Watching starts before the drop, because the job may become idle during it. The count
        // covers that case, as wait() sees only later signals.
        QSignalSpy idle(job(), &FileCopyJob::idle);
        ASSERT_TRUE(drop(paths, target));
        ASSERT_TRUE(idle.count() > 0 || idle.wait(20000));
    }
};

} // namespace

TEST_F(FileDropTest, ThreeFilesWithTheLastRefusedStoreTwoAndMarkNone) {
    // The limit is in kilobytes: the 4096 bytes of the big file are 4 KB and exceed it, while the
    // other two hold 7 bytes each.
    Write(ctx.settings, Keys::FileSize, 1);
    start();
    const QString a = source("A/a.txt"), b = source("A/b.txt"), big = source("A/big.txt", QByteArray(4096, 'x'));
    dropAndWait({a, b, big});
    const auto rows = items();
    ASSERT_EQ(captions(), (QStringList{"a.txt", "b.txt"}));
    // The last name of a drop decides about the mark. A single accepted file gets a count of 1, as
    // the next test shows, but here the last one was refused and both counts stay 0.
    EXPECT_EQ(rows[0].TimesUsed, 0);
    EXPECT_EQ(rows[1].TimesUsed, 0) << "the last name was refused: nothing is marked as used";
    // The item keeps the path of the source file, although the copy lies in the working folder.
    EXPECT_EQ(rows[0].TheContent, a);
    EXPECT_TRUE(QFile::exists(ctx.folders.WorkingFolder + "b.txt"));
}

TEST_F(FileDropTest, SameFileAgainMakesAVersionAndMarksTheItemUsed) {
    Write(ctx.settings, Keys::FileVersionsToKeep, 2);
    start();
    const QString report = source("A/report.docx", "v1");
    dropAndWait({report});
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].TimesUsed, 1);
    // Overwrites the same source path with new content, so the second drop finds its item already
    // there: the count rises from 1 to 2 and no second row appears.
    source("A/report.docx", "v2");
    dropAndWait({report});
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].TimesUsed, 2);
    // The content replaced by the second drop is kept here, under the file's name with a prefix.
    QFile version(ctx.folders.VersionsFolder + "0;report.docx");
    ASSERT_TRUE(version.open(QIODevice::ReadOnly));
    EXPECT_EQ(version.readAll(), "v1");
}

// Paths reach AddFileItem whole: a folder path longer than 254 characters is stored as it is, not cut
// to a wrong path. Capture switched off does not stop a drop either.
TEST_F(FileDropTest, LongPathsArriveWholeAndCaptureOffStillStores) {
    start();
    window->findChild<QCheckBox*>("cbActive")->click();
    ASSERT_FALSE(window->findChild<QCheckBox*>("cbActive")->isChecked());
    QString relative;
    // Each round adds 26 characters, so the loop ends after 11 rounds with 286. Every single
    // folder name stays short enough for the file system; only the whole path is long.
    while (relative.size() < 280)
        relative += QStringLiteral("a-rather-long-folder-name/");
    // The file is created just to have a filled folder; its parent folder is what gets dropped.
    const QString folder = QFileInfo(source(relative + "Deep Folder/inside.txt")).path();
    ASSERT_GT(folder.size(), 254);
    dropAndWait({folder});
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].TheContent, folder);
    EXPECT_EQ(items()[0].Caption, "Deep Folder");
    EXPECT_TRUE(QFile::exists(ctx.folders.WorkingFolder + "Deep Folder/inside.txt"));
}

TEST_F(FileDropTest, OnlyLocalFilesAreTaken) {
    start();
    QMimeData text;
    text.setText("just text");
    // Sent by hand, because drop() always offers local file URLs, and these two cases need data
    // without any.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QMimeData web;
    web.setUrls({QUrl("https://example.org/file.txt")});
    QDragEnterEvent enterWeb(QPoint(5, 5), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enterWeb);
    EXPECT_FALSE(enterWeb.isAccepted());
}

TEST_F(FileDropTest, AFailureIsReportedAndEarlierItemsStay) {
    start();
    // Gives the list one item, so that the comparison after the failure shows that earlier items
    // are untouched.
    dropAndWait({source("A/first.txt", "first")});
    const auto before = items();
    // The failure goes to the bug reporter, which asks whether to help; the answer here is No.
    InstallLogCapture();
    BugReporter reporter({}, {});
    SetBugReporter(&reporter);
    QString asked;
    QTimer answer;
    // The question is modal and blocks the code that asks it, so a timer running in its event loop
    // has to give the answer.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = box->text();
            box->button(QMessageBox::No)->click();
        }
    });
    answer.start(20);
    // This file can be opened, but reading from its start fails, so the error comes in the middle
    // of the copy. It stands first, and the readable file behind it is therefore never stored.
    dropAndWait({"/proc/self/mem", source("A/after.txt")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }));
    answer.stop();
    // The reporter is local to this test, so it is uninstalled before it goes out of scope.
    SetBugReporter(nullptr);
    EXPECT_EQ(items(), before) << "the list stops at the failure";
    EXPECT_TRUE(asked.startsWith("Oops, an error occured."));
    EXPECT_TRUE(RecentLog::instance().lines().join('\n').contains("Cannot read /proc/self/mem"));
    // Hidden files are listed too, so a partial copy left under a dot name would be noticed.
    EXPECT_EQ(QDir(ctx.folders.WorkingFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"first.txt"});
}

TEST_F(FileDropTest, SizeWarningAnsweredNoSetsTheLimits) {
    // This limit is in megabytes: the file below has 1100 * 1024 = 1126400 bytes, just over the
    // 1048576 of one megabyte.
    Write(ctx.settings, Keys::WarnLimit, 1);
    start();
    const QString big = source("A/big.bin", QByteArray(1100 * 1024, 'x'));
    // dropAndWait() would not do here, because the job waits for the answer to the question and
    // becomes idle only afterwards.
    QSignalSpy idle(job(), &FileCopyJob::idle);
    ASSERT_TRUE(drop({big}));
    QWidget* box = nullptr;
    // Looks for the question up to 200 times, 50 ms apart, which allows it ten seconds to appear.
    for (int i = 0; i < 200 && !box; ++i) {
        QTest::qWait(50);
        box = window->findChild<QMessageBox*>("msgSizeWarning");
    }
    ASSERT_TRUE(box);
    auto* question = static_cast<QMessageBox*>(box);
    EXPECT_EQ(question->text(), "big.bin: size is more than 1MB, store anyway?\r\n"
                                "Clicking \"No\" will set this size as a limit from now on\r\n"
                                "Clicking \"Cancel\" will cancel the operation without setting a limit");
    question->button(QMessageBox::No)->click();
    ASSERT_TRUE(idle.count() > 0 || idle.wait(20000));
    EXPECT_TRUE(items().empty());
    // Loaded afresh from the file, which proves that the new limits were saved and not just set in
    // memory. The warning's 1 MB becomes 1024 in both, as they count kilobytes.
    IniObject saved;
    LoadSettings(ctx.folders.SettingsFile(), saved);
    EXPECT_EQ(Read(saved, Keys::FileSize), 1024);
    EXPECT_EQ(Read(saved, Keys::FolderSize), 1024);
}

// Files dropped on the filter box (a text box that takes text drops) are the window's drop: stored, and
// the filter text stays as it was.
TEST_F(FileDropTest, FilesDroppedOnTheFilterBoxAreStoredNotTyped) {
    start();
    auto* filterBox = window->findChild<FilterBox*>();
    ASSERT_TRUE(filterBox);
    const QString a = source("A/dropped on filter.txt");
    // The drop also offers the path as plain text, which a text box would normally insert; the
    // empty filter at the end shows that it did not.
    dropAndWait({a}, filterBox);
    EXPECT_EQ(captions(), QStringList{"dropped on filter.txt"});
    EXPECT_EQ(filterBox->text(), "");
}

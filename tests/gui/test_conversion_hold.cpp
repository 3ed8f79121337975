#include "capture/CaptureDispatcher.h"
#include "main/StatusLine.h"
#include "repository/ItemStorageConversion.h"
#include "repository/ZipArchive.h"
#include "test_files_window.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace {

struct ConversionHoldTest : FilesWindowFixture {
    CaptureDispatcher* dispatcher() const {
        return window->findChild<CaptureDispatcher*>(QStringLiteral("captureDispatcher"));
    }
    QString status() const { return window->findChild<StatusLine*>(QStringLiteral("StatusPanel0"))->text(); }
    bool stored(const QString& caption) const { return captions().contains(caption); }
};

} // namespace

// Files copied or dropped while the items are converted wait until the conversion ends, and are then
// stored in the form the folder is in: zipped after zipping, plain after unzipping. The status bar says
// that capture waits meanwhile.
TEST_F(ConversionHoldTest, FilesCapturedDuringAConversionAreStoredInTheNewForm) {
    for (const bool zip : {true, false}) {
        SCOPED_TRACE(zip ? "zipping" : "unzipping");
        Write(ctx.settings, Keys::ClipboardAsSource, true);
        Write(ctx.settings, Keys::ZipFolder, !zip);
        const QString wf = ctx.folders.WorkingFolder;
        QFile::remove(wf + "old.txt");
        QFile::remove(wf + "old.txt-File.zip");
        QFile storedItem(wf + (zip ? "old.txt" : "old.txt-File.zip"));
        if (zip) {
            ASSERT_TRUE(storedItem.open(QIODevice::WriteOnly));
            storedItem.write("an item stored before");
            storedItem.close();
        } else {
            ASSERT_TRUE(ZipArchive::ZipFile(source("old/old.txt"), storedItem.fileName(), "old.txt", nullptr));
        }
        start();
        const QString copied = source(zip ? "A/copied.txt" : "B/copied2.txt", "copied");
        const QString dropped = source(zip ? "A/dropped.txt" : "B/dropped2.txt", "dropped");
        const QString copiedName = QFileInfo(copied).fileName(), droppedName = QFileInfo(dropped).fileName();

        const auto result = window->ConvertItemStorageHeld([&] {
            EXPECT_TRUE(status().contains("Capture is paused")) << status().toStdString();
            const auto converted = ItemStorageConversion(ctx.folders).Convert(zip);
            // Copied and dropped once the items are converted, before the conversion has returned.
            ClipboardSnapshot change;
            change.hasFiles = true;
            change.files = {copied};
            dispatcher()->enqueue(change);
            job()->AddFileItems({dropped}, false, FileCopyJob::Alert::WhenSlow, {});
            QCoreApplication::processEvents();
            EXPECT_FALSE(stored(copiedName) || stored(droppedName));
            return converted;
        });
        ASSERT_EQ(result.outcome, ItemStorageConversion::Outcome::Done) << result.error.toStdString();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return stored(copiedName) && stored(droppedName) && !job()->busy(); }, 20000));
        EXPECT_FALSE(status().contains("Capture is paused"));
        for (const QString& name : {copiedName, droppedName}) {
            EXPECT_EQ(QFileInfo::exists(wf + name + "-File.zip"), zip) << name.toStdString();
            EXPECT_EQ(QFileInfo::exists(wf + name), !zip) << name.toStdString();
        }
        const auto form = ItemStorageConversion::FormOf(ctx.folders);
        EXPECT_EQ(form.archives, zip ? 3 : 0);
        EXPECT_EQ(form.plain, zip ? 0 : 3);
        window.reset();
        for (const QString& name : {copiedName, droppedName}) {
            QFile::remove(wf + name);
            QFile::remove(wf + name + "-File.zip");
        }
        QFile::remove(ctx.folders.SettingsFolder + "ClipboardContainer.stm");
    }
}

// A start on a folder whose items are zipped while ZipFolder says plain (the settings file was reset): the
// folder is trusted, so every item is reached, and the window offers to unzip them, as the setting said.
TEST_F(ConversionHoldTest, TheStartTrustsTheFolderAndOffersTheMatchingConversion) {
    const QString wf = ctx.folders.WorkingFolder;
    ASSERT_TRUE(ZipArchive::ZipFile(source("A/a.txt", "alpha"), wf + "a.txt-File.zip", "a.txt", nullptr));
    Write(ctx.settings, Keys::ZipFolder, false);
    start();
    EXPECT_TRUE(Read(ctx.settings, Keys::ZipFolder));
    IniObject onDisk;
    onDisk.setLines(ReadSettingsFile(ctx.folders.SettingsFile(), false).lines);
    EXPECT_TRUE(Read(onDisk, Keys::ZipFolder));

    QWidget* question = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (question = topLevel("msgItemStorageForm")) != nullptr; }, 10000));
    auto* box = qobject_cast<QMessageBox*>(question);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains("Unzip")) << box->text().toStdString();
    box->button(QMessageBox::Yes)->click();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return QFile::exists(wf + "a.txt") && !Read(ctx.settings, Keys::ZipFolder); }, 20000));
    EXPECT_FALSE(QFile::exists(wf + "a.txt-File.zip"));
}

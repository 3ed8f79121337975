// The main window on a disk that fills up: what the user is told about the changes it could not write.
#include "SmallDisk.h"
#include "browse/GridColumns.h"
#include "common/AppFolders.h"
#include "common/Clock.h"
#include "grid/GridTableView.h"
#include "grid/ItemGrid.h"
#include "grid/ItemTableModel.h"
#include "main/fMain.h"
#include "platform/fake/FakePlatform.h"
#include "preview/ItemPreview.h"
#include "reminders/ReminderScheduler.h"
#include "reminders/ReminderWindow.h"
#include "repository/ContainerFile.h"
#include "repository/ItemSourceInfo.h"
#include "repository/Repository.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QList<QMessageBox*> VisibleFailureMessages() {
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("msgStoreFailed") && w->isVisible()) boxes << static_cast<QMessageBox*>(w);
    return boxes;
}

int RowsOnDisk(const QString& settingsFolder) {
    return int(ContainerFile(settingsFolder + "ClipboardContainer.stm").load(true).rows.size());
}

bool OnDisk(const QString& settingsFolder, const QString& caption) {
    for (const auto& row : ContainerFile(settingsFolder + "ClipboardContainer.stm").load(true).rows)
        if (row->Caption == caption) return true;
    return false;
}

// Texts copied while the disk is full are kept in the list: one message says so (not "failed to store"), the
// repeats are counted in the status bar instead of stacking a message each, and every kept text reaches the
// disk with the first save once there is room again.
TEST(FullDisk, OneMessageSaysTheTextsWereKeptAndTheyAreWrittenOnceThereIsRoom) {
    SmallDisk disk(4096);
    if (!disk.isMounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
    AppContext ctx;
    ctx.folders = Folders::ForAppFolder(disk.path());
    QString error;
    ASSERT_TRUE(CreateDataFolders(ctx.folders, &error)) << error.toStdString();
    ctx.platform = std::make_unique<FakePlatform>();
    ASSERT_TRUE(SaveSettings(ctx.folders.SettingsFolder, ctx.settings));
    TfrmMain window(ctx);
    window.startUp();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* model = window.findChild<ItemTableModel*>();
    ASSERT_TRUE(model);
    auto* status = window.findChild<QLabel*>("StatusPanel0");
    ASSERT_TRUE(status);
    const QString settingsFolder = ctx.folders.SettingsFolder;

    QApplication::clipboard()->setText("copied while there was room");
    ASSERT_TRUE(QTest::qWaitFor([&] { return OnDisk(settingsFolder, "copied while there was room"); }, 10000));
    const int before = RowsOnDisk(settingsFolder); // with what the clipboard held at start

    disk.fill();
    const int copies = 5;
    // Each needs new room on the disk (a short record would still fit in the file's last block).
    for (int i = 1; i <= copies; ++i)
        QApplication::clipboard()->setText(QStringLiteral("copied on a full disk %1\n").arg(i) + QString(8000, 'x'));
    // Each change is tried three times, half a second apart.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return status->text().contains(QStringLiteral("%1 more since the message").arg(copies - 1)); }, 30000))
        << status->text().toStdString();
    const QList<QMessageBox*> boxes = VisibleFailureMessages();
    ASSERT_EQ(boxes.size(), 1) << "one message at a time";
    EXPECT_FALSE(boxes[0]->text().contains("failed to store")) << boxes[0]->text().toStdString();
    EXPECT_TRUE(boxes[0]->text().contains("kept")) << boxes[0]->text().toStdString();
    EXPECT_TRUE(status->text().contains("kept")) << status->text().toStdString();
    EXPECT_EQ(model->rowCount(), before + copies) << "the texts are in the list";
    EXPECT_EQ(RowsOnDisk(settingsFolder), before);

    boxes[0]->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return VisibleFailureMessages().isEmpty(); }, 5000));
    disk.makeRoom();
    QApplication::clipboard()->setText("copied once there was room again");
    EXPECT_TRUE(QTest::qWaitFor([&] { return RowsOnDisk(settingsFolder) == before + copies + 1; }, 10000))
        << RowsOnDisk(settingsFolder);
    EXPECT_TRUE(VisibleFailureMessages().isEmpty());
}

// The reminder, protection and favourite cells save at once; on a full disk the refused save is told in the
// status bar, as the refused saves of the item menu's commands are, instead of being passed over.
TEST(FullDisk, ARefusedSaveOfTheReminderProtectionAndFavouriteCellsIsTold) {
    SmallDisk disk(4096);
    if (!disk.isMounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
    AppContext ctx;
    ctx.folders = Folders::ForAppFolder(disk.path());
    QString error;
    ASSERT_TRUE(CreateDataFolders(ctx.folders, &error)) << error.toStdString();
    ctx.platform = std::make_unique<FakePlatform>();
    Write(ctx.settings, Keys::ClipboardAsSource, false);
    ASSERT_TRUE(SaveSettings(ctx.folders.SettingsFolder, ctx.settings));
    qint32 id = 0;
    {
        SystemClock clock;
        ItemSourceInfo source;
        Folders folders = ctx.folders;
        Repository repo(folders, ctx.settings, clock, source);
        ASSERT_TRUE(repo.LoadRepository(true));
        ItemRecord r;
        r.Caption = QStringLiteral("marked item");
        // Each save of it needs new room on the disk (a short record would still fit in the file's last block).
        r.TheContent = r.Caption + QStringLiteral("\r\n") + QString(8000, 'x');
        r.LastUsed = QDateTime::currentDateTime();
        r.WithReminder = 4; // a click cancels it without the dialog
        r.ReminderDate = QDateTime::currentDateTime().addDays(7);
        id = repo.table().append(r);
        ASSERT_TRUE(repo.SaveItemTable());
    }
    TfrmMain window(ctx);
    window.startUp();
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* grid = window.findChild<ItemGrid*>();
    auto* status = window.findChild<QLabel*>("StatusPanel0");
    auto* preview = window.findChild<ItemPreview*>("ItemPreview");
    ASSERT_TRUE(grid && status && preview);

    disk.fill();
    for (const int column : {GridCol::Favorite, GridCol::Protected, GridCol::WithReminder}) {
        status->clear();
        grid->focusItem(id);
        GridTableView* table = grid->tableView();
        const QModelIndex index = table->currentIndex().siblingAtColumn(column);
        ASSERT_TRUE(index.isValid()) << column;
        table->scrollTo(index);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return status->text().contains("ClipboardContainer.stm"); }, 5000))
            << "column " << column << ": the status bar says " << status->text().toStdString();
        ASSERT_TRUE(preview->waitUntilIdle(10000)); // whatever the click does after it, the note stays
        EXPECT_TRUE(status->text().contains("ClipboardContainer.stm"))
            << "column " << column << ": the status bar says " << status->text().toStdString();
    }
}

// The reminder window's Dismiss, Dismiss All and Snooze on a full disk: the refused save is told over the
// reminder window itself (the main window may be put away in the tray), and the change is kept.
TEST(FullDisk, ARefusedSaveOfTheReminderWindowIsToldThere) {
    SmallDisk disk(4096);
    if (!disk.isMounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
    Folders folders = Folders::ForAppFolder(disk.path());
    QString error;
    ASSERT_TRUE(CreateDataFolders(folders, &error)) << error.toStdString();
    IniObject settings;
    SystemClock clock;
    ItemSourceInfo source;
    Repository repo(folders, settings, clock, source);
    ASSERT_TRUE(repo.LoadRepository(true));
    QList<qint32> ids;
    for (const char* caption : {"renew the passport", "book the tickets", "call the bank"}) {
        ItemRecord r;
        r.Caption = QString::fromLatin1(caption);
        // Each save of it needs new room on the disk (a short record would still fit in the file's last block).
        r.TheContent = r.Caption + QStringLiteral("\r\n") + QString(8000, 'x');
        r.LastUsed = clock.now();
        r.WithReminder = 4;
        r.ReminderDate = clock.now().addSecs(-60);
        ids << repo.table().append(r);
    }
    ASSERT_TRUE(repo.SaveItemTable());
    ReminderScheduler scheduler(repo, clock);
    ReminderWindow window(scheduler, repo);
    // The messages are answered as the user would: read, then OK.
    QStringList told;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&told] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told << box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start(20);
    scheduler.start();
    ASSERT_EQ(window.listedIds(), ids);

    disk.fill();
    window.list()->setCurrentItem(window.list()->topLevelItem(0));
    window.findChild<QPushButton*>("btnSnooze")->click();
    window.list()->setCurrentItem(window.list()->topLevelItem(0));
    window.findChild<QPushButton*>("btnDismiss")->click();
    window.findChild<QPushButton*>("btnDismissAll")->click();
    ASSERT_EQ(told.size(), 3) << told.join('|').toStdString();
    for (const QString& message : told)
        EXPECT_TRUE(message.contains("ClipboardContainer.stm")) << message.toStdString();
    EXPECT_EQ(repo.table().findById(ids[1])->WithReminder, 0) << "the change is kept in the list";

    disk.makeRoom();
    ASSERT_TRUE(repo.SaveItemTable());
    const auto saved = Repository::ReadItemTable(folders.SettingsFolder).rows;
    for (const auto& r : saved)
        EXPECT_EQ(r->WithReminder, r->ID == ids[0] ? 4 : 0) << r->Caption.toStdString();
}

} // namespace

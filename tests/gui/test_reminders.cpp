#include "FakeClock.h"
#include "TempWorkingFolder.h"
#include "grid/GridTableView.h"
#include "grid/GroupingProxyModel.h"
#include "grid/ItemGrid.h"
#include "grid/ItemTableModel.h"
#include "common/AppFolders.h"
#include "main/fMain.h"
#include "platform/fake/FakeDesktopOpen.h"
#include "platform/fake/FakePlatform.h"
#include "reminders/DayView.h"
#include "reminders/ReminderCommand.h"
#include "reminders/ReminderScheduler.h"
#include "reminders/ReminderWindow.h"
#include "reminders/fCalendar.h"
#include "reminders/fReminder.h"
#include "repository/Repository.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
// Where the tests leave pictures of the windows when asked to (BRIMORA_SCREENSHOTS=folder).
void SaveScreenshot(QWidget* widget, const QString& name) {
    // An unset variable reads as an empty string, so an ordinary run writes no pictures. The
    // result of save() is ignored: a failed picture does not fail a test.
    const QString folder = qEnvironmentVariable("BRIMORA_SCREENSHOTS");
    if (!folder.isEmpty()) widget->grab().save(folder + '/' + name);
}

struct RemindersFixture : ::testing::Test {
    TempWorkingFolder t;
    IniObject settings;
    // Time stands still at 9:30 until a test advances it.
    FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 30))};
    ItemSourceInfo source;
    std::unique_ptr<Repository> repo;
    std::unique_ptr<ReminderScheduler> scheduler;
    std::unique_ptr<ReminderCommand> command;
    std::unique_ptr<ReminderWindow> window;
    QList<QDateTime> offered;
    // The answer given in place of the dialog: a time stands for OK, no value for Cancel.
    std::optional<QDateTime> chosen;

    void SetUp() override {
        ASSERT_TRUE(SaveSettings(t.folders.SettingsFolder, settings));
        open();
    }
    void TearDown() override { close(); }
    void open() {
        repo = std::make_unique<Repository>(t.folders, settings, clock, source);
        ASSERT_TRUE(repo->LoadRepository(true));
        scheduler = std::make_unique<ReminderScheduler>(*repo, clock);
        command = std::make_unique<ReminderCommand>(*repo, clock, nullptr);
        command->setAskWhen([this](const QDateTime& start) {
            offered << start;
            return chosen;
        });
        window = std::make_unique<ReminderWindow>(*scheduler, *repo);
    }
    void close() {
        window.reset();
        command.reset();
        scheduler.reset();
        repo.reset();
    }
    void restart() {
        close();
        open();
    }
    std::optional<ItemRecord> row(qint32 id) const { return repo->table().recordById(id); }
};
} // namespace

TEST_F(RemindersFixture, TheCellSetsAndCancelsAndCancellingKeepsTheDate) {
    const qint32 id = repo->AddItem("call Ann", 0).id;
    // A new item: the dialog offers now + 10 minutes.
    chosen = clock.now().addSecs(120);
    command->setOrCancel(id);
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0], clock.now().addSecs(600));
    EXPECT_EQ(row(id)->WithReminder, 4);
    EXPECT_EQ(row(id)->ReminderDate, clock.now().addSecs(120));

    // A second click cancels without a dialog and keeps the date.
    command->setOrCancel(id);
    EXPECT_EQ(offered.size(), 1);
    EXPECT_EQ(row(id)->WithReminder, 0);
    EXPECT_EQ(row(id)->ReminderDate, clock.now().addSecs(120));

    // Setting again offers the old date; Cancel leaves it without a reminder.
    chosen.reset();
    command->setOrCancel(id);
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[1], clock.now().addSecs(120));
    EXPECT_EQ(row(id)->WithReminder, 0);

    // The date has to survive on disk although the item has no reminder at the moment.
    restart();
    EXPECT_EQ(row(id)->ReminderDate, clock.now().addSecs(120));
}

TEST_F(RemindersFixture, TheDialogShowsTheStartTimeAndReturnsTheChosenOne) {
    // A date other than today, so that the Today button has something to change.
    const QDateTime start(QDate(2027, 1, 2), QTime(8, 15));
    std::unique_ptr<TfrmReminder> dialog(TfrmReminder::CreateReminder(start));
    EXPECT_EQ(dialog->windowTitle(), "Reminder");
    EXPECT_EQ(dialog->deWhen()->dateTime(), start);
    ASSERT_TRUE(dialog->findChild<QPushButton*>("btnOK"));
    ASSERT_TRUE(dialog->findChild<QPushButton*>("btnCancel"));
    dialog->findChild<QPushButton*>("btnToday")->click();
    EXPECT_EQ(dialog->when().date(), QDate::currentDate());
    // Today replaces the date alone; the chosen time of day stays at 8:15.
    EXPECT_EQ(dialog->when().time(), QTime(8, 15));
    dialog->show();
    SaveScreenshot(dialog.get(), "reminder-dialog.png");
}

TEST_F(RemindersFixture, TheWindowListsDueItemsAndItsDismissAndSnoozeWriteTheFields) {
    const qint32 a = repo->AddItem("Send the invoice", 0).id, b = repo->AddItem("Water the plants", 0).id,
                 c = repo->AddItem("Later", 0).id;
    repo->UpdateItems({a, b}, [this](ItemRecord& r) {
        r.WithReminder = 4;
        r.ReminderDate = clock.now().addSecs(-60);
    });
    repo->UpdateItems({c}, [this](ItemRecord& r) {
        r.WithReminder = 4;
        r.ReminderDate = clock.now().addSecs(3600);
    });
    QSignalSpy notified(window.get(), &ReminderWindow::notify);
    scheduler->start();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating)) << "the keyboard stays where it is";
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_EQ(window->list()->topLevelItemCount(), 2);
    EXPECT_EQ(window->windowTitle(), "2 Reminders");
    EXPECT_EQ(window->list()->topLevelItem(0)->text(0), "Send the invoice");
    EXPECT_EQ(window->list()->topLevelItem(0)->text(2), "Now");
    EXPECT_EQ(notified.count(), 1);
    SaveScreenshot(window.get(), "reminder-window.png");

    // Snooze the first for 15 minutes, dismiss the second.
    window->list()->setCurrentItem(window->list()->topLevelItem(0));
    auto* snoozeTime = window->findChild<QComboBox*>("cbSnoozeTime");
    ASSERT_EQ(snoozeTime->count(), 7);
    snoozeTime->setCurrentIndex(2);
    window->findChild<QPushButton*>("btnSnooze")->click();
    EXPECT_EQ(row(a)->ReminderDate, clock.now().addSecs(15 * 60));
    EXPECT_EQ(row(a)->WithReminder, 4);
    ASSERT_EQ(window->listedIds(), QList<qint32>({b}));
    EXPECT_EQ(window->windowTitle(), "1 Reminder") << "one in the singular";
    window->list()->setCurrentItem(window->list()->topLevelItem(0));
    window->findChild<QPushButton*>("btnDismiss")->click();
    EXPECT_EQ(row(b)->WithReminder, 0);
    EXPECT_FALSE(window->isVisible()) << "nothing left to show";

    restart();
    EXPECT_EQ(row(a)->ReminderDate, clock.now().addSecs(15 * 60));
    EXPECT_EQ(row(b)->WithReminder, 0);
    scheduler->start();
    EXPECT_FALSE(window->isVisible());
    clock.advanceSecs(15 * 60);
    scheduler->check();
    EXPECT_EQ(window->listedIds(), QList<qint32>({a}));
    // Dismiss All clears every listed one.
    clock.advanceSecs(3600);
    scheduler->check();
    EXPECT_EQ(window->listedIds(), QList<qint32>({a, c}));
    window->findChild<QPushButton*>("btnDismissAll")->click();
    EXPECT_EQ(row(a)->WithReminder, 0);
    EXPECT_EQ(row(c)->WithReminder, 0);
}

TEST_F(RemindersFixture, CalendarShowsTheDayAndOpensTheFourCases) {
    FakeDesktopOpen desktop;
    desktop.extensionsWithProgram = {".txt"};
    TempWorkingFolder::WriteBytes(t.folders.WorkingFolder + "notes.log", "plain words\n");
    TempWorkingFolder::WriteBytes(t.folders.WorkingFolder + "readme.txt", "plain words\n");
    auto add = [&](const QString& caption, qint32 kind, QTime at) {
        ItemRecord r;
        r.Caption = caption;
        r.TheContent = caption;
        r.ContentType = kind;
        r.LastUsed = QDateTime(QDate::currentDate(), at);
        return repo->table().append(r);
    };
    const qint32 text = add("some text", ContentKind::Text, QTime(9, 0));
    const qint32 log = add("notes.log", ContentKind::File, QTime(9, 2));
    const qint32 txt = add("readme.txt", ContentKind::File, QTime(9, 3));
    const qint32 url = add("https://example.org/page", ContentKind::UrlOrEmail, QTime(10, 0));
    const qint32 mail = add("ann@example.org", ContentKind::UrlOrEmail, QTime(10, 1));
    const qint32 folder = add("project", ContentKind::Folder, QTime(11, 0));
    add("yesterday", ContentKind::Text, QTime(9, 0));
    repo->UpdateItems({repo->table().row(repo->table().rowCount() - 1).ID},
                      [](ItemRecord& r) { r.LastUsed = r.LastUsed.addDays(-1); });

    ItemTableModel model(repo->table());
    TfrmCalendar::Services services;
    services.iconFor = [&model](qint32 kind) { return model.contentTypeIcon(kind); };
    services.workingFolder = [this] { return t.folders.WorkingFolder; };
    services.isTextFile = LooksLikeTextFile;
    TfrmCalendar calendar(repo->table(), desktop, services);
    calendar.resize(900, 600);
    calendar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    EXPECT_EQ(calendar.dayView()->dayIds(), std::vector<qint32>({text, log, txt, url, mail, folder}));
    calendar.dayView()->scrollToTime(QTime(8, 45));
    SaveScreenshot(&calendar, "calendar.png");

    // The navigator's three months each carry their month and year: the first in its navigation bar, the
    // two below it in captions that follow the first month's page.
    const auto captionOf = [&calendar](int i) {
        auto* label = calendar.findChild<QLabel*>(QStringLiteral("sCalendarMonthCaption%1").arg(i));
        return label ? label->text() : QStringLiteral("(none)");
    };
    const auto monthName = [](const QDate& d) {
        return QLocale().standaloneMonthName(d.month()) + u' ' + QString::number(d.year());
    };
    const QDate first(calendar.navigator(0)->yearShown(), calendar.navigator(0)->monthShown(), 1);
    EXPECT_EQ(captionOf(1), monthName(first.addMonths(1)));
    EXPECT_EQ(captionOf(2), monthName(first.addMonths(2)));
    calendar.navigator(0)->showNextMonth();
    EXPECT_EQ(captionOf(1), monthName(first.addMonths(2)));
    EXPECT_EQ(captionOf(2), monthName(first.addMonths(3)));
    calendar.navigator(0)->showPreviousMonth();

    // A text item's event has no menu; the others open as the four cases say.
    EXPECT_FALSE(calendar.sCalendarEventPopupMenuPopup(text));
    for (qint32 id : {log, txt, url, mail, folder}) {
        ASSERT_TRUE(calendar.sCalendarEventPopupMenuPopup(id));
        calendar.OpenFileFolder1Click();
    }
    EXPECT_EQ(desktop.opened,
              QStringList({"editor " + t.folders.WorkingFolder + "notes.log",
                           "path " + t.folders.WorkingFolder + "readme.txt", "url https://example.org/page",
                           "url mailto:ann@example.org", "path " + t.folders.WorkingFolder + "project"}));

    // Without a program for the item the calendar says which item it could not open.
    QSignalSpy noProgram(&calendar, &TfrmCalendar::noProgram);
    desktop.programs = false;
    desktop.textEditor = false;
    for (qint32 id : {log, txt, url, mail, folder}) {
        ASSERT_TRUE(calendar.sCalendarEventPopupMenuPopup(id));
        calendar.OpenFileFolder1Click();
        ASSERT_EQ(noProgram.size(), 1);
        EXPECT_EQ(noProgram.takeFirst(), (QVariantList{id, repo->table().findById(id)->Caption}));
    }
    desktop.programs = true;
    desktop.textEditor = true;

    // A right click on an event selects it and opens the menu.
    const QRect urlBox = calendar.dayView()->eventRect(url);
    ASSERT_FALSE(urlBox.isEmpty());
    EXPECT_EQ(calendar.dayView()->idAt(urlBox.center()), url);
    QTest::mouseClick(calendar.dayView()->viewport(), Qt::RightButton, {}, urlBox.center());
    EXPECT_EQ(calendar.dayView()->selectedId(), url);
    EXPECT_TRUE(calendar.eventMenu()->isVisible());
    calendar.eventMenu()->close();
}

TEST_F(RemindersFixture, ADayOfManyItemsIsARangeOfTheLastUsedOrder) {
    std::vector<ItemRecord> rows;
    const QDate day(2026, 12, 10);
    // i % 4 - 1 gives the day offsets -1, 0, 1 and 2 in turn, so every fourth row (i = 1, 5, 9 and
    // so on) falls on the day. The seconds advance by 17 and wrap at 86400, which spreads the rows
    // over the whole day and leaves them unsorted.
    for (int i = 0; i < 20000; ++i) {
        ItemRecord r;
        r.ID = i + 1;
        r.Caption = r.TheContent = QString::number(i);
        // 5,000 on the day, the rest on the days around it.
        r.LastUsed = QDateTime(day.addDays(i % 4 - 1), QTime(0, 0)).addSecs((i * 17) % 86400);
        rows.push_back(r);
    }
    // The ids run from 1 to 20000; 20001 is the next one above them.
    repo->table().reset(std::move(rows), 20001);
    DayView view(repo->table(), [](qint32) { return QIcon(); });
    view.resize(600, 400);
    view.setDate(day);
    view.show();
    EXPECT_EQ(view.dayIds().size(), 5000u);
    view.scrollToTime(QTime(12, 0));
    // A point just below the top edge: after scrolling to noon, the event found there must not be
    // from the morning.
    const qint32 id = view.idAt(QPoint(300, 5));
    // Ids start at 1, so 0 can stand for no event; the lookups below would otherwise dereference
    // null.
    ASSERT_NE(id, 0);
    EXPECT_EQ(repo->table().findById(id)->LastUsed.date(), day);
    EXPECT_GE(repo->table().findById(id)->LastUsed.time(), QTime(12, 0));
}

TEST(CalendarPanel, ToggledTwiceReturnsToTheGridWithItsSelection) {
    QTemporaryDir dir;
    AppContext ctx;
    ctx.folders = Folders::ForAppFolder(dir.path());
    QString error;
    ASSERT_TRUE(CreateDataFolders(ctx.folders, &error));
    ctx.platform = std::make_unique<FakePlatform>();
    // Keeps the clipboard out of it, so the table holds just the three items added below.
    Write(ctx.settings, Keys::ClipboardAsSource, false);
    ASSERT_TRUE(SaveSettings(ctx.folders.SettingsFolder, ctx.settings));
    {
        // Items of today: the calendar opens on the current date.
        FakeClock clock(QDateTime(QDate::currentDate(), QTime(0, 1)));
        ItemSourceInfo source;
        Repository repo(ctx.folders, ctx.settings, clock, source);
        ASSERT_TRUE(repo.LoadRepository(true));
        for (const char* text : {"one", "two", "three"})
            repo.AddItem(text, 0);
    }
    TfrmMain window(ctx);
    window.startUp();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* grid = window.findChild<ItemGrid*>();
    ASSERT_TRUE(grid);
    // The second row, not the first, so that a grid which merely falls back to its top row fails
    // the test.
    const QModelIndex second = grid->proxy().index(1, 0);
    grid->tableView()->selectionModel()->setCurrentIndex(second, QItemSelectionModel::ClearAndSelect |
                                                                     QItemSelectionModel::Rows);
    const QList<qint32> selectedBefore = grid->selectedItemIds();
    auto* btnCalendar = window.findChild<QToolButton*>("btnCalendar");
    auto* btnCards = window.findChild<QToolButton*>("btnCards");
    btnCalendar->click();
    // Looked up after the click, as the calendar is created when it is opened.
    auto* calendar = window.findChild<TfrmCalendar*>();
    ASSERT_TRUE(calendar);
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_FALSE(grid->isVisible());
    EXPECT_FALSE(btnCards->isEnabled());
    // The three items carry today's date from the clock above, so they appear without choosing a
    // day.
    EXPECT_EQ(calendar->dayView()->dayIds().size(), 3u);
    SaveScreenshot(&window, "main-calendar.png");
    btnCalendar->click();
    // Carries out the deferred deletion now, so that findChild can no longer find the calendar.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window.findChild<TfrmCalendar*>());
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(btnCards->isEnabled());
    EXPECT_EQ(grid->selectedItemIds(), selectedBefore);
    EXPECT_EQ(grid->tableView()->currentIndex().row(), 1);
}

// Only Dismiss and Dismiss All end a reminder. Closing the reminder window by its close box (or the desktop
// notification that goes with it) puts the reminders away unanswered: they stay on, nothing is written, and
// they come back after the shortest snooze time.
TEST_F(RemindersFixture, ClosingTheWindowLeavesTheRemindersDue) {
    const qint32 a = repo->AddItem("Call the garage", 0).id;
    const QDateTime due = clock.now().addSecs(-60);
    repo->UpdateItems({a}, [&due](ItemRecord& r) {
        r.WithReminder = 4;
        r.ReminderDate = due;
    });
    QSignalSpy notified(window.get(), &ReminderWindow::notify);
    scheduler->start();
    ASSERT_TRUE(window->isVisible());
    ASSERT_EQ(window->listedIds(), QList<qint32>({a}));

    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(row(a)->WithReminder, 4);
    EXPECT_EQ(row(a)->ReminderDate, due);
    clock.advanceSecs(60);
    scheduler->check();
    EXPECT_FALSE(window->isVisible()) << "not at once: it was put away";
    EXPECT_GE(scheduler->timerWaitMs(), 0) << "the scheduler still waits for it";

    clock.advanceSecs(ReminderWindow::SnoozeChoices().first().second);
    scheduler->check();
    EXPECT_TRUE(window->isVisible()) << "it comes back";
    EXPECT_EQ(window->listedIds(), QList<qint32>({a}));
    EXPECT_EQ(notified.count(), 2);

    restart();
    EXPECT_EQ(row(a)->WithReminder, 4);
    EXPECT_EQ(row(a)->ReminderDate, due);
}

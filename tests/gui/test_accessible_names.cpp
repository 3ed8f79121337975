/*
 * These tests check that a screen reader can say something for the controls of the program's
 * windows. Nameless walks a window and returns a line of text for each visible control or menu
 * entry without a name, and ExpectAllNamed shows a window, repeats that walk on every tab page and
 * expects an empty list. The window tests build real windows over a temporary folder and fake
 * platform objects and pass them to ExpectAllNamed. The remaining tests look closer: at how a name
 * is taken from a hint, and at what the item grid reports for its headers and cells.
 */
#include "FakeClock.h"
#include "TempWorkingFolder.h"
#include "common/AppFolders.h"
#include "diagnostics/fBugReport.h"
#include "grid/GridTableView.h"
#include "grid/ItemGrid.h"
#include "main/fMain.h"
#include "platform/fake/FakePlatform.h"
#include "quickaccess/fSideBar.h"
#include "reminders/ReminderScheduler.h"
#include "reminders/ReminderWindow.h"
#include "reminders/fCalendar.h"
#include "reminders/fReminder.h"
#include "repository/ItemTable.h"
#include "repository/Repository.h"
#include "screencapture/fCaptureForm.h"
#include "settings/SettingsFile.h"
#include "settings/fSettings.h"
#include "shared/AccessibleNames.h"
#include "test_grid_print.h"

#include <QAccessible>
#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// What a user operates or reads: these need a name a screen reader can say.
bool IsControl(QAccessible::Role role) {
    // Roles outside this list, such as static text or a single table cell, fall to the default and
    // may stay nameless without failing a test.
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::HotkeyField:
    case QAccessible::Table:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Document:
    case QAccessible::Graphic:
    case QAccessible::PageTabList:
        return true;
    default:
        return false;
    }
}

// Gives a failure something to search for, for example: QToolButton "btnCalendar".
QString Describe(const QObject& object) {
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(object.metaObject()->className()), object.objectName());
}

// The visible controls of the window, and the entries of its menus, that have no accessible name.
QStringList Nameless(QWidget& window) {
    QStringList found;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // isVisibleTo asks whether the widget would show if the window did, so controls on a tab
        // page that is not current are skipped here; ExpectAllNamed has to turn the pages.
        if (!widget->isVisibleTo(&window) || widget->isWindow()) continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        if (!face || !IsControl(face->role())) continue;
        // A name made only of blanks counts as missing.
        if (face->text(QAccessible::Name).trimmed().isEmpty()) found << Describe(*widget);
    }
    QList<QMenu*> menus = window.findChildren<QMenu*>();
    // findChildren does not return the object it is called on, so a menu passed in as the window
    // has to be added by hand.
    if (auto* menu = qobject_cast<QMenu*>(&window)) menus << menu;
    for (QMenu* menu : menus) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible()) continue;
            // The ampersand only marks the shortcut letter, so a text of "&" alone is still
            // nameless. The entry is reported by its object name, since it has no text to show.
            if (QString(action->text()).remove(QLatin1Char('&')).trimmed().isEmpty())
                found << QStringLiteral("%1 entry %2").arg(Describe(*menu), action->objectName());
        }
    }
    return found;
}

// Every page of the window's tabs is looked at in turn.
void ExpectAllNamed(QWidget& window) {
    window.show();
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on to
    // its next window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << Describe(window).toStdString();
    QStringList nameless = Nameless(window);
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            // Makes the page visible for the next look. The tabs are left on their last page
            // afterwards.
            tabs->setCurrentIndex(i);
            nameless << Nameless(window);
        }
    }
    // A nameless control outside the tabs is found again on every pass: with three pages it would
    // be listed four times.
    nameless.removeDuplicates();
    EXPECT_EQ(nameless, QStringList()) << "in " << Describe(window).toStdString();
}

struct AccessibleNamesTest : ::testing::Test {
    TempWorkingFolder t;
    IniObject settings;
};
} // namespace

TEST(AccessibleNames, TheNameIsTheFirstSentenceOfTheHint) {
    // The rows cover where a name ends: at a full stop, which is dropped, or at a line break.
    // Brackets and slashes stay, tags go, and an empty hint gives an empty name.
    const struct {
        QString hint, name;
    } cases[] = {
        {"Delete Selected", "Delete Selected"},
        {"Add Image Item (Screen capture)", "Add Image Item (Screen capture)"},
        {"Show/Hide calendar.", "Show/Hide calendar"},
        {"Copy to the clipboard. Shift: as plain text", "Copy to the clipboard"},
        {"Save as\nthe item's content in a file", "Save as"},
        {"<b>Clear</b> the filter", "Clear the filter"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccessibleNames::nameFromHint(c.hint), c.name) << c.hint.toStdString();
}

// An icon-only button is named by its hint, follows the hint when it changes, and keeps a name set by hand;
// a button with a caption keeps its caption as its name.
TEST(AccessibleNames, IconButtonsAreNamedByTheirHint) {
    QWidget window;
    auto* icon = new QToolButton(&window);
    icon->setToolTip("Show/Hide calendar. Opens the day of the selected item");
    auto* captioned = new QToolButton(&window);
    captioned->setText("&Settings");
    captioned->setToolTip("Open the settings");
    auto* byHand = new QToolButton(&window);
    byHand->setAccessibleName("Cards");
    byHand->setToolTip("Show the items as cards");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto text = [](QWidget* w, QAccessible::Text kind) { return QAccessible::queryAccessibleInterface(w)->text(kind); };
    EXPECT_EQ(text(icon, QAccessible::Name), "Show/Hide calendar");
    EXPECT_EQ(text(icon, QAccessible::Description), "Show/Hide calendar. Opens the day of the selected item");
    // The shortcut mark of "&Settings" is not part of the spoken name.
    EXPECT_EQ(text(captioned, QAccessible::Name), "Settings");
    EXPECT_EQ(text(byHand, QAccessible::Name), "Cards");
    icon->setToolTip("Kalender");
    byHand->setToolTip("Karten");
    EXPECT_EQ(text(icon, QAccessible::Name), "Kalender");
    EXPECT_EQ(text(byHand, QAccessible::Name), "Cards");
}

TEST_F(AccessibleNamesTest, EveryControlOfTheMainWindowAndItsCalendarHasAName) {
    AppContext ctx;
    ctx.folders = t.folders;
    ctx.platform = std::make_unique<FakePlatform>();
    ASSERT_TRUE(SaveSettings(ctx.folders.SettingsFolder, ctx.settings));
    TfrmMain window(ctx);
    window.startUp();
    ExpectAllNamed(window);
    window.findChild<QToolButton*>("btnCalendar")->click();
    // The calendar is searched for among the window's descendants, so the second pass over the
    // whole window covers its controls too.
    auto* calendar = window.findChild<TfrmCalendar*>();
    ASSERT_TRUE(calendar);
    ExpectAllNamed(window);
    // A closed menu is itself hidden, so widgets placed inside it do not count as visible to the
    // main window. With the menu as the starting point, its own hidden state no longer matters.
    for (QMenu* menu : window.findChildren<QMenu*>())
        EXPECT_EQ(Nameless(*menu), QStringList());
}

TEST_F(AccessibleNamesTest, EveryControlOfTheOtherWindowsHasAName) {
    FakePlatform platform;
    ASSERT_TRUE(SaveSettings(t.folders.SettingsFolder, settings));
    TfrmSettings settingsDialog(settings, t.folders, platform, QStringLiteral("/opt/brimora/brimora"));
    ExpectAllNamed(settingsDialog);

    std::unique_ptr<TfrmReminder> reminder(TfrmReminder::CreateReminder(QDateTime::currentDateTime()));
    ExpectAllNamed(*reminder);

    // A fixed time keeps the repository and the scheduler independent of the day the test runs.
    // Both are declared before the reminder window and so are destroyed after it.
    FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 30))};
    ItemSourceInfo source;
    Repository repo(t.folders, settings, clock, source);
    ASSERT_TRUE(repo.LoadRepository(true));
    ReminderScheduler scheduler(repo, clock);
    ReminderWindow reminders(scheduler, repo);
    ExpectAllNamed(reminders);

    TfrmSideBar sideBar(nullptr);
    ExpectAllNamed(sideBar);

    TfrmBugReport bugReport(QStringLiteral("support@example.org"));
    ExpectAllNamed(bugReport);

    QPixmap picture(320, 200);
    // A new pixmap has undefined content until it is filled.
    picture.fill(Qt::white);
    TfrmCaptureForm capture(picture);
    ExpectAllNamed(capture);
}

// The grid's rows reach the accessibility interface: each cell on screen by the text it shows, where it is
// drawn, and whether it is selected; the headers by their captions.
TEST(AccessibleNames, TheGridShowsItsHeadersAndTheCellsOnScreen) {
    ItemTable table;
    IniObject settings;
    for (const QString& caption : {QStringLiteral("first item"), QStringLiteral("second item")}) {
        ItemRecord r;
        r.Caption = caption;
        r.TheContent = caption;
        r.LastUsed = QDateTime::currentDateTime();
        table.append(r);
    }
    ItemGrid grid(table, settings);
    grid.resize(900, 400);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    GridTableView* view = grid.tableView();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(view);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->role(), QAccessible::Table);
    EXPECT_EQ(face->text(QAccessible::Name), "Items");

    // Role and name must both match, so a header and a cell with the same text are not confused.
    // Null children are passed over, and the first match wins.
    auto named = [face](const QString& name, QAccessible::Role role) -> QAccessibleInterface* {
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface* child = face->child(i);
            if (child && child->role() == role && child->text(QAccessible::Name) == name) return child;
        }
        return nullptr;
    };
    QAccessibleInterface* header = named("Caption", QAccessible::ColumnHeader);
    ASSERT_TRUE(header);
    for (const QString& caption : {QStringLiteral("first item"), QStringLiteral("second item")}) {
        QAccessibleInterface* cell = named(caption, QAccessible::Cell);
        ASSERT_TRUE(cell) << caption.toStdString();
        EXPECT_GE(face->indexOfChild(cell), 0);
        EXPECT_EQ(cell->parent(), face);
        // The cell reports its rectangle in screen coordinates while indexAt expects those of the
        // viewport, hence the mapping. Finding the caption again at the centre ties the reported
        // place to the drawn one.
        const QModelIndex at = view->indexAt(view->viewport()->mapFromGlobal(cell->rect().center()));
        EXPECT_EQ(at.data().toString(), caption) << "the cell is where its text is drawn";
        EXPECT_EQ(cell->rect().left(), header->rect().left()) << "under its header";
        // In the second round the first row is still selected, so this also shows that the state
        // belongs to the cell's own row.
        EXPECT_FALSE(cell->state().selected);
        // ClearAndSelect with Rows replaces the former selection by this whole row. The same
        // interface is then asked again, so its state has to be current rather than remembered.
        view->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        EXPECT_TRUE(cell->state().selected);
    }
}

#include "FakeClock.h"
#include "TempWorkingFolder.h"
#include "browse/GridColumns.h"
#include "grid/GridTableView.h"
#include "grid/GroupingProxyModel.h"
#include "grid/ItemGrid.h"
#include "items/ItemMenu.h"
#include "items/SelectionCommands.h"
#include "platform/fake/FakeDesktopOpen.h"
#include "repository/Repository.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A repository on a temporary folder, its grid, the item commands and the item menu, with the
// questions answered by the test.
struct SelectionCommandsFixture : ::testing::Test {
    TempWorkingFolder t;
    IniObject settings;
    FakeClock clock;
    ItemSourceInfo source;
    FakeDesktopOpen desktop;
    std::unique_ptr<Repository> repo;
    std::unique_ptr<ItemGrid> grid;
    std::unique_ptr<SelectionCommands> commands;
    std::unique_ptr<ItemMenu> menu;
    QStringList asked, told;
    bool answer = true;
    // No value stands for Cancel, while a present but empty string is an empty name;
    // NewGroup1Click treats the two differently.
    std::optional<QString> typed;

    void SetUp() override { open(); }
    void TearDown() override { close(); }
    void open() {
        ASSERT_TRUE(SaveSettings(t.folders.SettingsFolder, settings));
        repo = std::make_unique<Repository>(t.folders, settings, clock, source);
        QString error;
        ASSERT_TRUE(repo->LoadRepository(true, &error)) << error.toStdString();
        grid = std::make_unique<ItemGrid>(repo->table(), settings);
        grid->loadFromSettings();
        grid->resize(900, 400);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        commands = std::make_unique<SelectionCommands>(*grid, *repo, grid.get());
        commands->setAskYesNo([this](const QString& q) {
            asked << q;
            return answer;
        });
        commands->setAskText([this](const QString& prompt) {
            asked << prompt;
            return typed;
        });
        commands->setTell([this](const QString& m) { told << m; });
        QObject::connect(grid.get(), &ItemGrid::settingsChanged,
                         [this] { SaveSettings(t.folders.SettingsFolder, settings); });
        menu = std::make_unique<ItemMenu>(*grid, *repo, *commands, desktop, grid.get());
    }
    void close() {
        menu.reset();
        commands.reset();
        grid.reset();
        repo.reset();
    }
    void reopen() {
        close();
        settings = IniObject();
        LoadSettings(t.folders.SettingsFile(), settings);
        open();
    }
    qint32 addText(const QString& text, bool isProtected = false, const QString& group = {}) {
        const qint32 id = repo->AddItem(text, 0).id;
        if (isProtected || !group.isEmpty())
            repo->UpdateItems({id}, [&](ItemRecord& r) {
                r.Protected = isProtected;
                r.Group = group;
            });
        return id;
    }
    // A file item owning a file (or folder, kind 2) in the working folder.
    qint32 addOwned(const QString& caption, qint32 kind) {
        const QString path = t.folders.WorkingFolder + caption;
        if (kind == ContentKind::Folder) {
            QDir().mkpath(path + "/inner");
            TempWorkingFolder::WriteFile(path + "/inner/a.txt", 10);
        } else {
            TempWorkingFolder::WriteFile(path, 10);
        }
        return repo->AddItem(path, kind).id;
    }
    void select(const QList<qint32>& ids) {
        QItemSelectionModel* sel = grid->tableView()->selectionModel();
        sel->clearSelection();
        for (qint32 id : ids)
            sel->select(grid->proxy().indexOfId(id, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (!ids.isEmpty())
            sel->setCurrentIndex(grid->proxy().indexOfId(ids.first(), 0), QItemSelectionModel::NoUpdate);
    }
    std::optional<ItemRecord> row(qint32 id) const { return repo->table().recordById(id); }
    QAction* action(const char* name) const { return menu->menu()->findChild<QAction*>(name); }
    IniObject savedSettings() const {
        IniObject ini;
        LoadSettings(t.folders.SettingsFile(), ini);
        return ini;
    }
};
} // namespace

TEST_F(SelectionCommandsFixture, DeletingThreeRowsKeepsTheProtectedOneAndSurvivesARestart) {
    const qint32 first = addText("first");
    const qint32 a = addText("alpha"), b = addText("beta", true), c = addText("gamma"), d = addText("delta");
    QSignalSpy quickLists(commands.get(), &SelectionCommands::quickListsChanged);
    QSignalSpy status(commands.get(), &SelectionCommands::statusMessage);
    select({a, b, c});
    commands->btnDeleteSelectedClick();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "Are you sure?\r\nProtected items will remain\r\nGroups cannot be deleted");
    EXPECT_FALSE(row(a));
    EXPECT_TRUE(row(b));
    EXPECT_FALSE(row(c));
    EXPECT_TRUE(row(d));
    EXPECT_EQ(grid->selectedItemIds(), QList<qint32>({first})) << "the protected row is no longer selected";
    EXPECT_EQ(quickLists.count(), 1);
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.last().at(0).toString(), "2 items deleted, 1 kept because it is protected");

    reopen();
    EXPECT_EQ(repo->table().rowCount(), 3);
    EXPECT_TRUE(row(first) && row(b) && row(d));
}

TEST_F(SelectionCommandsFixture, NoAnswerOrOnlyProtectedOrGroupRowsDeleteNothing) {
    const qint32 a = addText("alpha", true, "Work"), b = addText("beta", true, "Work"), c = addText("gamma");
    // "No" changes nothing.
    answer = false;
    select({c});
    commands->btnDeleteSelectedClick();
    EXPECT_TRUE(row(c));
    answer = true;

    // Only protected rows: nothing deleted, the focus stays.
    select({a, b});
    // Taken before the click. As no row goes away, the same index must still be the current one.
    const QModelIndex focusBefore = grid->tableView()->currentIndex();
    commands->btnDeleteSelectedClick();
    EXPECT_EQ(repo->table().rowCount(), 3);
    EXPECT_EQ(grid->tableView()->currentIndex(), focusBefore);

    // Only a group row: nothing deleted, not even the rows of the group.
    grid->proxy().setGrouping({{GridCol::Group, Qt::AscendingOrder}});
    QItemSelectionModel* sel = grid->tableView()->selectionModel();
    QModelIndex groupRow;
    for (int r = 0; r < grid->proxy().rowCount(); ++r)
        if (grid->proxy().isGroupRow(grid->proxy().index(r, 0)) &&
            grid->proxy().index(r, 0).data().toString().contains("Work"))
            groupRow = grid->proxy().index(r, 0);
    ASSERT_TRUE(groupRow.isValid());
    sel->clearSelection();
    sel->setCurrentIndex(groupRow, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    commands->btnDeleteSelectedClick();
    EXPECT_EQ(repo->table().rowCount(), 3);

    // Nothing selected: not even the question.
    asked.clear();
    sel->clearSelection();
    commands->btnDeleteSelectedClick();
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(SelectionCommandsFixture, DeletingTheLastRowsEmptiesThePreviewAndShowsTheLabel) {
    const qint32 a = addText("alpha"), b = addText("beta");
    QSignalSpy empty(repo.get(), &Repository::emptyLabelChanged);
    QSignalSpy cleared(commands.get(), &SelectionCommands::clearPreviewRequested);
    select({a, b});
    commands->btnDeleteSelectedClick();
    EXPECT_TRUE(repo->table().isEmpty());
    EXPECT_EQ(cleared.count(), 1);
    // The signal may come more than once; the last value is the state the user is left with.
    ASSERT_FALSE(empty.isEmpty());
    EXPECT_TRUE(empty.last().at(0).toBool()) << "\"There are no items in the repository\" shows";
}

TEST_F(SelectionCommandsFixture, AFolderThatRefusesDeletionDeletesNothingAndIsNamed) {
    const qint32 file = addOwned("notes.txt", ContentKind::File);
    const qint32 folder = addOwned("project", ContentKind::Folder);
    const qint32 text = addText("plain");
    const QString inner = t.folders.WorkingFolder + "project/inner";
    // Immutable: refuses even the superuser, as a folder held by another program refuses on other systems.
    if (QProcess::execute("chattr", {"+i", inner}) != 0) GTEST_SKIP() << "chattr is not available here";
    // The plain file comes first, so a deletion that worked row by row would already have removed
    // it before it met the locked folder.
    select({file, folder, text});
    commands->btnDeleteSelectedClick();
    // Unlocked before the first check: a failed ASSERT leaves the test, and the temporary folder
    // could then not be removed.
    QProcess::execute("chattr", {"-i", inner});
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(inner)) << told[0].toStdString();
    EXPECT_EQ(repo->table().rowCount(), 3);
    EXPECT_TRUE(QFileInfo::exists(t.folders.WorkingFolder + "notes.txt")) << "no file went before the check";
    EXPECT_TRUE(QFileInfo::exists(inner + "/a.txt"));

    // Once it may go, everything goes.
    commands->btnDeleteSelectedClick();
    EXPECT_TRUE(repo->table().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(t.folders.WorkingFolder + "notes.txt"));
    EXPECT_FALSE(QFileInfo::exists(t.folders.WorkingFolder + "project"));
}

TEST_F(SelectionCommandsFixture, GroupsAreCreatedReusedAndClearedAndTheListIsKept) {
    const qint32 a = addText("alpha", false, "Home"), b = addText("beta"), c = addText("gamma");
    select({a, b});
    typed = QString("Work");
    commands->NewGroup1Click();
    EXPECT_EQ(asked.last(), "Group name:");
    EXPECT_EQ(row(a)->Group, "Work");
    EXPECT_EQ(row(b)->Group, "Work");
    // "Home" is missing because it was written straight into the item; names enter the list
    // through the command.
    EXPECT_EQ(grid->groupList().names(), QStringList({"Work"}));

    select({c});
    typed = QString("Other stuff");
    commands->NewGroup1Click();
    // The newest name stands in front.
    EXPECT_EQ(grid->groupList().names(), QStringList({"Other stuff", "Work"}));

    // "work" again moves the entry to the front as it was written; the items get the name as typed.
    select({c});
    typed = QString("work");
    commands->NewGroup1Click();
    // The match ignores case, so "work" adds no third entry.
    EXPECT_EQ(grid->groupList().names(), QStringList({"Work", "Other stuff"}));
    // Names are stored separated by commas, and the one with a space is put in quotes.
    EXPECT_EQ(Read(savedSettings(), Keys::Groups), "Work,\"Other stuff\"");

    // An existing group from the menu does not reorder the list.
    select({b});
    // The group entries are filled in at this call, so the submenu is read after it.
    menu->pmItemPopup();
    QMenu* groups = menu->menu()->findChild<QMenu*>("SetGroupName1");
    ASSERT_TRUE(groups);
    QStringList entries;
    QAction* other = nullptr;
    for (QAction* act : groups->actions()) {
        entries << act->text();
        if (act->text() == "Other stuff") other = act;
    }
    // The empty text is the separator between the fixed commands and the names.
    EXPECT_EQ(entries, QStringList({"New Group", "Clear Group", "", "Work", "Other stuff"}));
    ASSERT_TRUE(other);
    other->trigger();
    EXPECT_EQ(row(b)->Group, "Other stuff");
    EXPECT_EQ(grid->groupList().names(), QStringList({"Work", "Other stuff"}));

    // A pasted name with line breaks becomes one line of at most 50 characters.
    select({a});
    typed = QString("Line one\r\nline two\t") + QString(60, 'x');
    commands->NewGroup1Click();
    // Line breaks and tabs are dropped without a space in their place: "Line one" and "line two"
    // make 16 characters, and 34 of the 60 x fill up the 50.
    EXPECT_EQ(row(a)->Group, (QString("Line oneline two") + QString(60, 'x')).left(50));
    EXPECT_FALSE(Read(savedSettings(), Keys::Groups).contains('\n'));

    // An empty name clears the group and leaves the list; Clear Group empties different groups.
    const QStringList before = grid->groupList().names();
    select({a});
    // An optional that holds an empty string, meaning OK with no name; the Cancel case further
    // down uses reset() instead.
    typed = QString();
    commands->NewGroup1Click();
    EXPECT_EQ(row(a)->Group, "");
    EXPECT_EQ(grid->groupList().names(), before);
    // The two items are in different groups at this point, and one call has to clear both.
    select({b, c});
    commands->ClearGroup1Click();
    EXPECT_EQ(row(b)->Group, "");
    EXPECT_EQ(row(c)->Group, "");

    // Cancel changes nothing.
    select({c});
    typed.reset();
    commands->NewGroup1Click();
    EXPECT_EQ(row(c)->Group, "");

    // The list comes back from the setting.
    reopen();
    EXPECT_EQ(grid->groupList().names(), before);
}

TEST_F(SelectionCommandsFixture, ProtectionAndFavouriteToggles) {
    const qint32 a = addText("alpha"), b = addText("beta");
    select({a, b});
    // SetProtection works on the selection and sets a fixed state; the toggles below take an id
    // and flip that item whatever is selected.
    commands->SetProtection(true);
    EXPECT_TRUE(row(a)->Protected && row(b)->Protected);
    select({b});
    commands->SetProtection(false);
    EXPECT_FALSE(row(b)->Protected);

    commands->toggleProtected(a);
    commands->toggleProtected(a);
    EXPECT_TRUE(row(a)->Protected) << "two clicks leave it as it was";
    // Created after the protection toggles, so the count covers the favourite alone.
    QSignalSpy quickLists(commands.get(), &SelectionCommands::quickListsChanged);
    commands->toggleFavorite(b);
    EXPECT_TRUE(row(b)->Favorite);
    EXPECT_EQ(quickLists.count(), 1);
    reopen();
    EXPECT_TRUE(row(a)->Protected);
    EXPECT_TRUE(row(b)->Favorite);
}

TEST_F(SelectionCommandsFixture, MenuEnablingFollowsTheSelection) {
    const qint32 a = addText("alpha", false, "G"), b = addText("beta", false, "G");
    menu->setCommandAvailable(ItemMenu::Command::Copy, true);
    menu->setCommandAvailable(ItemMenu::Command::Reminder, true);
    select({a});
    menu->pmItemPopup();
    EXPECT_TRUE(action("Copytoclipboard1")->isEnabled());
    EXPECT_FALSE(action("Opencontent1")->isEnabled()) << "nothing answers it yet";
    EXPECT_TRUE(action("SetAsReminder1")->isEnabled());
    EXPECT_FALSE(action("ShareonFacebook1")->isEnabled()) << "nothing answers it yet";
    menu->setCommandAvailable(ItemMenu::Command::ShareOnFacebook, true);
    menu->pmItemPopup();
    EXPECT_TRUE(action("ShareonFacebook1")->isEnabled()) << "a text item is shared";
    EXPECT_FALSE(menu->menu()->findChild<QMenu*>("Versions1")->menuAction()->isEnabled()) << "a text item";
    EXPECT_TRUE(action("Protect1")->isEnabled());

    select({a, b});
    menu->pmItemPopup();
    EXPECT_FALSE(action("Copytoclipboard1")->isEnabled());
    EXPECT_FALSE(action("ShareonFacebook1")->isEnabled()) << "one item at a time";
    EXPECT_FALSE(action("SetAsReminder1")->isEnabled());
    EXPECT_TRUE(action("Protect1")->isEnabled());
    EXPECT_TRUE(menu->menu()->findChild<QMenu*>("SetGroupName1")->menuAction()->isEnabled());

    grid->proxy().setGrouping({{GridCol::Group, Qt::AscendingOrder}});
    grid->tableView()->selectionModel()->setCurrentIndex(
        grid->proxy().index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    menu->pmItemPopup();
    EXPECT_FALSE(action("Copytoclipboard1")->isEnabled());
    EXPECT_FALSE(action("Protect1")->isEnabled());
    EXPECT_FALSE(action("Unprotect1")->isEnabled());
    EXPECT_FALSE(menu->menu()->findChild<QMenu*>("SetGroupName1")->menuAction()->isEnabled());
}

TEST_F(SelectionCommandsFixture, VersionsListTheStoredVersionsOfAFileItemAndOpenThem) {
    const qint32 file = addOwned("report.txt", ContentKind::File);
    TempWorkingFolder::WriteFile(t.folders.VersionsFolder + "1;report.txt", 5);
    TempWorkingFolder::WriteFile(t.folders.VersionsFolder + "2;report.txt", 5);
    TempWorkingFolder::WriteFile(t.folders.VersionsFolder + "1;other.txt", 5);
    TempWorkingFolder::WriteFile(t.folders.VersionsFolder + "1;report.txt.bak", 5);
    // When each version was stored: its file's time.
    const auto storedAt = [this](const QString& file, const QDateTime& when) {
        QFile f(t.folders.VersionsFolder + file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    storedAt("1;report.txt", QDateTime(QDate(2026, 12, 14), QTime(10, 42)));
    storedAt("2;report.txt", QDateTime(QDate(2026, 11, 3), QTime(8, 5)));
    select({file});
    menu->pmItemPopup();
    QMenu* versions = menu->menu()->findChild<QMenu*>("Versions1");
    ASSERT_TRUE(versions->menuAction()->isEnabled());
    QStringList names;
    for (QAction* act : versions->actions())
        names << act->text();
    EXPECT_EQ(names, QStringList({QStringLiteral("report.txt \u2014 14/12/2026 10:42"),
                                  QStringLiteral("report.txt \u2014 03/11/2026 08:05")}))
        << "the newest first, named by the file and when it was stored";
    EXPECT_EQ(versions->actions().at(1)->toolTip(), t.folders.VersionsFolder + "2;report.txt");
    versions->actions().at(1)->trigger();
    EXPECT_EQ(desktop.opened, QStringList({"path " + t.folders.VersionsFolder + "2;report.txt"}));

    // Rebuilt at each pop-up: no doubled entries.
    menu->pmItemPopup();
    EXPECT_EQ(versions->actions().size(), 2);
}

// The deletion's status text counts in the singular for one item ("1 item deleted", "1 kept because it is").
TEST(SelectionCommandsText, DeletedCountsReadInTheSingularForOne) {
    struct Case {
        qint64 deleted;
        qint64 kept;
        const char* text;
    } cases[] = {
        {1, 0, "1 item deleted, 0 kept because they are protected"},
        {2, 1, "2 items deleted, 1 kept because it is protected"},
        {0, 2, "0 items deleted, 2 kept because they are protected"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionCommands::DeletedText(c.deleted, c.kept), QString::fromLatin1(c.text));
}

/*
 * Drives an ItemGrid in a real window with keys, clicks and menu actions and checks what comes
 * out: the rows in the proxy, the focused item, the signals to the owner and the pixels on screen.
 * GridFixture gives each test four items with the IDs 1 to 4, its own settings and a layout file
 * in a temporary folder. Most tests act on the filter box, the header or the proxy, and then read
 * the proxy, which table, cards and footer all follow. Geometry and focus need an exposed window,
 * so the fixture waits for one first.
 */
#include "browse/GridColumns.h"
#include "browse/GridLayoutFile.h"
#include "browse/RelativeDates.h"
#include "grid/FilterBox.h"
#include "grid/GridCardView.h"
#include "grid/GridCellDelegate.h"
#include "grid/GridHeaderView.h"
#include "grid/GridTableView.h"
#include "grid/GroupingProxyModel.h"
#include "grid/HeaderFilterPopup.h"
#include "grid/ItemGrid.h"
#include "grid/ItemTableModel.h"
#include "grid/SummaryFooter.h"
#include "i18n/Translator.h"
#include "repository/ItemTable.h"
#include "settings/Cipher.h"
#include "settings/SettingsKeys.h"
#include "test_grid_print.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// Dates count back from the real current day here, since the grid in the fixture is not given a
// fixed one. Each item has the size 1.5, which the footer test adds up.
ItemRecord Item(const QString& caption, const QString& group = {}, int daysAgo = 0) {
    ItemRecord r;
    r.Caption = caption;
    r.TheContent = caption;
    r.Group = group;
    r.LastUsed = QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(9, 0));
    r.ItemSize = 1.5;
    return r;
}

// The IDs follow the order of appending in SetUp: 1 is "Quarterly report", 2 "shopping list", 3 "
// the word " and 4 "wordy". The grid is the last member because it works on the table and the
// settings and must be destroyed before them.
struct GridFixture : ::testing::Test {
    QTemporaryDir dir;
    ItemTable table;
    IniObject settings;
    std::unique_ptr<ItemGrid> grid;

    void SetUp() override {
        table.append(Item("Quarterly report", "Work", 0));
        table.append(Item("shopping list", "", 1));
        table.append(Item(" the word ", "Home", 1));
        table.append(Item("wordy", "work", 3));
        grid = std::make_unique<ItemGrid>(table, settings);
        // Set before anything is loaded, so each test starts without a stored layout and writes
        // only to its own temporary folder.
        grid->setLayoutFile(dir.filePath("DataLayout.stm"));
        grid->loadFromSettings();
        grid->resize(900, 400);
        grid->show();
        // A fatal failure here skips the test's body, which could not rely on visible rows, focus
        // or mouse positions.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }
    GridTableView* view() const { return grid->tableView(); }
    GroupingProxyModel& proxy() const { return grid->proxy(); }
    FilterBox* box() const { return grid->filterBox(); }
    // Reads the top level only. While the proxy is grouped these are the texts of the group rows,
    // not captions of items.
    QStringList shownCaptions() const {
        QStringList captions;
        for (int r = 0; r < proxy().rowCount(); ++r)
            captions.append(proxy().index(r, GridCol::Caption).data().toString());
        return captions;
    }
    // In viewport coordinates and for top-level rows; the row has to be scrolled into view for a
    // click at this point to reach it.
    QPoint rowCenter(int row) const { return view()->visualRect(proxy().index(row, GridCol::Caption)).center(); }
    // Replaces the whole text of the box; keyClick sends both the press and the release of Return.
    void typeInBox(const QString& text) {
        box()->setText(text);
        QTest::keyClick(box(), Qt::Key_Return); // acts on release
    }
};
} // namespace

TEST_F(GridFixture, FilterBoxAppliesLikePatternsOnRelease) {
    QSignalSpy rebuild(grid.get(), &ItemGrid::rebuildPreviewRequested);
    typeInBox("WORD");
    // The typed text is found anywhere in the caption and in any case, so "WORD" matches both.
    EXPECT_EQ(shownCaptions(), QStringList({" the word ", "wordy"}));
    EXPECT_EQ(view()->currentIndex().row(), 0) << "the first record is focused after a filter change";
    EXPECT_GE(rebuild.count(), 1);

    // Blanks only: nothing happens, the filter stays.
    typeInBox("   ");
    // Still the two rows that "WORD" left.
    EXPECT_EQ(shownCaptions().size(), 2);
    // Leading and trailing blanks stay inside the pattern.
    typeInBox(" word ");
    // "wordy" has no blank around its word, so keeping the typed blanks is what excludes it.
    EXPECT_EQ(shownCaptions(), QStringList({" the word "}));
    typeInBox("w_rd%y");
    // The _ stands for the single o and the % for nothing at all between d and y; " the word " has
    // no y to end on.
    EXPECT_EQ(shownCaptions(), QStringList({"wordy"}));
    // A header condition is replaced by an applied text.
    GridFilter f = proxy().filter();
    // The condition joins the caption pattern already in the filter, and no item has this group,
    // so the table runs empty.
    f.setCondition({GridCol::Group, FilterCondition::Op::Equal, "nothing"});
    proxy().setFilter(f);
    EXPECT_TRUE(shownCaptions().isEmpty());
    typeInBox("report");
    // Would still be empty if the Group condition had survived the typed text.
    EXPECT_EQ(shownCaptions(), QStringList({"Quarterly report"}));

    // Escape clears the filter and the box.
    QTest::keyClick(box(), Qt::Key_Escape);
    EXPECT_EQ(shownCaptions().size(), 4);
    EXPECT_TRUE(box()->text().isEmpty());
    EXPECT_FALSE(proxy().filter().active);
}

TEST_F(GridFixture, FocusFirstRecordOnAGroupRowEmptiesThePreview) {
    QSignalSpy clear(grid.get(), &ItemGrid::clearPreviewRequested);
    QSignalSpy rebuild(grid.get(), &ItemGrid::rebuildPreviewRequested);
    // Without this the item focused by SetUp would remain the current one, and the grid would
    // follow it into its group.
    view()->selectionModel()->clearCurrentIndex(); // nothing focused: the first row is
    proxy().setGrouping({{GridCol::Group, Qt::AscendingOrder}});
    EXPECT_TRUE(proxy().isGroupRow(view()->currentIndex()));
    EXPECT_EQ(view()->currentIndex().row(), 0);
    EXPECT_EQ(clear.count(), 1);
    EXPECT_EQ(rebuild.count(), 0);
    // 0 stands for no item: a group row has none.
    EXPECT_EQ(grid->focusedItemId(), 0);
    // Group texts ignore case: "Work" and "work" share a group.
    EXPECT_EQ(proxy().rowCount(), 3);
    // The row is not only current but also selected, as after a click.
    EXPECT_TRUE(view()->selectionModel()->isRowSelected(0, {}));
}

TEST_F(GridFixture, KeysAndMouse) {
    QSignalSpy rebuild(grid.get(), &ItemGrid::rebuildPreviewRequested);
    QSignalSpy del(grid.get(), &ItemGrid::deleteRequested);
    QSignalSpy menu(grid.get(), &ItemGrid::itemMenuRequested);
    QSignalSpy pressed(grid.get(), &ItemGrid::tableMouseDown);
    grid->FocusFirstRecord();
    view()->setFocus();
    // Focusing the first record may have asked for a preview already; only the keys below are to
    // be counted.
    rebuild.clear();

    QTest::keyClick(view(), Qt::Key_Down);
    // The rows are unsorted here, so the second row is item 2.
    EXPECT_EQ(grid->focusedItemId(), 2);
    EXPECT_EQ(rebuild.count(), 1);
    QTest::keyClick(view(), Qt::Key_PageDown);
    QTest::keyClick(view(), Qt::Key_Home);
    EXPECT_EQ(rebuild.count(), 1) << "Page Down and Home rebuild nothing";
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_EQ(del.count(), 1);
    // The grid only asks for the deletion through its signal; removing the item is left to whoever
    // listens.
    EXPECT_EQ(table.rowCount(), 4) << "the grid deletes nothing itself";

    // A right click with no row selected shows no menu; on a row it does.
    view()->selectionModel()->clearSelection();
    // Five pixels above the lower edge of the viewport, well below the four rows, so the press
    // hits no row.
    QTest::mouseClick(view()->viewport(), Qt::RightButton, {}, QPoint(50, view()->viewport()->height() - 5));
    EXPECT_EQ(menu.count(), 0);
    EXPECT_GE(pressed.count(), 1) << "a press clears the status text";
    QTest::mouseClick(view()->viewport(), Qt::RightButton, {}, rowCenter(1));
    // The selection was cleared above, so the right click itself is enough to get the menu for the
    // row.
    EXPECT_EQ(menu.count(), 1);
}

TEST_F(GridFixture, DoubleClickFollowsTheSetting) {
    QSignalSpy copy(grid.get(), &ItemGrid::copyRequested);
    QSignalSpy open(grid.get(), &ItemGrid::openRequested);
    // The setting is written between the double clicks without loading the settings again, so it
    // must be read at the moment of the click. Over the three values copy and open are each asked
    // for once, which leaves one value that asks for neither.
    for (int option : {0, 1, 2}) {
        Write(settings, Keys::DoubleClickOption, option);
        QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, rowCenter(0));
    }
    EXPECT_EQ(copy.count(), 1);
    EXPECT_EQ(open.count(), 1);
}

TEST_F(GridFixture, CardsAndCalendarButton) {
    QSignalSpy shown(grid.get(), &ItemGrid::tableShownChanged);
    QSignalSpy rebuild(grid.get(), &ItemGrid::rebuildPreviewRequested);
    grid->cardsButton()->click();
    ASSERT_EQ(shown.count(), 1);
    // The argument tells whether the table is shown: false for the cards, true when it comes back.
    EXPECT_FALSE(shown[0][0].toBool());
    EXPECT_FALSE(grid->isTableShown());
    EXPECT_EQ(grid->focusedItemId(), 1) << "the first card is focused";
    EXPECT_GE(rebuild.count(), 1);
    grid->cardsButton()->click();
    EXPECT_TRUE(shown[1][0].toBool());
    EXPECT_TRUE(grid->isTableShown());

    // Cards of an empty table: nothing focused, the calendar button still follows.
    table.clear();
    grid->cardsButton()->click();
    EXPECT_FALSE(shown.last()[0].toBool());
    // No item is left to focus, so the ID falls back to 0, and the switch still sends its signal.
    EXPECT_EQ(grid->focusedItemId(), 0);
}

// The cards show the items the table view shows, in its order: its sort, its filter and the order of its
// groups. Switched to while the table is sorted, and kept in step while they are shown (a new sort, a new
// item, a filter); the focused card stays on its item.
TEST_F(GridFixture, CardsFollowTheTablesSortAndFilter) {
    // The data rows of the table view, top to bottom, open groups or not.
    const std::function<QList<qint32>(const QModelIndex&)> tableOrder = [&](const QModelIndex& parent) {
        QList<qint32> ids;
        for (int r = 0; r < proxy().rowCount(parent); ++r) {
            const QModelIndex row = proxy().index(r, 0, parent);
            if (proxy().isGroupRow(row))
                ids += tableOrder(row);
            else
                ids.append(proxy().itemId(row));
        }
        return ids;
    };
    // The card model is flat: each row is an item, without rows for the groups.
    const auto cardOrder = [&] {
        QList<qint32> ids;
        QAbstractItemModel* cards = grid->cardView()->model();
        for (int r = 0; r < cards->rowCount(); ++r)
            ids.append(cards->index(r, 0).data(ItemTableModel::ItemIdRole).toInt());
        return ids;
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases = {
        {"sorted by Last Used, newest first",
         [&] {
             // Items 2 and 3 were used at the same moment, so the cards must also repeat the order
             // in which the table puts equal values.
             proxy().setSorting({{GridCol::LastUsed, Qt::DescendingOrder}});
         }},
        {"sorted by Caption",
         [&] {
             proxy().setSorting({{GridCol::Caption, Qt::AscendingOrder}});
         }},
        {"filtered", [&] { typeInBox("word"); }},
        {"grouped by Group, sorted by Caption descending",
         [&] {
             // The groups come as blank, Home and Work, and Work holds "wordy" before "Quarterly
             // report", so the cards have to run 2, 3, 4, 1.
             proxy().setSorting({{GridCol::Caption, Qt::DescendingOrder}});
             proxy().setGrouping({{GridCol::Group, Qt::AscendingOrder}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without grouping, sorting or filter and with the table shown. The
        // arrangement is made before the switch, so the cards have to pick it up when they appear.
        proxy().setGrouping({});
        proxy().setSorting({});
        grid->clearFilterBox();
        c.arrange();
        grid->cardsButton()->click();
        ASSERT_FALSE(grid->isTableShown());
        EXPECT_EQ(cardOrder(), tableOrder({}));
        // value(0) is the first ID, or 0 for an empty list, which is also what focusedItemId gives
        // when nothing is focused.
        EXPECT_EQ(grid->focusedItemId(), tableOrder({}).value(0)) << "the first card is focused";
        grid->cardsButton()->click();
    }

    // While the cards show: a new sort, a new item and a filter; the focused card keeps its item.
    proxy().setGrouping({});
    proxy().setSorting({{GridCol::Caption, Qt::AscendingOrder}});
    grid->clearFilterBox();
    grid->cardsButton()->click();
    // The fourth item of SetUp.
    const qint32 wordy = 4;
    grid->focusItem(wordy);
    ASSERT_EQ(grid->focusedItemId(), wordy);
    proxy().setSorting({{GridCol::Caption, Qt::DescendingOrder}});
    EXPECT_EQ(cardOrder(), tableOrder({}));
    EXPECT_EQ(grid->focusedItemId(), wordy);
    const qint32 added = table.append(Item("middle of the alphabet"));
    // The table grew while the cards were shown; the new card must appear in its sorted place and
    // not at the end.
    EXPECT_EQ(cardOrder(), tableOrder({}));
    EXPECT_TRUE(cardOrder().contains(added));
    EXPECT_EQ(grid->focusedItemId(), wordy);
    typeInBox("word");
    EXPECT_EQ(cardOrder(), tableOrder({}));
    // " the word " and "wordy"; the item added above does not contain the text.
    EXPECT_EQ(cardOrder().size(), 2);
    EXPECT_EQ(grid->focusedItemId(), wordy) << "still shown: it stays focused";
    typeInBox("report");
    EXPECT_EQ(cardOrder(), QList<qint32>({1}));
    EXPECT_EQ(grid->focusedItemId(), 1) << "filtered out: the first card is focused";
    table.remove(1);
    // Other items remain in the table, but the filter "report" still applies and hides them.
    EXPECT_TRUE(cardOrder().isEmpty());
}

TEST_F(GridFixture, GroupEditorPostsAndSavesTheGroupList) {
    // The setting is a comma-separated list in which a name with a blank stands in quotes, so this
    // is two names.
    Write(settings, Keys::Groups, "Home,\"Big Project\"");
    grid->loadFromSettings();
    QSignalSpy saved(grid.get(), &ItemGrid::settingsChanged);
    // Row 1 is item 2, which has no group yet; without sorting or filter the rows of the proxy and
    // the table agree.
    const QModelIndex cell = proxy().index(1, GridCol::Group);
    view()->setCurrentIndex(cell);
    view()->edit(cell);
    auto* combo = qobject_cast<QComboBox*>(view()->indexWidget(cell));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 2);
    // The same limit to which the model cuts an edited group, so nothing typed here is lost later.
    EXPECT_EQ(combo->lineEdit()->maxLength(), 50);
    combo->setCurrentIndex(1);
    // setCurrentIndex alone does not send activated, which Qt keeps for a choice by the user, so
    // the test sends it.
    emit combo->activated(1); // picking from the list posts at once
    EXPECT_EQ(table.row(1).Group, "Big Project");
    EXPECT_EQ(saved.count(), 1);
    // The chosen name moves to the front of the list, and the list is stored in that order.
    EXPECT_EQ(Read(settings, Keys::Groups), "\"Big Project\",Home");

    // A typed name goes to the front of the list when the edit ends.
    const QModelIndex other = proxy().index(2, GridCol::Group);
    view()->setCurrentIndex(other);
    view()->edit(other);
    combo = qobject_cast<QComboBox*>(view()->indexWidget(other));
    ASSERT_TRUE(combo);
    combo->setEditText("Travel");
    // Only Return ends this edit; unlike a pick from the list, typing alone posts nothing at once.
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits an editor's data queued
    EXPECT_EQ(table.row(2).Group, "Travel");
    // The new name joins at the front and the two known ones keep their order behind it.
    EXPECT_EQ(grid->groupList().names(), QStringList({"Travel", "Big Project", "Home"}));
}

TEST_F(GridFixture, HeaderFilterOfLastUsedLooksOnlyBack) {
    const QRect button = view()->gridHeader()->filterButtonRect(GridCol::LastUsed);
    // The button needs a place in the header, or the click below would go nowhere useful.
    ASSERT_TRUE(button.isValid());
    QTest::mouseClick(view()->gridHeader()->viewport(), Qt::LeftButton, {}, button.center());
    auto* popup = grid->findChild<HeaderFilterPopup*>();
    ASSERT_TRUE(popup);
    auto* list = popup->findChild<QAbstractItemView*>("lvFilterValues");
    QStringList texts;
    // The texts are gathered in list order, so that a text's position can be handed to choose() as
    // its row.
    for (int r = 0; r < list->model()->rowCount(); ++r)
        texts.append(list->model()->index(r, 0).data().toString());
    EXPECT_TRUE(texts.contains("Today"));
    EXPECT_TRUE(texts.contains("Last week"));
    EXPECT_FALSE(texts.contains("Tomorrow"));
    EXPECT_FALSE(texts.contains("In future"));
    EXPECT_TRUE(proxy().sorting().isEmpty()) << "the filter button does not sort";
    popup->choose(int(texts.indexOf("Yesterday")));
    // Items 2 and 3 are the ones used one day ago.
    EXPECT_EQ(shownCaptions(), QStringList({"shopping list", " the word "}));
}

// The grid's own texts (grouping panel, filter drop-down, date ranges, group rows, footer) come in the selected
// language, and a change of language shows in them at once, back to English too.
TEST_F(GridFixture, OwnTextsFollowTheLanguageAtOnce) {
    QFile file(dir.filePath("German.clf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each line gives an English text and its translation. The escaped bytes are the UTF-8 form of
    // an a with two dots. Singular and plural counts are separate entries, which is why both forms
    // are tested below.
    file.write("[Strings]\nGrouped by:=Gruppiert nach:\n(All)=(Alle)\n(Non blanks)=(Nicht leere)\n"
               "Last 7 days=Letzte 7 Tage\nToday=Heute\nLast Used=Zuletzt verwendet\n"
               ",0 Items=,0 Eintr\xC3\xA4ge\n,0 Item=,0 Eintrag\n");
    // Closed so that the content is written out before the translator reads the file.
    file.close();
    QString language = "German";
    // The translator asks for folder and language through these functions. The language is
    // captured by reference, so assigning to the variable below is enough for the next lookup to
    // see it.
    Translator translator([this] { return dir.path() + u'/'; }, [&] { return language; });
    InstallTranslator(&translator);
    // Declared after the translator and therefore destroyed before it: the installed pointer is
    // withdrawn while the object still exists, even if an assertion leaves the test early.
    struct Uninstall {
        ~Uninstall() { InstallTranslator(nullptr); }
    } uninstall;
    proxy().setGrouping({{GridCol::LastUsed, Qt::DescendingOrder}});

    // Reads six texts as the user sees them: the label of the grouping panel, three entries of the
    // filter list, the first group row and the footer.
    const auto shown = [this] {
        QStringList texts{grid->findChild<QWidget*>("GroupByBar")->findChild<QLabel*>()->text()};
        const QRect button = view()->gridHeader()->filterButtonRect(GridCol::LastUsed);
        QTest::mouseClick(view()->gridHeader()->viewport(), Qt::LeftButton, {}, button.center());
        auto* popup = grid->findChild<HeaderFilterPopup*>();
        // A short list makes the comparison fail with a readable message where a null popup would
        // crash.
        if (!popup) return texts;
        const QAbstractItemModel* entries = popup->findChild<QAbstractItemView*>("lvFilterValues")->model();
        // Row 0 is (All), rows 1 and 2 are the entries for blanks and non-blanks, and the periods
        // begin at row 3 in the order of PastDatePeriods().
        const int range = 3 + int(PastDatePeriods().indexOf(DatePeriod::Last7Days)); // after (All) and the blanks
        for (int row : {0, 2, range})
            texts.append(entries->index(row, 0).data().toString());
        // Deleted at once, so that findChild in the next call finds the new popup and not this one
        // with its old texts.
        delete popup;
        texts << proxy().index(0, 0).data().toString() << grid->footer()->textUnder(GridCol::Caption);
        return texts;
    };
    // The number is formatted as the footer does it, so the test does not depend on the machine's
    // digits.
    const QString four = QLocale().toString(4);
    const QStringList german{
        "Gruppiert nach:",      "(Alle)", "(Nicht leere)", "Letzte 7 Tage", "Zuletzt verwendet: Heute (1 Eintrag)",
        four + " Eintr\u00e4ge"};
    const QStringList english{"Grouped by:",  "(All)", "(Non blanks)", "Last 7 days", "Last Used: Today (1 Item)",
                              four + " Items"};
    // The grid was built in SetUp, before the translator was installed, and must show German all
    // the same. Only item 1 is of today, hence the singular in the group row; the footer counts
    // all four.
    EXPECT_EQ(shown(), german);
    language = "English";
    grid->retranslate(); // as the window does when the language changes
    EXPECT_EQ(shown(), english);
    language = "German";
    grid->retranslate();
    EXPECT_EQ(shown(), german);
}

TEST_F(GridFixture, SummariesAndSelectionColours) {
    EXPECT_EQ(grid->footer()->textUnder(GridCol::Caption), QLocale().toString(4) + " Items");
    // Four items of 1.5 each make 6.00, written in the locale of the machine.
    EXPECT_EQ(grid->footer()->textUnder(GridCol::ItemSize), QLocale().toString(6.0, 'f', 2));
    const QPalette pal = view()->palette();
    // Selected rows keep their colour when the window is not active or the focus is in another
    // widget.
    EXPECT_EQ(pal.color(QPalette::Inactive, QPalette::Highlight), pal.color(QPalette::Active, QPalette::Highlight));
}

TEST_F(GridFixture, SaveRestoreAndDefaultLayout) {
    QSignalSpy status(grid.get(), &ItemGrid::statusMessage);
    // Filter, sorting, a hidden column, a moved column and grouping are all changed, so the layout
    // differs from the designed one in each part that the checks below look at.
    typeInBox("word");
    proxy().setSorting({{GridCol::Caption, Qt::DescendingOrder}});
    grid->tableView()->header()->setSectionHidden(GridCol::CopiedFrom, true);
    // moveSection works on positions on screen, so the column's logical number is translated
    // first.
    grid->tableView()->header()->moveSection(grid->tableView()->header()->visualIndex(GridCol::Favorite), 1);
    proxy().setGrouping({{GridCol::LastUsed, Qt::DescendingOrder}});
    grid->btnSaveLayoutClick();
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status[0][0].toString(), "Data layout was saved");
    const GridLayout saved = grid->currentLayout();

    // A new grid over the same table finds the layout again.
    ItemGrid second(table, settings);
    second.setLayoutFile(dir.filePath("DataLayout.stm"));
    second.LoadGridLayout();
    // Compared as text, so that a failure prints the two layouts in readable form.
    EXPECT_EQ(QString::fromUtf8(second.currentLayout().toBytes()), QString::fromUtf8(saved.toBytes()));
    // The box has to show the text again, or a filter would be at work that the user cannot see.
    EXPECT_EQ(second.filterBox()->text(), "word");
    EXPECT_TRUE(second.tableView()->header()->isSectionHidden(GridCol::CopiedFrom));
    // The filter leaves items 3 and 4, used one and three days ago, which fall into two date
    // groups.
    EXPECT_EQ(second.proxy().rowCount(), 2); // Today and an earlier group

    // Default Layout puts the designed view back and stores it.
    grid->DefaultLayout1Click();
    EXPECT_EQ(QString::fromUtf8(grid->currentLayout().toBytes()), QString::fromUtf8(grid->originalLayout().toBytes()));
    GridLayout stored;
    ASSERT_EQ(LoadGridLayoutFile(dir.filePath("DataLayout.stm"), saved, &stored), LayoutFileResult::Loaded);
    // The file now holds the designed layout in place of the one saved above.
    EXPECT_EQ(QString::fromUtf8(stored.toBytes()), QString::fromUtf8(grid->originalLayout().toBytes()));
    // Four top-level rows show that both the filter and the grouping are gone: grouped by date
    // there would be only three.
    EXPECT_EQ(shownCaptions().size(), 4);

    // A damaged file is left alone; the designed layout stays.
    QFile f(dir.filePath("DataLayout.stm"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Opening for writing only empties the file first, so this word is its whole content.
    f.write("garbage");
    f.close();
    ItemGrid third(table, settings);
    third.setLayoutFile(dir.filePath("DataLayout.stm"));
    third.LoadGridLayout();
    EXPECT_EQ(third.currentLayout(), third.originalLayout());
    QFile again(dir.filePath("DataLayout.stm"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // Loading must not write over what it could not read.
    EXPECT_EQ(again.readAll(), "garbage");
}

TEST_F(GridFixture, NewItemsAndMovesKeepTheFocus) {
    proxy().setSorting({{GridCol::LastUsed, Qt::DescendingOrder}});
    // Item 4 is the oldest and stands last, so the move to the top below crosses all the other
    // rows.
    grid->focusItem(4);
    ASSERT_EQ(grid->focusedItemId(), 4);
    // row() counts positions from 0, so this is a copy of item 4; the change takes effect with
    // post().
    ItemRecord r = table.row(3);
    r.LastUsed = QDateTime::currentDateTime().addDays(1); // used: it moves to the top
    table.post(r);
    EXPECT_EQ(grid->focusedItemId(), 4);
    EXPECT_EQ(view()->currentIndex().row(), 0);
    const qint32 added = table.append(Item("new one"));
    // The new item lands below the focused one, and adding it must not take the focus; only
    // focusItem does.
    EXPECT_EQ(grid->focusedItemId(), 4);
    grid->focusItem(added);
    EXPECT_EQ(grid->focusedItemId(), added);
}

namespace {
// A click on a column's header (away from its filter button), with the keys held.
void ClickHeader(GridHeaderView* header, int column, Qt::KeyboardModifiers keys = {}) {
    // The position is asked for by logical column, so it stays right when columns have been moved.
    // Eight pixels from the left edge keep clear of the filter button.
    const QPoint at(header->sectionViewportPosition(column) + 8, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, keys, at);
}
} // namespace

TEST_F(GridFixture, HeaderClicksSortAsEveryDesktopGrid) {
    GridHeaderView* header = view()->gridHeader();
    using Sorting = QList<SortColumn>;
    ClickHeader(header, GridCol::Caption);
    EXPECT_EQ(proxy().sorting(), Sorting({{GridCol::Caption, Qt::AscendingOrder}}));
    // The leading blank of " the word " counts in the comparison and puts it first.
    EXPECT_EQ(shownCaptions(), QStringList({" the word ", "Quarterly report", "shopping list", "wordy"}));
    EXPECT_EQ(header->sortColumns(), proxy().sorting()) << "the sorted column shows its arrow";
    ClickHeader(header, GridCol::Caption);
    EXPECT_EQ(proxy().sorting(), Sorting({{GridCol::Caption, Qt::DescendingOrder}})) << "a second click reverses";

    // Shift+click adds a column (and reverses it when clicked again); Ctrl+click takes one out.
    ClickHeader(header, GridCol::Group);
    // The plain click on Group before this replaced the sorting by Caption; with Shift the column
    // is added behind it.
    ClickHeader(header, GridCol::Caption, Qt::ShiftModifier);
    EXPECT_EQ(proxy().sorting(),
              Sorting({{GridCol::Group, Qt::AscendingOrder}, {GridCol::Caption, Qt::AscendingOrder}}));
    EXPECT_EQ(shownCaptions(), QStringList({"shopping list", " the word ", "Quarterly report", "wordy"}))
        << "no group first; Work and work are one value, then by caption";
    EXPECT_EQ(header->sortColumns().size(), 2) << "both sorted columns show their arrows";
    ClickHeader(header, GridCol::Caption, Qt::ShiftModifier);
    // Shift on a column already sorted turns its order round and leaves its place in the list.
    EXPECT_EQ(proxy().sorting().last().order, Qt::DescendingOrder);
    ClickHeader(header, GridCol::Group, Qt::ControlModifier);
    // With Ctrl only the clicked column goes; the other keeps its descending order.
    EXPECT_EQ(proxy().sorting(), Sorting({{GridCol::Caption, Qt::DescendingOrder}}));
    ClickHeader(header, GridCol::Caption, Qt::ControlModifier);
    EXPECT_TRUE(proxy().sorting().isEmpty());
    EXPECT_TRUE(header->sortColumns().isEmpty());
    // A column that cannot be sorted ignores the click.
    EXPECT_FALSE(ColumnDef(GridCol::ID).sortable);
}

TEST_F(GridFixture, FocusedRowStaysFocusedAndInSightAfterSortFilterAndGrouping) {
    // Enough rows that the focused one can leave the screen.
    for (int i = 0; i < 200; ++i)
        table.append(Item(QString("filler %1").arg(i, 3, 10, QChar(u'0')), "Misc", 2));
    const qint32 wordy = 4;
    // Focused by ID, because its row changes with each step below.
    grid->focusItem(wordy);
    ASSERT_EQ(grid->focusedItemId(), wordy);
    // The whole row must lie inside the viewport. A row in a closed group has no valid rectangle,
    // so this also fails if the group was not opened.
    const auto inSight = [this] {
        const QRect row = view()->visualRect(view()->currentIndex());
        return row.isValid() && view()->viewport()->rect().contains(row);
    };

    // Descending puts "wordy" in the first row, ascending in the last of 204, so the view must
    // scroll a long way to keep it in sight.
    proxy().setSorting({{GridCol::Caption, Qt::DescendingOrder}});
    EXPECT_EQ(grid->focusedItemId(), wordy);
    EXPECT_TRUE(inSight());
    proxy().setSorting({{GridCol::Caption, Qt::AscendingOrder}});
    EXPECT_EQ(grid->focusedItemId(), wordy);
    EXPECT_TRUE(inSight()) << "it moved to the end of the list";

    typeInBox("word");
    EXPECT_EQ(grid->focusedItemId(), wordy) << "still shown after the filter";
    QTest::keyClick(box(), Qt::Key_Escape);
    EXPECT_EQ(grid->focusedItemId(), wordy);
    // The 200 fillers are back in front of it, so it has to be scrolled to again.
    EXPECT_TRUE(inSight());

    proxy().setGrouping({{GridCol::Group, Qt::AscendingOrder}});
    EXPECT_EQ(grid->focusedItemId(), wordy) << "its group is opened";
    EXPECT_TRUE(inSight());

    // When the focused item goes away, the first row is focused.
    typeInBox("filler");
    EXPECT_EQ(view()->currentIndex().row(), 0);
    // Still grouped, so the first row is the group row of Misc, the only group left; an invalid
    // parent means the top level.
    EXPECT_FALSE(view()->currentIndex().parent().isValid());
}

TEST_F(GridFixture, DateGroupsNewestFirstWithRowsFollowingTheDate) {
    // Two more items of today, used later in the day than the first.
    ItemRecord later = Item("later today");
    // Item 1 was used at 9:00, this one at 10:00 and the next at 11:00, so the order within the
    // day is certain.
    later.LastUsed = QDateTime(QDate::currentDate(), QTime(10, 0));
    const qint32 laterId = table.append(later);
    ItemRecord latest = Item("latest today");
    latest.LastUsed = QDateTime(QDate::currentDate(), QTime(11, 0));
    const qint32 latestId = table.append(latest);

    // Grouping by Last Used from the header menu (the action that the menu offers).
    QTimer::singleShot(0, [this] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        menu->findChild<QAction*>("GroupByColumn")->trigger();
        menu->close();
    });
    const QPoint at(view()->gridHeader()->sectionViewportPosition(GridCol::LastUsed) + 8, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view()->gridHeader()->mapToGlobal(at));
    // The event is handled before this call returns, and the menu runs its own event loop inside
    // it. The timer above must therefore be set beforehand: it fires while the menu is open, picks
    // the action and closes the menu.
    QCoreApplication::sendEvent(view()->gridHeader()->viewport(), &event);
    ASSERT_EQ(proxy().grouping(), QList<SortColumn>({{GridCol::LastUsed, Qt::DescendingOrder}}))
        << "date groups come newest first";
    const QModelIndex today = proxy().index(0, 0);
    EXPECT_EQ(today.data(GroupingProxyModel::GroupValueTextRole).toString(), "Today");
    view()->expand(today);
    QList<qint32> ids;
    for (int r = 0; r < proxy().rowCount(today); ++r)
        ids.append(proxy().itemId(proxy().index(r, 0, today)));
    // No sorting was set: the rows take the direction of the grouping column. In the order of
    // appending it would be 1 first and the latest last.
    EXPECT_EQ(ids, QList<qint32>({latestId, laterId, 1})) << "inside the group, newest first too";
}

TEST_F(GridFixture, ShownRowsFollowEveryChangeWithoutALayoutOfAllRows) {
    // Every shown row is where the view says it is, through inserts, removals, moves and open groups.
    const auto checkRows = [this](const char* when) {
        int shown = 0;
        // Goes through the rows as the view lists them, counting in shown; a closed group counts
        // as one row and its items are passed over.
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < proxy().rowCount(parent); ++r) {
                const QModelIndex index = proxy().index(r, GridCol::Caption, parent);
                const QRect rect = view()->visualRect(index);
                ASSERT_TRUE(rect.isValid()) << when;
                // visualRect is relative to the viewport, so adding the scroll position gives the
                // place in the whole list. The row counted as number 2 must start at two row
                // heights, however far the view is scrolled.
                EXPECT_EQ(rect.top() + view()->verticalScrollBar()->value(), shown * view()->rowHeight()) << when;
                ++shown;
                // Children hang on column 0, while the index checked here is in the Caption
                // column.
                if (proxy().isGroupRow(index) && view()->isExpanded(index)) walk(index.siblingAtColumn(0));
            }
        };
        walk({});
        // The view's own count must match too, or its scroll range would not fit the rows.
        EXPECT_EQ(view()->shownRowCount(), shown) << when;
    };
    for (int i = 0; i < 40; ++i)
        table.append(Item(QString("row %1").arg(i), i % 3 ? "Work" : "Home", i % 4));
    checkRows("flat");
    proxy().setGrouping({{GridCol::Group, Qt::AscendingOrder}});
    // The blank group is row 0, so this opens Home and leaves the groups around it closed.
    view()->expand(proxy().index(1, 0));
    checkRows("one group open");
    view()->expandAll();
    proxy().setSorting({{GridCol::Caption, Qt::DescendingOrder}});
    checkRows("sorted");
    // One row for an open group, one that creates a group, one removal and one move between
    // groups, all before the next check, so errors would add up.
    table.append(Item("zzz new", "Home"));
    table.append(Item("in a new group", "Travel"));
    table.remove(table.row(5).ID);
    ItemRecord r = table.row(7);
    r.Group = "Home"; // moves to another group
    table.post(r);
    checkRows("after changes");
    // A click finds the row under it; the selection covers whole rows.
    QModelIndex group = proxy().index(0, 0);
    // Finds the group with the most rows, so that a third row for the click surely exists.
    for (int g = 0; g < proxy().rowCount(); ++g) {
        if (proxy().rowCount(proxy().index(g, 0)) > proxy().rowCount(group)) group = proxy().index(g, 0);
    }
    const QModelIndex target = proxy().index(2, GridCol::Caption, group);
    ASSERT_TRUE(target.isValid());
    // The click is sent to a place in the viewport, so the row must be on screen before its
    // rectangle is asked for.
    view()->scrollTo(target);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(target).center());
    // Both are compared in the Caption column, because the click may make any cell of the row the
    // current one.
    EXPECT_EQ(view()->currentIndex().siblingAtColumn(GridCol::Caption), target);
    EXPECT_TRUE(view()->selectionModel()->isRowSelected(target.row(), target.parent()));
    view()->collapseAll();
    checkRows("all shut");
    EXPECT_EQ(view()->shownRowCount(), proxy().rowCount());
}

TEST_F(GridFixture, RowsAddedShowWhatAFullPaintShows) {
    // New rows move the rows shown on screen instead of painting them all again: what is on screen after each
    // insert must be what a full paint of the table gives, wherever the row lands and however far it is scrolled.
    for (int i = 0; i < 40; ++i)
        table.append(Item(QString("row %1").arg(i, 2, 10, QChar(u'0')), "", i % 4));
    // Takes the pixels from the screen. Grabbing the widget would paint it anew and so hide a
    // mistake in the moved rows. Waiting events are handled first, so that due paints are done.
    const auto onScreen = [this] {
        QCoreApplication::processEvents();
        const QRect area(view()->mapTo(grid->window(), QPoint(0, 0)), view()->size()); // with the scroll bar
        return grid->window()->screen()->grabWindow(grid->window()->winId(), area.x(), area.y(), area.width(),
                                                    area.height());
    };
    // Takes the picture as it is, asks for a full paint of rows and scroll bar, takes a second one
    // and compares the two.
    const auto expectFullPaintLook = [&](const char* when) {
        const QImage shown = onScreen().toImage();
        view()->viewport()->update();
        view()->verticalScrollBar()->update();
        const QImage full = onScreen().toImage();
        // Two null images are equal, so without this check a failed capture would pass as a match.
        EXPECT_FALSE(shown.isNull()) << when;
        EXPECT_TRUE(shown == full) << when;
    };
    struct Case {
        const char* when;
        int sortBy;
        Qt::SortOrder order;
        int scrollTo; // the row put at the top of the view first
        QString caption;
    };
    // The zero-padded captions sort by number, so "row 03 and a half" lands between "row 03" and
    // "row 04", and "row 02 and a half" falls above the view when it is scrolled down by 20 rows.
    const Case cases[] = {
        {"newest first, at the top", GridCol::LastUsed, Qt::DescendingOrder, 0, "new at the top"},
        {"oldest first, at the end", GridCol::LastUsed, Qt::AscendingOrder, 0, "new at the end"},
        {"by caption, in the middle", GridCol::Caption, Qt::AscendingOrder, 0, "row 03 and a half"},
        {"by caption, above the rows shown", GridCol::Caption, Qt::AscendingOrder, 20, "row 02 and a half"},
        {"by caption, one row scrolled", GridCol::Caption, Qt::AscendingOrder, 1, "row 00 and a half"},
    };
    for (const Case& c : cases) {
        proxy().setSorting({{c.sortBy, c.order}});
        view()->verticalScrollBar()->setValue(c.scrollTo * view()->rowHeight());
        // The picture is not used; the call lets the sorting and scrolling be painted before the
        // row is added, so that only the insert is left to check.
        onScreen();
        ItemRecord item = Item(c.caption);
        // Tomorrow's time is later than that of the items above, which sends the row to the top or
        // to the end when sorted by Last Used.
        item.LastUsed = QDateTime::currentDateTime().addDays(1); // the newest
        const qint32 added = table.append(item);
        expectFullPaintLook(c.when);
        // Checked a second time because focus and selection change the look of rows and may scroll
        // the view.
        grid->focusItem(added); // the capture's focus on the new row
        expectFullPaintLook(c.when);
    }
}

namespace {
// Paints a cell the way the style does with the whole text: what the grid's cells must look like.
struct StyleOnlyDelegate : GridCellDelegate {
    // Derives from the grid's delegate to use its initStyleOption, which is protected, and so
    // starts from the same text, font and picture. Only the last step differs: the style gets the
    // whole text and cuts it itself.
    void paintWholeText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, option.widget);
    }
};
} // namespace

TEST_F(GridFixture, LongCellTextsLookAsTheStyleDrawsThem) {
    // Cells show long texts cut by the grid itself (and kept), not laid out whole on each paint: every case
    // must give the very pixels the style gives with the whole text.
    const QString words = QStringLiteral("report of the week with many words that go on and on past the cell ");
    // Covers a text with many words, one without any break, short ones, one near the cutting
    // length, accents, right-to-left writing, wide characters, characters of two UTF-16 units and
    // a tab.
    const QStringList texts = {
        words.repeated(4),
        QStringLiteral("x").repeated(300),
        QStringLiteral("short"),
        QStringLiteral("just about twenty-five ch"),
        QStringLiteral("Grüße aus Köln — ") + words.repeated(2),
        QStringLiteral("مرحبا بالعالم هذا نص طويل جدا ").repeated(5),
        QStringLiteral("漢字かな交じりの長い文章です。").repeated(8),
        QStringLiteral("smile \U0001F600 ").repeated(20),
        QStringLiteral("tab\there and on ") + words,
    };
    // A small model of its own with the grid's columns, so that any text and picture can be set
    // without a table.
    QStandardItemModel model(1, GridCol::Count);
    const QModelIndex cell = model.index(0, GridCol::Caption);
    QPixmap picture(16, 16);
    picture.fill(Qt::darkGreen);
    StyleOnlyDelegate delegate;
    for (const QString& text : texts) {
        // From a cell that holds a few letters to one that shows short texts in full. Nine texts,
        // four widths, with and without picture, selected or not, make 144 comparisons.
        for (const int width : {40, 90, 233, 600}) {
            for (const bool withPicture : {false, true}) {
                for (const bool selected : {false, true}) {
                    model.setData(cell, text);
                    // An empty value takes away the picture that the round before has set.
                    model.setData(cell, withPicture ? QVariant(QIcon(picture)) : QVariant(), Qt::DecorationRole);
                    // The option is filled by hand because no view paints here; font, palette and
                    // style come from the real table.
                    QStyleOptionViewItem option;
                    option.widget = view();
                    option.font = view()->font();
                    option.fontMetrics = QFontMetrics(option.font);
                    option.palette = view()->palette();
                    option.rect = QRect(0, 0, width, GridCellDelegate::RowHeight);
                    option.state = QStyle::State_Enabled | QStyle::State_Active;
                    option.showDecorationSelected = true; // as the grid paints its rows
                    if (selected) option.state |= QStyle::State_Selected;
                    QImage cut(width, GridCellDelegate::RowHeight, QImage::Format_ARGB32_Premultiplied);
                    QImage whole = cut;
                    // A new image has undefined content, so both are filled first; otherwise
                    // untouched pixels could differ. Filling also separates the two, which share
                    // their data after the copy.
                    cut.fill(Qt::white);
                    whole.fill(Qt::white);
                    // The second round paints over the first in the same image, so a kept text
                    // that differs from the first result would leave its mark.
                    for (int round = 0; round < 2; ++round) { // laid out, then from the kept cut text
                        QPainter painter(&cut);
                        delegate.paint(&painter, option, cell);
                    }
                    {
                        // The block ends the painter before the images are compared.
                        QPainter painter(&whole);
                        delegate.paintWholeText(&painter, option, cell);
                        // Painted twice like the other image: smoothed letter edges become darker
                        // when drawn over themselves, so both need the same number of passes.
                        delegate.paintWholeText(&painter, option, cell);
                    }
                    EXPECT_TRUE(cut == whole) << text.left(20).toStdString() << " width " << width
                                              << (withPicture ? " with picture" : "") << (selected ? " selected" : "");
                }
            }
        }
    }
}

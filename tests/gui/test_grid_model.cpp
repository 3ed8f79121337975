/*
 * Checks the path from ItemTable through ItemTableModel to GroupingProxyModel without opening a
 * window. Grid joins the three with a fixed day, week start and locale, so that texts can be
 * compared literally. Tests change the table, the display settings or the proxy's filter, sorting
 * and grouping, then read the result at the proxy or count the signals sent on the way. Dump
 * writes the proxy's tree as one string, and Fresh writes the same string from a proxy built anew,
 * which shows whether step-by-step updates end where a rebuild would. Expected strings such as "1
 * 2 4" rely on the table numbering its rows from 1 in the order of appending.
 */
#include "browse/GridColumns.h"
#include "grid/GroupingProxyModel.h"
#include "grid/ItemTableModel.h"
#include "repository/IconList.h"
#include "repository/ItemTable.h"
#include "test_grid_print.h"

#include <QAbstractItemModelTester>
#include <QPixmap>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
// The weekday matters to the relative date groups: with weeks starting on Monday, the day before
// this one still lies in the same week when the tests move on to Thursday.
const QDate kToday(2026, 12, 16); // a Wednesday

// Collects the model tester's complaints, which it reports as warnings.
class TesterWarnings {
public:
    // The list outlives each object, so it is emptied first; otherwise messages of an earlier test
    // would fail a later one.
    TesterWarnings() {
        s_messages.clear();
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            // Everything but debug output counts, so a warning from any other Qt code also fails a
            // test that expects an empty list.
            if (type != QtDebugMsg) s_messages.append(text);
        });
    }
    // Puts the former handler back. Tests declare this object before their model testers, so it is
    // destroyed after them.
    ~TesterWarnings() { qInstallMessageHandler(m_previous); }
    const QStringList& messages() const { return s_messages; }

private:
    // Static because a Qt message handler is a plain function pointer: the lambda can capture
    // nothing and so cannot reach a member of the object. Two live objects would share this list.
    static inline QStringList s_messages;
    QtMessageHandler m_previous;
};

// Builds a record used at 10:00, daysAgo days before kToday. The ID is not set here; tests take it
// from what append returns.
ItemRecord Item(const QString& caption, const QString& group = {}, int daysAgo = 0, double size = 1) {
    ItemRecord r;
    r.Caption = caption;
    r.TheContent = caption;
    r.Group = group;
    r.LastUsed = QDateTime(kToday.addDays(-daysAgo), QTime(10, 0));
    r.ItemSize = size;
    return r;
}

// The order of the members counts: the model is constructed on the table and the proxy is attached
// to the model, so they are built in that order and destroyed in reverse.
struct Grid {
    ItemTable table;
    ItemTableModel model{table};
    GroupingProxyModel proxy;
    Grid() {
        // This is a copy; changes to it reach the model only through setDisplaySettings. The fixed
        // values keep expected dates and numbers independent of the machine and of the day the
        // tests run.
        DisplaySettings s = model.displaySettings();
        s.today = kToday;
        s.firstDayOfWeek = Qt::Monday;
        s.locale = QLocale::c();
        model.setDisplaySettings(s);
        proxy.setSourceModel(&model);
    }
};

// The proxy's rows as text: groups as "value[...]", data rows as their IDs.
QString Dump(const GroupingProxyModel& proxy, const QModelIndex& parent = {}) {
    // Walks the tree depth first. A group Work holding the items 1 and 2 gives "Work[1 2]", two
    // ungrouped rows give "1 2", and a proxy without rows gives an empty string.
    QStringList parts;
    for (int row = 0; row < proxy.rowCount(parent); ++row) {
        // Column 0 is used because the index is also passed on as the parent of the group's rows.
        const QModelIndex idx = proxy.index(row, 0, parent);
        if (proxy.isGroupRow(idx))
            parts.append(idx.data(GroupingProxyModel::GroupValueTextRole).toString() + u'[' + Dump(proxy, idx) + u']');
        else
            parts.append(QString::number(proxy.itemId(idx)));
    }
    return parts.join(u' ');
}

// What a proxy built from scratch with the same settings shows.
QString Fresh(Grid& g) {
    // The new proxy reads the same source model, so a difference in the two strings can only come
    // from how the proxies keep their rows.
    GroupingProxyModel fresh;
    fresh.setSourceModel(&g.model);
    fresh.setFilter(g.proxy.filter());
    fresh.setGrouping(g.proxy.grouping());
    fresh.setSorting(g.proxy.sorting());
    QString dump = Dump(fresh);
    // The footer's running sum must equal one counted from scratch.
    const SummaryItem size{GridCol::ItemSize, SummaryItem::Kind::Sum, FieldItemSize, {}};
    // A difference in the sums is added to the string, so the caller's comparison fails and prints
    // both numbers. The tolerance allows for rounding, since a sum of doubles kept by adding and
    // subtracting can differ in its last digits from one added up in a single pass.
    if (qAbs(fresh.summaryValue(size) - g.proxy.summaryValue(size)) > 1e-6)
        dump += QString(" sum %1 != %2").arg(fresh.summaryValue(size)).arg(g.proxy.summaryValue(size));
    return dump;
}
} // namespace

TEST(GridModel, ReadsTheTableWithoutCopies) {
    Grid g;
    ItemRecord r = Item("Hello", "Work", 0, 1234.5);
    r.Favorite = true;
    r.WithReminder = 4;
    const qint32 id = g.table.append(r);
    const QModelIndex caption = g.model.index(0, GridCol::Caption);
    EXPECT_EQ(caption.data().toString(), "Hello");
    EXPECT_EQ(g.model.index(0, GridCol::ItemSize).data().toString(), "1,234.50");
    EXPECT_EQ(g.model.index(0, GridCol::LastUsed).data().toString(), "16/12/2026 10:00");
    EXPECT_EQ(g.model.index(0, GridCol::Favorite).data().toString(), ""); // picture only
    EXPECT_FALSE(g.model.index(0, GridCol::Favorite).data(Qt::DecorationRole).value<QIcon>().isNull());
    // Item() leaves Protected unset, so the cell must give no picture at all, not an empty icon.
    EXPECT_TRUE(g.model.index(0, GridCol::Protected).data(Qt::DecorationRole).isNull());
    EXPECT_FALSE(g.model.index(0, GridCol::ContentType).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(caption.data(ItemTableModel::ItemIdRole).toInt(), id);
    EXPECT_EQ(g.model.headerData(GridCol::ItemSize, Qt::Horizontal).toString(), "Size (KB)");

    // Only the Group column is edited in place; an edit is posted to the table, cut to 50 characters.
    EXPECT_FALSE(g.model.flags(caption).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(g.model.flags(g.model.index(0, GridCol::Protected)).testFlag(Qt::ItemIsEditable));
    QSignalSpy posted(&g.table, &ItemTable::afterPost);
    // Sixty characters go in and fifty must arrive, with one afterPost for the whole edit.
    EXPECT_TRUE(g.model.setData(g.model.index(0, GridCol::Group), QString(60, u'x')));
    EXPECT_EQ(g.table.row(0).Group, QString(50, u'x'));
    EXPECT_EQ(posted.count(), 1);
}

TEST(GridModel, PassesTableChangesOnPrecisely) {
    TesterWarnings warnings;
    Grid g;
    // In Warning mode the testers report a broken model contract through Qt's messages, where
    // TesterWarnings collects it, instead of ending the process.
    QAbstractItemModelTester flat(&g.model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QAbstractItemModelTester tree(&g.proxy, QAbstractItemModelTester::FailureReportingMode::Warning);
    g.proxy.setGrouping({{GridCol::Group, Qt::AscendingOrder}});

    // The spies are made after the grouping is set, so they count only what the table changes
    // below cause.
    QSignalSpy inserted(&g.proxy, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&g.proxy, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&g.proxy, &QAbstractItemModel::modelReset);
    const qint32 a = g.table.append(Item("a", "Work"));
    ASSERT_EQ(inserted.count(), 1); // a new group row at the top level
    // The first argument of rowsInserted is the parent; an invalid one means the top level.
    EXPECT_FALSE(inserted[0][0].value<QModelIndex>().isValid());
    const qint32 b = g.table.append(Item("b", "Work"));
    ASSERT_EQ(inserted.count(), 2); // a data row inside the existing group
    const QModelIndex work = inserted[1][0].value<QModelIndex>();
    EXPECT_TRUE(g.proxy.isGroupRow(work));
    // The second argument is the first new row: b comes after a, which has row 0 in the group.
    EXPECT_EQ(inserted[1][1].toInt(), 1);
    EXPECT_EQ(Dump(g.proxy), QString("Work[%1 %2]").arg(a).arg(b));

    g.table.remove(a);
    ASSERT_EQ(removed.count(), 1);
    // Checked before b is removed, because the index in the spy is an ordinary one and the group
    // row it names must still exist.
    EXPECT_TRUE(g.proxy.isGroupRow(removed[0][0].value<QModelIndex>()));
    g.table.remove(b); // the group is left empty and goes
    ASSERT_EQ(removed.count(), 2);
    EXPECT_FALSE(removed[1][0].value<QModelIndex>().isValid());
    EXPECT_EQ(g.proxy.rowCount(), 0);
    // A reset would give the right rows too, but a view would lose its selection and its open
    // groups with it.
    EXPECT_EQ(reset.count(), 0);
    EXPECT_TRUE(warnings.messages().isEmpty()) << warnings.messages().join("\n").toStdString();
}

TEST(GridModel, IncrementalChangesEqualARebuild) {
    TesterWarnings warnings;
    Grid g;
    QAbstractItemModelTester tree(&g.proxy, QAbstractItemModelTester::FailureReportingMode::Warning);
    // The blank name and the spellings home and HOME are the edge cases. Groups ignore case, so
    // those two share one group, and since Dump prints the group's text, both proxies must also
    // agree on the spelling shown.
    const QStringList groups{"", "Work", "home", "HOME", "Zed"};
    // The fixed seed repeats the same run with the same build, so a step that failed can be
    // reached again.
    QRandomGenerator random(20261216);
    // With 60 rows and only 40 possible captions some captions must occur twice, so the order of
    // rows with equal sort values is tested as well.
    for (int i = 0; i < 60; ++i)
        g.table.append(Item(QString("item %1").arg(random.bounded(40)), groups[random.bounded(5)], random.bounded(50),
                            random.bounded(100)));

    struct Setup {
        QList<SortColumn> grouping;
        QList<SortColumn> sorting;
        QString like;
    };
    // The setups run one after another on the same grid, so each starts with the rows the one
    // before left behind. The last pattern, "%1%", keeps captions with a 1 in them, such as "item
    // 1", "item 10" and "item 31".
    const Setup setups[] = {
        {{}, {}, {}},
        {{}, {{GridCol::Caption, Qt::DescendingOrder}}, {}},
        {{{GridCol::Group, Qt::AscendingOrder}}, {}, {}},
        {{{GridCol::LastUsed, Qt::DescendingOrder}, {GridCol::Group, Qt::AscendingOrder}},
         {{GridCol::ItemSize, Qt::AscendingOrder}},
         {}},
        {{{GridCol::Favorite, Qt::AscendingOrder}}, {{GridCol::Caption, Qt::AscendingOrder}}, "%1%"},
    };
    for (const Setup& setup : setups) {
        // A new filter each time: a setup without a pattern sets an empty one and so removes any
        // condition set before.
        GridFilter filter;
        if (!setup.like.isEmpty()) filter.setCondition({GridCol::Caption, FilterCondition::Op::Like, setup.like});
        g.proxy.setFilter(filter);
        g.proxy.setGrouping(setup.grouping);
        g.proxy.setSorting(setup.sorting);
        for (int step = 0; step < 120; ++step) {
            // Of the six values 0 appends, 1 removes one row, 2 removes several and 3 to 5 change
            // a row, so about half the steps are edits. Below five rows a step always appends,
            // which keeps the table from running empty and bounded(n) above zero.
            const int op = random.bounded(6);
            const int n = g.table.rowCount();
            if (op == 0 || n < 5) {
                g.table.append(Item(QString("item %1").arg(random.bounded(40)), groups[random.bounded(5)],
                                    random.bounded(50), random.bounded(100)));
            } else if (op == 1) {
                // row() takes a position while remove() takes an ID, hence the detour through the
                // record.
                g.table.remove(g.table.row(random.bounded(n)).ID);
            } else if (op == 2) {
                QList<qint32> ids;
                // The four picks are independent, so the list may name the same ID twice;
                // removeIds has to cope with that.
                for (int k = 0; k < 4; ++k)
                    ids.append(g.table.row(random.bounded(n)).ID);
                g.table.removeIds(ids);
            } else {
                // A copy: the table sees nothing of the edit until post() below.
                ItemRecord r = g.table.row(random.bounded(n));
                switch (random.bounded(5)) {
                case 0:
                    r.Group = groups[random.bounded(5)];
                    break;
                case 1:
                    r.LastUsed = QDateTime(kToday.addDays(-random.bounded(50)), QTime(random.bounded(24), 0));
                    break;
                case 2:
                    r.Caption = QString("item %1").arg(random.bounded(40));
                    break;
                case 3:
                    // Favorite is the grouping of the last setup, where this moves the row to the
                    // other group.
                    r.Favorite = !r.Favorite;
                    break;
                default:
                    // The size sorts the rows in the fourth setup and changes the sum that Fresh
                    // compares in all of them.
                    r.ItemSize = random.bounded(100);
                    break;
                }
                g.table.post(r);
            }
            // Compared after each step, so a failure names the very change that caused it and not
            // a later one.
            ASSERT_EQ(Dump(g.proxy), Fresh(g)) << "step " << step;
        }
    }
    EXPECT_TRUE(warnings.messages().isEmpty()) << warnings.messages().join("\n").toStdString();
}

TEST(GridModel, GroupRowsShowValueAndCount) {
    Grid g;
    // 1,000 rows of today and 234 of yesterday; the favourite added below is also of today, which
    // makes 1,001. Grouped by Favorite, the same 1,235 rows split into 1,234 and 1.
    for (int i = 0; i < 1234; ++i)
        g.table.append(Item("x", {}, i < 1000 ? 0 : 1));
    ItemRecord fav = Item("star");
    fav.Favorite = true;
    g.table.append(fav);

    g.proxy.setGrouping({{GridCol::LastUsed, Qt::DescendingOrder}});
    ASSERT_EQ(g.proxy.rowCount(), 2);
    EXPECT_EQ(g.proxy.index(0, 0).data().toString(), "Last Used: Today (1,001 Items)");
    EXPECT_EQ(g.proxy.index(1, 0).data().toString(), "Last Used: Yesterday (234 Items)");

    g.proxy.setGrouping({{GridCol::Favorite, Qt::AscendingOrder}});
    EXPECT_EQ(g.proxy.index(0, 0).data().toString(), "Favorite: No (1,234 Items)");
    EXPECT_EQ(g.proxy.index(1, 0).data().toString(), "Favorite: Yes (1 Item)") << "one in the singular";
    g.proxy.setGrouping({{GridCol::Protected, Qt::AscendingOrder}});
    // For this flag column the value text itself already contains the column's name, unlike the
    // plain "Today" of a date group.
    EXPECT_EQ(g.proxy.index(0, 0).data(GroupingProxyModel::GroupValueTextRole).toString(), "Protected: No");

    // Size (KB) cannot be grouped.
    g.proxy.setGrouping({{GridCol::ItemSize, Qt::AscendingOrder}});
    // The column is dropped from the grouping, and the earlier grouping by Protected does not stay
    // either.
    EXPECT_TRUE(g.proxy.grouping().isEmpty());
}

TEST(GridModel, RelativeDateGroupsMoveOnWithTheDay) {
    Grid g;
    g.table.append(Item("today", {}, 0));
    g.table.append(Item("yesterday", {}, 1));
    g.proxy.setGrouping({{GridCol::LastUsed, Qt::DescendingOrder}});
    EXPECT_EQ(Dump(g.proxy), "Today[1] Yesterday[2]");
    QSignalSpy reset(&g.proxy, &QAbstractItemModel::modelReset);
    // Only the day moves on, no record changes. On Thursday the 17th the item of the 16th is
    // yesterday's, and the one of Tuesday the 15th is two days old but in the week that began on
    // Monday the 14th.
    DisplaySettings s = g.model.displaySettings();
    s.today = kToday.addDays(1);
    g.model.setDisplaySettings(s);
    // Exactly one: the groups are all formed again, but not once for each row.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(Dump(g.proxy), "Yesterday[1] This week[2]");
}

TEST(GridModel, SortingKeepsSelectionAndExpansion) {
    Grid g;
    g.table.append(Item("b", "One"));
    g.table.append(Item("c", "Two"));
    const qint32 a = g.table.append(Item("a", "One"));
    g.proxy.setGrouping({{GridCol::Group, Qt::AscendingOrder}});
    // Persistent indexes stand in for a view's selection and open groups, which a view holds the
    // same way. They stay right only if the proxy moves them along when it reorders its rows.
    const QPersistentModelIndex group(g.proxy.index(0, 0));
    const QPersistentModelIndex row(g.proxy.indexOfId(a, GridCol::Caption));
    QSignalSpy reset(&g.proxy, &QAbstractItemModel::modelReset);
    g.proxy.setSorting({{GridCol::Caption, Qt::AscendingOrder}});
    // The IDs follow the order of appending: b is 1, c is 2 and a is 3. Sorting by caption puts 3
    // before 1 within One.
    EXPECT_EQ(Dump(g.proxy), "One[3 1] Two[2]");
    EXPECT_EQ(g.proxy.itemId(row), a);
    EXPECT_EQ(row.row(), 0);
    EXPECT_EQ(row.column(), GridCol::Caption);
    // Turning the order of the groups round keeps them too.
    g.proxy.setGrouping({{GridCol::Group, Qt::DescendingOrder}});
    EXPECT_EQ(Dump(g.proxy), "Two[2] One[3 1]");
    EXPECT_EQ(group.row(), 1);
    EXPECT_EQ(group.data(GroupingProxyModel::GroupValueTextRole).toString(), "One");
    EXPECT_EQ(g.proxy.itemId(row), a);
    // A reset makes all persistent indexes invalid, so none may occur on the way.
    EXPECT_EQ(reset.count(), 0);
}

TEST(GridModel, FilterAndSummaries) {
    Grid g;
    g.table.append(Item("Quarterly Report", {}, 0, 1000.25));
    g.table.append(Item("report draft", {}, 0, 234.25));
    g.table.append(Item("lunch", {}, 0, 5));
    GridFilter f;
    f.setCondition({GridCol::Caption, FilterCondition::Op::Like, "%REPORT%"});
    g.proxy.setFilter(f);
    // Like ignores case: "%REPORT%" finds both "Quarterly Report" and "report draft".
    EXPECT_EQ(Dump(g.proxy), "1 2");
    // The footer covers only rows that pass the filter: 1000.25 + 234.25 = 1234.50, without the 5
    // of "lunch". The designed layout lists the count first and the sum of the sizes second.
    const GridLayout designed = GridLayout::Designed();
    EXPECT_EQ(g.proxy.summaryText(designed.footerSummaries[0]), "2 Items");
    EXPECT_EQ(g.proxy.summaryText(designed.footerSummaries[1]), "1,234.50");
    // A new row that passes the filter joins; one that does not stays out.
    g.table.append(Item("report 3", {}, 0, 1));
    g.table.append(Item("other", {}, 0, 1));
    EXPECT_EQ(Dump(g.proxy), "1 2 4");
    // A change that makes a row fail the filter takes it out.
    ItemRecord r = g.table.row(0);
    // Position 0 holds ID 1. Its new caption no longer contains "report", so 2 and 4 remain.
    r.Caption = "renamed";
    g.table.post(r);
    EXPECT_EQ(Dump(g.proxy), "2 4");
}

TEST(GridModel, NewIconsAndTheDayChangeSignalNoRows) {
    Grid g;
    for (int i = 0; i < 50; ++i)
        g.table.append(Item(QString("item %1").arg(i), {}, i % 10));
    IconList icons;
    // Called for its effect only, and before the spies exist, so these icons are not counted
    // below.
    icons.IconIndexForFile(); // the built-in icons
    g.model.setIconList(&icons);
    QSignalSpy modelChanged(&g.model, &QAbstractItemModel::dataChanged);
    QSignalSpy proxyChanged(&g.proxy, &QAbstractItemModel::dataChanged);
    QSignalSpy proxyReset(&g.proxy, &QAbstractItemModel::modelReset);
    QSignalSpy repaint(&g.model, &ItemTableModel::decorationsChanged);
    QImage thumbnail(24, 24, QImage::Format_ARGB32);
    thumbnail.fill(Qt::red);
    const int code = icons.append(thumbnail);
    // One signal for the whole model replaces a dataChanged for rows whose data is still the same.
    EXPECT_EQ(repaint.count(), 1) << "views paint what they show again";
    EXPECT_EQ(g.model.contentTypeIcon(code).pixmap(24, 24).toImage().pixelColor(12, 12), QColor(Qt::red));
    // Not grouped by a date and no filter on today: the day change changes no row.
    DisplaySettings s = g.model.displaySettings();
    s.today = kToday.addDays(1);
    g.model.setDisplaySettings(s);
    EXPECT_EQ(modelChanged.count(), 0);
    EXPECT_EQ(proxyChanged.count(), 0);
    // Compare RelativeDateGroupsMoveOnWithTheDay: there the grouping depends on the day, and the
    // same change causes one reset.
    EXPECT_EQ(proxyReset.count(), 0);
}

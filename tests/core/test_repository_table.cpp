#include "ItemFixtures.h"
#include "repository/ItemTable.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
QDateTime At(int minute) {
    return QDateTime(QDate(2026, 4, 1), QTime(10, 0)).addSecs(minute * 60);
}

// Copies the spy's records into a plain list, so that a whole sequence of signals compares with a
// literal.
QList<QVariantList> Calls(const QSignalSpy& spy) {
    QList<QVariantList> calls;
    for (const auto& c : spy)
        calls << c;
    return calls;
}
} // namespace

TEST(ItemTable, AppendNumbersRowsAndTellsViewsWhereTheyGo) {
    ItemTable table;
    QSignalSpy aboutToInsert(&table, &ItemTable::rowsAboutToBeInserted);
    QSignalSpy inserted(&table, &ItemTable::rowsInserted);
    QSignalSpy posted(&table, &ItemTable::afterPost);
    EXPECT_EQ(table.append(TextItem("a", 99)), 1); // the ID in the record is ignored
    EXPECT_EQ(table.append(TextItem("b")), 2);
    EXPECT_EQ(Calls(inserted), (QList<QVariantList>{{0, 0}, {1, 1}}));
    EXPECT_EQ(Calls(aboutToInsert), Calls(inserted));
    EXPECT_EQ(Calls(posted), (QList<QVariantList>{{1}, {2}}));
    EXPECT_EQ(table.rowOfId(2), 1);
    EXPECT_EQ(table.rowOfId(3), -1);
}

TEST(ItemTable, IndexesFollowEveryChange) {
    ItemTable table;
    for (int i = 0; i < 5; ++i)
        table.append(TextItem(QString("t%1").arg(i), 0, At(i)));
    EXPECT_EQ(table.idsInIndex("checklimits", 3), (QList<qint32>{1, 2, 3}));
    EXPECT_EQ(table.idsInIndex("LASTUSED", 2), (QList<qint32>{5, 4}));

    QSignalSpy changed(&table, &ItemTable::rowChanged);
    ItemRecord r = *table.findById(2);
    r.LastUsed = At(100);
    r.TimesUsed = 9;
    r.TheContent = "new content\r\n";
    ASSERT_TRUE(table.postWithContent(r));
    EXPECT_EQ(Calls(changed), (QList<QVariantList>{{1}}));
    EXPECT_EQ(table.idsInIndex("lastused", 1), QList<qint32>{2});
    EXPECT_EQ(table.idsInIndex("mostused", 1), QList<qint32>{2});
    EXPECT_EQ(table.firstIdWithContent("new content\r\n"), 2);
    EXPECT_EQ(table.firstIdWithContent("t1\r\n"), 0);

    // The same content twice: the first row in natural order answers.
    table.append(TextItem("t3"));
    EXPECT_EQ(table.firstIdWithContent("t3\r\n"), 4);
    table.remove(4);
    EXPECT_EQ(table.firstIdWithContent("t3\r\n"), 6);
    EXPECT_EQ(table.idsInIndex("checklimits", 10).size(), 5);
    EXPECT_FALSE(table.post(TextItem("gone", 4)));
}

TEST(ItemTable, BatchRemovalAnnouncesRunsFromTheEndOrOneReset) {
    ItemTable table;
    for (int i = 0; i < 300; ++i)
        table.append(TextItem(QString::number(i)));
    QSignalSpy removed(&table, &ItemTable::rowsRemoved);
    QSignalSpy reset(&table, &ItemTable::modelReset);
    QSignalSpy deleted(&table, &ItemTable::afterDelete);
    // The unknown 99999 is not counted. The IDs sit in rows 1 to 3 and 9; the later run goes
    // first, so the row numbers of the earlier one still hold.
    EXPECT_EQ(table.removeIds({2, 3, 4, 10, 99999}), 4);
    EXPECT_EQ(Calls(removed), (QList<QVariantList>{{9, 9}, {1, 3}}));
    EXPECT_EQ(deleted.count(), 4);
    EXPECT_EQ(table.row(1).ID, 5);

    QList<qint32> everyOther;
    // These 145 odd IDs are all separate runs, so one reset replaces 145 signals.
    for (int id = 11; id <= 300; id += 2)
        everyOther << id;
    removed.clear();
    EXPECT_EQ(table.removeIds(everyOther), everyOther.size());
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(reset.count(), 1);
    for (int i = 0; i < table.rowCount(); ++i) {
        EXPECT_EQ(table.rowOfId(table.row(i).ID), i);
        EXPECT_EQ(table.row(i).ID % 2 == 1 && table.row(i).ID > 10, false);
    }
    EXPECT_EQ(table.idsInIndex("checklimits", 1000).size(), table.rowCount());
}

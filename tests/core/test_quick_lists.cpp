/*
 * Checks the short item lists a menu is filled from: last used, most used and favourites, built
 * from the item table with limits taken from the settings. The fixture's items have opposite
 * orders by last use and by number of uses, so a list that reads the wrong order shows at once.
 * The last test follows the change path: a table change marks the menu outdated immediately, while
 * the refresh signal waits for the event loop.
 */
#include "ItemFixtures.h"
#include "browse/QuickLists.h"
#include "repository/ItemTable.h"
#include "settings/IniObject.h"
#include "settings/SettingsKeys.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <vector>

namespace {
// The offset is added in seconds to 10:00, so At(9) is 10:09 and At(30) is 10:30; only the order
// of these times matters to the lists.
QDateTime At(int minute) {
    return QDateTime(QDate(2026, 4, 1), QTime(10, 0)).addSecs(minute * 60);
}

QList<qint32> Ids(const QList<QuickEntry>& entries) {
    QList<qint32> ids;
    for (const QuickEntry& e : entries)
        ids << e.id;
    return ids;
}

// Items 1..5: item n used at minute 10 - n (item 1 newest), used n times; 2 and 4 are favourites.
struct QuickListsFixture : ::testing::Test {
    ItemTable table;
    IniObject settings;
    void SetUp() override {
        for (int n = 1; n <= 5; ++n) {
            ItemRecord r = TextItem(QStringLiteral("item %1").arg(n), 0, At(10 - n));
            r.TimesUsed = n;
            r.Favorite = n == 2 || n == 4;
            r.ContentType = n == 3 ? ContentKind::Image : ContentKind::Text;
            table.append(r);
        }
    }
};
} // namespace

TEST_F(QuickListsFixture, ReadsTheTableOrdersWithTheirLimits) {
    QuickLists lists(table, settings);
    QuickListsContent content = lists.Build();
    EXPECT_EQ(Ids(content.lastUsed), (QList<qint32>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Ids(content.mostUsed), (QList<qint32>{5, 4, 3, 2, 1}));
    // A favourite among the most used is in both lists.
    EXPECT_EQ(Ids(content.favorites), (QList<qint32>{2, 4}));
    EXPECT_EQ(content.mostUsed[2].contentType, ContentKind::Image);

    // The limits change under a living QuickLists, so Build has to read them on each call; limits
    // kept from construction would still give five entries.
    Write(settings, Keys::LastUsedCount, 1);
    Write(settings, Keys::MostUsedCount, 2);
    content = lists.Build();
    EXPECT_EQ(Ids(content.lastUsed), (QList<qint32>{1}));
    EXPECT_EQ(Ids(content.mostUsed), (QList<qint32>{5, 4}));
}

TEST_F(QuickListsFixture, FollowsUseOfAnItem) {
    QuickLists lists(table, settings);
    // Item 4 starts at 10:06 with four uses. 10:30 beats item 1's 10:09 and nine uses beat item
    // 5's five, so it must lead both lists. The record is a copy, and the table learns of the
    // change only through post.
    ItemRecord r = *table.findById(4);
    r.LastUsed = At(30);
    r.TimesUsed = 9;
    table.post(r);
    const QuickListsContent content = lists.Build();
    EXPECT_EQ(Ids(content.lastUsed).first(), 4);
    EXPECT_EQ(Ids(content.mostUsed).first(), 4);
}

TEST(QuickLists, EmptyTableGivesEmptyLists) {
    ItemTable table;
    IniObject settings;
    const QuickListsContent content = QuickLists(table, settings).Build();
    EXPECT_TRUE(content.lastUsed.isEmpty());
    EXPECT_TRUE(content.mostUsed.isEmpty());
    EXPECT_TRUE(content.favorites.isEmpty());
}

TEST(QuickLists, EntryShowsFiftyCharactersAndKeepsTheWholeCaption) {
    // One character to the reader but two UTF-16 units in a QString. After 49 letters it takes
    // units 50 and 51, so a plain cut at 50 would leave half a pair; after 48 letters it ends
    // exactly at 50 and stays.
    const QString emoji = QString::fromUtf16(u"\U0001F600");
    struct Case {
        const char* name;
        QString caption;
        QString shown;
    };
    const std::vector<Case> cases = {
        {"a long caption", QString(80, u'x'), QString(50, u'x')},
        {"an emoji across the cut goes whole", QString(49, u'x') + emoji + "tail", QString(49, u'x')},
        {"an emoji that ends at the cut stays", QString(48, u'x') + emoji + "tail", QString(48, u'x') + emoji},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QuickEntry entry = QuickLists::EntryOf(7, c.caption, ContentKind::Html);
        EXPECT_EQ(entry.text.toStdString(), c.shown.toStdString());
        EXPECT_EQ(entry.caption, c.caption);
        EXPECT_EQ(entry.id, 7);
        EXPECT_EQ(entry.contentType, ContentKind::Html);
    }
}

TEST_F(QuickListsFixture, EveryTableChangeOutdatesTheMenuAndRefreshesOnce) {
    QuickLists lists(table, settings);
    QSignalSpy refresh(&lists, &QuickLists::refreshRequested);
    // Clears the outdated mark first; otherwise the check after the post could pass on a mark left
    // from before.
    lists.hkMenuRebuilt();
    EXPECT_FALSE(lists.hkMenuOutdated());

    ItemRecord r = *table.findById(3);
    r.Favorite = true; // the favourite toggle
    table.post(r);
    EXPECT_TRUE(lists.hkMenuOutdated());
    table.append(TextItem(QStringLiteral("new")));
    table.remove(1);
    // The signal arrives only when events are processed, which is what lets the post, the append
    // and the removal share one refresh.
    QCoreApplication::processEvents();
    EXPECT_EQ(refresh.count(), 1); // three changes in one turn, one refill

    lists.hkMenuRebuilt();
    table.clear(); // a reload of the repository
    EXPECT_TRUE(lists.hkMenuOutdated());
    QCoreApplication::processEvents();
    EXPECT_EQ(refresh.count(), 2);
}

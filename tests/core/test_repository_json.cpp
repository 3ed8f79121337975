/*
 * Turns item records into a JSON array and back, and cuts text to a field's length without halving
 * a character. The writing test parses the output and also searches its raw bytes, because details
 * such as the spelling of a date or a null do not show in a parsed value. The reading tests get
 * rows, the next free ID and an error text through pointers, and tables pair each bad input with a
 * fragment its message must hold.
 */
#include "ItemFixtures.h"
#include "repository/ItemJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

TEST(ItemJson, WritesFieldNamesLocalSecondsNullDatesAndPlainTypes) {
    ItemRecord r = TextItem("quote \" backslash \\ tab\t bell\x07 €", 7, QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
    r.Protected = true;
    r.TimesUsed = 3;
    // This is 37 / 1024, which a double holds exactly, so the comparison after the round trip can
    // ask for equality.
    r.ItemSize = 0.0361328125;
    const QByteArray json = ItemJson::Write({&r});
    const QJsonArray array = QJsonDocument::fromJson(json).array();
    ASSERT_EQ(array.size(), 1);
    const QJsonObject o = array[0].toObject();
    QStringList expectedKeys;
    for (const FieldDef& f : ItemFields())
        expectedKeys << f.name;
    // The loop below finds a missing key but not a surplus one; equal counts close that gap.
    EXPECT_EQ(QStringList(o.keys()).size(), expectedKeys.size());
    for (const QString& key : expectedKeys)
        EXPECT_TRUE(o.contains(key)) << key.toStdString();
    // The closing quote right after the seconds rules out milliseconds and a time zone suffix.
    EXPECT_TRUE(json.contains("\"LastUsed\":\"2026-12-14T09:30:00\""));
    EXPECT_TRUE(json.contains("\"ReminderDate\":null"));
    EXPECT_TRUE(json.contains("\"Protected\":true"));
    EXPECT_TRUE(json.contains("\"Favorite\":false"));
    // The comma ends the number, so 70 or 7.5 would not match.
    EXPECT_TRUE(json.contains("\"ID\":7,"));
    EXPECT_EQ(o["TheContent"].toString(), r.TheContent);
    EXPECT_EQ(o["ItemSize"].toDouble(), r.ItemSize);
}

TEST(ItemJson, ReadsBackWhatItWroteAndNumbersRowsWithoutId) {
    ItemRecord a = TextItem("a", 5), b = TextItem("b", 2);
    b.ReminderDate = QDateTime(QDate(2027, 2, 3), QTime(4, 5, 6));
    b.WithReminder = 4;
    QByteArray json = ItemJson::Write({&a, &b});
    // Depends on the array ending in a line break and a bracket; if Write ended it otherwise,
    // nothing would be inserted and the count of 4 below would fail.
    json.replace("\n]", ",\n{\"Caption\":\"no id\"},{\"ID\":null,\"Caption\":\"null id\"}\n]");

    std::vector<ItemRecord> rows;
    qint32 nextId = 0;
    QString error;
    ASSERT_TRUE(ItemJson::Read(json, &rows, &nextId, &error)) << error.toStdString();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], a);
    EXPECT_EQ(rows[1], b);
    // Numbering goes on from the highest ID, not from the last row's: 5 and 2 are taken, so the
    // rows without one get 6 and 7, and 8 is next.
    EXPECT_EQ(rows[2].ID, 6);
    EXPECT_EQ(rows[2].Caption, "no id");
    EXPECT_FALSE(rows[2].LastUsed.isValid());
    EXPECT_EQ(rows[3].ID, 7);
    EXPECT_EQ(nextId, 8);

    ASSERT_TRUE(ItemJson::Read("[{\"ID\":2147483646}]", &rows, &nextId, &error)) << error.toStdString();
    EXPECT_EQ(nextId, 2147483647) << "the next ID is never one in use";
}

TEST(ItemJson, RefusesBadInputNamingTheItem) {
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {{"{}", "array"},
                 {"[1]", "Item 1 is not an object"},
                 {"[{\"Captoin\":\"x\"}]", "unknown key \"Captoin\""},
                 {"[{\"ID\":1},{\"ID\":1}]", "same ID 1"},
                 {"[{\"ID\":0}]", "positive"},
                 {"[{\"ID\":1.5}]", "positive"},
                 {"[{},{\"Protected\":1}]", "Item 2 has a wrong value for \"Protected\""},
                 {"[{\"LastUsed\":\"yesterday\"}]", "LastUsed"},
                 {"[{\"ContentType\":\"3\"}]", "ContentType"},
                 {"[{\"Caption\":\"x\"}", "Not valid JSON"},
                 // The largest ID would leave no next one: the next capture would overwrite that row.
                 {"[{\"ID\":2147483647}]", "which leaves no ID"},
                 {"[{\"ID\":2147483646},{\"Caption\":\"no id\"}]", "No ID is left"}};
    for (const Case& c : cases) {
        // Fresh outputs for each case, so nothing from an earlier input can satisfy or spoil the
        // checks.
        std::vector<ItemRecord> rows;
        qint32 nextId = 0;
        QString error;
        EXPECT_FALSE(ItemJson::Read(c.json, &rows, &nextId, &error)) << c.json;
        EXPECT_TRUE(error.contains(c.message)) << c.json << " -> " << error.toStdString();
        // Holds even where the first item was good, as with the repeated ID 1: a refusal hands out
        // no partial list.
        EXPECT_TRUE(rows.empty());
    }
}

TEST(ItemJson, RefusesValuesOutsideEachFieldsRangeNamingRowAndField) {
    // The expected text includes the item's place, counted from 1, so an empty object in front
    // makes the faulty one Item 2.
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {"[{},{\"ContentType\":1500000000}]", "Item 2 has a wrong value for \"ContentType\""},
        {"[{\"ContentType\":-1}]", "Item 1 has a wrong value for \"ContentType\" (a whole number from 0"},
        {"[{\"TimesUsed\":-5}]", "Item 1 has a wrong value for \"TimesUsed\""},
        {"[{\"ItemSize\":-0.5}]", "Item 1 has a wrong value for \"ItemSize\""},
        {"[{\"WithReminder\":-4}]", "Item 1 has a wrong value for \"WithReminder\""},
        {"[{\"EventType\":-1}]", "Item 1 has a wrong value for \"EventType\""},
        // The highest ID leaves none for the next item: every later capture would overwrite a row.
        {"[{\"ID\":1},{\"ID\":2147483647}]", "Item 2 has the ID 2147483647, which leaves no ID"},
        {"[{\"ID\":2147483646},{}]", "No ID is left"},
    };
    for (const Case& c : cases) {
        std::vector<ItemRecord> rows;
        qint32 nextId = 0;
        QString error;
        EXPECT_FALSE(ItemJson::Read(c.json, &rows, &nextId, &error)) << c.json;
        EXPECT_TRUE(error.contains(c.message)) << c.json << " -> " << error.toStdString();
    }
    // At the edge of each range the values are taken, and the next ID is never one in use.
    std::vector<ItemRecord> rows;
    qint32 nextId = 0;
    QString error;
    ASSERT_TRUE(ItemJson::Read("[{\"ID\":2147483646,\"ContentType\":9999999,\"TimesUsed\":0,\"ItemSize\":0}]", &rows,
                               &nextId, &error))
        << error.toStdString();
    EXPECT_EQ(rows[0].ContentType, 9999999);
    EXPECT_EQ(nextId, 2147483647);
}

TEST(ItemRecord, CuttingToAFieldNeverSplitsACharacter) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    // 254 + 2 units is 256, one too many; cutting at 255 would leave half of the pair, so the
    // whole emoji goes and 254 units remain.
    EXPECT_EQ(CutToField(QString(254, 'a') + emoji, 255), QString(254, 'a'));
    // 253 + 2 is exactly 255, so nothing is cut.
    EXPECT_EQ(CutToField(QString(253, 'a') + emoji, 255), QString(253, 'a') + emoji);
    // Four units cut to 3 would split the second emoji, so only the first stays.
    EXPECT_EQ(CutToField(emoji + emoji, 3), emoji);
}

/*
 * Checks that a grid layout survives being turned into bytes and an enciphered file, that partial
 * or damaged input falls back on a base layout, and that group names and display formats give the
 * expected texts. Changed() supplies a layout that differs from the designed one, so a value lost
 * on the way shows up as the base's value when the two are compared.
 */
#include "browse/DisplayFormat.h"
#include "browse/GridColumns.h"
#include "browse/GridLayout.h"
#include "browse/GridLayoutFile.h"
#include "browse/GroupList.h"
#include "settings/Cipher.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Touches column look and order, sorting, grouping, filter and summaries; a new layout property
// needs a change here too, or the round trip cannot notice its loss.
GridLayout Changed() {
    GridLayout l = GridLayout::Designed();
    l.columns[GridCol::Caption].width = 240;
    l.columns[GridCol::CopiedFrom].visible = false;
    // Swapping keeps the visual indexes free of gaps and duplicates, which assigning a single new
    // index would not.
    std::swap(l.columns[GridCol::Caption].visualIndex, l.columns[GridCol::LastUsed].visualIndex);
    l.sorting = {{GridCol::ItemSize, Qt::DescendingOrder}};
    l.grouping = {{GridCol::LastUsed, Qt::DescendingOrder}, {GridCol::Favorite, Qt::AscendingOrder}};
    l.filter.setCondition({GridCol::Caption, FilterCondition::Op::Like, "%re_ort%"});
    l.footerSummaries.removeLast();
    return l;
}

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(GridLayout, DesignedColumnsAndSummaries) {
    const GridLayout l = GridLayout::Designed();
    ASSERT_EQ(l.columns.size(), std::size_t(GridCol::Count));
    for (int c : {int(GridCol::ID), int(GridCol::TimesUsed), int(GridCol::ReminderDate)})
        EXPECT_FALSE(l.columns[std::size_t(c)].visible) << c;
    EXPECT_EQ(l.columns[GridCol::ContentType].width, 31);
    EXPECT_EQ(l.columns[GridCol::LastUsed].width, 110);
    EXPECT_TRUE(l.sorting.isEmpty());
    EXPECT_TRUE(l.grouping.isEmpty());
    EXPECT_FALSE(l.filter.active);
    ASSERT_EQ(l.groupSummaries.size(), 1);
    EXPECT_EQ(l.groupSummaries[0].format, ",0 Items");
    ASSERT_EQ(l.footerSummaries.size(), 2);
    EXPECT_EQ(l.footerSummaries[1].column, GridCol::ItemSize);
    EXPECT_EQ(l.footerSummaries[1].format, ",0.00");
}

TEST(GridLayout, RoundTripAndMerge) {
    const GridLayout changed = Changed();
    GridLayout back;
    ASSERT_TRUE(GridLayout::FromBytes(changed.toBytes(), GridLayout::Designed(), &back, nullptr));
    EXPECT_EQ(back, changed);

    // A stored layout naming unknown columns and leaving others out: the unknown are ignored, the left-out
    // keep their place and look, fixed widths stay fixed, hidden-only columns stay hidden.
    const QByteArray partial = R"({"format":"BrimoraGridLayout","version":1,
        "columns":[{"name":"cxGrid1DBTableView1Caption","index":0,"width":300,"visible":true},
                   {"name":"cxGrid1DBTableView1Gone","index":1,"width":50,"visible":true},
                   {"name":"cxGrid1DBTableView1LastUsed","index":2,"width":999,"visible":false},
                   {"name":"cxGrid1DBTableView1ID","index":3,"width":40,"visible":true}],
        "grouping":[{"column":"cxGrid1DBTableView1ItemSize"},{"column":"cxGrid1DBTableView1Group"}]})";
    // The base is now the changed layout, so what the partial text leaves out must come from there
    // and not from the design.
    ASSERT_TRUE(GridLayout::FromBytes(partial, changed, &back, nullptr));
    EXPECT_EQ(back.columns[GridCol::Caption].visualIndex, 0);
    EXPECT_EQ(back.columns[GridCol::Caption].width, 300);
    // The stored 999 is ignored because this column has a fixed width, while its visible flag is
    // still taken over.
    EXPECT_EQ(back.columns[GridCol::LastUsed].width, 110);
    EXPECT_FALSE(back.columns[GridCol::LastUsed].visible);
    EXPECT_FALSE(back.columns[GridCol::ID].visible);
    EXPECT_FALSE(back.columns[GridCol::CopiedFrom].visible); // kept from the base
    EXPECT_EQ(back.sorting, changed.sorting);                // not named: kept
    ASSERT_EQ(back.grouping.size(), 1);                      // Size (KB) cannot be grouped
    EXPECT_EQ(back.grouping[0].column, GridCol::Group);
    // The sorted indexes must be exactly 0 to Count - 1. The stored places 0, 2 and 3 are merged
    // with those of the columns left out, and the unknown column's place 1 must not leave a hole.
    std::vector<int> places;
    for (const ColumnLayout& c : back.columns)
        places.push_back(c.visualIndex);
    std::sort(places.begin(), places.end());
    for (int i = 0; i < GridCol::Count; ++i)
        EXPECT_EQ(places[std::size_t(i)], i);

    QString error;
    EXPECT_FALSE(GridLayout::FromBytes("\x01\x02garbage", changed, &back, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(GridLayoutFile, EncipheredWholeAndDamageKept) {
    QTemporaryDir dir;
    const QString path = dir.filePath("DataLayout.stm");
    GridLayout loaded;
    EXPECT_EQ(LoadGridLayoutFile(path, GridLayout::Designed(), &loaded), LayoutFileResult::Missing);
    EXPECT_EQ(loaded, GridLayout::Designed());

    ASSERT_TRUE(SaveGridLayoutFile(path, Changed()));
    const QByteArray onDisk = ReadAll(path);
    EXPECT_FALSE(onDisk.contains("BrimoraGridLayout"));
    EXPECT_TRUE(DecryptBytes(onDisk).contains("BrimoraGridLayout"));
    EXPECT_EQ(LoadGridLayoutFile(path, GridLayout::Designed(), &loaded), LayoutFileResult::Loaded);
    EXPECT_EQ(loaded, Changed());

    // WriteOnly empties the file first, so just the first half of the enciphered bytes remains;
    // closing writes them out before the file is read again.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(onDisk.left(onDisk.size() / 2));
    f.close();
    const QByteArray damaged = ReadAll(path);
    QString error;
    EXPECT_EQ(LoadGridLayoutFile(path, GridLayout::Designed(), &loaded, &error), LayoutFileResult::Unreadable);
    // loaded still held the changed layout from the successful load, so this shows that a failed
    // load resets it to the base.
    EXPECT_EQ(loaded, GridLayout::Designed());
    EXPECT_FALSE(error.isEmpty());
    // Loading must leave an unreadable file as it is, byte for byte.
    EXPECT_EQ(ReadAll(path), damaged);
}

TEST(GroupList, MostRecentFirstWithoutRegardToCase) {
    // Quotes enclose names with blanks or commas, and a doubled quote inside them stands for one
    // quote character.
    GroupList list = GroupList::FromCommaText("Home,\"My Work\",\"a,b\",\"say \"\"hi\"\"\"");
    EXPECT_EQ(list.names(), QStringList({"Home", "My Work", "a,b", "say \"hi\""}));
    EXPECT_EQ(GroupList::FromCommaText(list.toCommaText()), list);
    // An empty name is ignored, so the count stays at four until "work" makes it five.
    list.add("");
    EXPECT_EQ(list.names().size(), 4);
    list.add("work");
    EXPECT_EQ(list.names().first(), "work");
    list.add("my work");
    EXPECT_EQ(list.names().first(), "My Work"); // moved, spelling kept
    EXPECT_EQ(list.names().size(), 5);
    EXPECT_EQ(GroupList::FromCommaText("").names(), QStringList());
}

TEST(DisplayFormat, NumbersAndDates) {
    const QLocale c = QLocale::c();
    EXPECT_EQ(FormatFloat(",0 Items", 1234, c), "1,234 Items");
    EXPECT_EQ(FormatFloat(",0 Items", 1, c), "1 Items");
    EXPECT_EQ(FormatFloat(",0.00", 1234567.891, c), "1,234,567.89");
    EXPECT_EQ(FormatFloat(",0.00", 0, c), "0.00");
    // A # digit appears only when needed, and the decimal point goes with it: 1.5 stays "1.5" but
    // 2 becomes "2".
    EXPECT_EQ(FormatFloat("0.##", 1.5, c), "1.5");
    EXPECT_EQ(FormatFloat("0.##", 2, c), "2");
    EXPECT_EQ(FormatFloat("0.00", 1234.5, c), "1234.50");
    // Comma and dot in the format are placeholders; the locale supplies the separators actually
    // written.
    EXPECT_EQ(FormatFloat(",0.00", 1234.5, QLocale(QLocale::German)), "1.234,50");

    // Day, month, minute and second are single digits, so missing or unwanted padding shows in the
    // results.
    const QDateTime t(QDate(2026, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(FormatDateTimeText("dd/mm/yyyy hh:nn", t, c), "05/03/2026 14:07");
    EXPECT_EQ(FormatDateTimeText("d/m/yy h:mm", t, c), "5/3/26 14:07"); // mm after an hour: minutes
    EXPECT_EQ(FormatDateTimeText("yyyy-mm-dd hh:nn:ss", t, c), "2026-03-05 14:07:09");
    // The am/pm marker switches h to the twelve-hour clock, so 14 becomes 2.
    EXPECT_EQ(FormatDateTimeText("d mmm yyyy h:nn am/pm", t, c), "5 Mar 2026 2:07 pm");
    // Text in single quotes is copied as it stands, so its letters are not read as format codes.
    EXPECT_EQ(FormatDateTimeText("dddd 'at' hh", t, c), "Thursday at 14");
}

#include "browse/ColumnText.h"
#include "browse/DisplayFormat.h"
#include "browse/GridColumns.h"
#include "browse/GridLayout.h"
#include "common/Plural.h"

#include <gtest/gtest.h>

// A count of one reads in the singular: "1 item", "1 Item"; every other count in the plural.
TEST(Plural, OneIsSingularEveryOtherCountPlural) {
    const QLocale c(QLocale::C);
    struct Case {
        qint64 count;
        QString countOf; // CountOf(count, "item", "items")
        QString summary; // FormatCount(",0 Items", count)
    } cases[] = {
        {0, "0 items", "0 Items"},
        {1, "1 item", "1 Item"},
        {2, "2 items", "2 Items"},
        {1234, "1234 items", "1,234 Items"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(CountOf(k.count, "item", "items"), k.countOf);
        EXPECT_EQ(FormatCount(",0 Items", double(k.count), c), k.summary);
    }
    EXPECT_EQ(FormatCount(",0.00", 1, c), "1.00") << "a format without the word stays as it is";
}

// A size known to be above nothing never reads 0.00 KB: at least 0.01, in the cells and in the footer's sum.
TEST(SizeText, ASizeAboveNothingReadsAtLeastOneHundredth) {
    const QLocale c(QLocale::C);
    struct Case {
        double kb;
        QString text;
    } cases[] = {
        {0, "0.00"}, {0.0002, "0.01"}, {0.0049, "0.01"}, {0.006, "0.01"}, {1.5, "1.50"}, {1234.567, "1,234.57"},
    };
    const SummaryItem sum{GridCol::ItemSize, SummaryItem::Kind::Sum, FieldItemSize, ",0.00"};
    for (const Case& k : cases) {
        EXPECT_EQ(SizeKBText(k.kb, c), k.text) << k.kb;
        EXPECT_EQ(SummaryText(sum, k.kb, c), k.text) << k.kb;
    }
    const SummaryItem count{GridCol::Caption, SummaryItem::Kind::Count, FieldTheContent, ",0 Items"};
    EXPECT_EQ(SummaryText(count, 1, c), "1 Item");
    EXPECT_EQ(SummaryText(count, 0.002, c), "0 Items") << "a count is not raised";
}

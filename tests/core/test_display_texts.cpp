#include "browse/DisplayFormat.h"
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


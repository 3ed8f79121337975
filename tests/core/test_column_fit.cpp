/*
 * Checks how FitColumns shares a view's width among the grid's columns, with one table of cases
 * run through one loop. Each case gives the designed columns, a room and the exact widths
 * expected, so the rounding is pinned down too.
 */
#include "browse/ColumnFit.h"

#include <gtest/gtest.h>
#include <numeric>

namespace {
// The grid's shown columns as designed: the picture, Protected, Caption (takes the rest), Copied From,
// Application Name, Last Used, Group, Size (KB), Reminder, Favorite. The fixed ones add up to 422.
std::vector<ColumnToFit> Designed(int copiedFrom = 108) {
    // An entry is the width, whether it is fixed, and whether the column takes the rest.
    return {{31, true, false},  {60, true, false},  {71, false, true}, {copiedFrom, false, false}, {83, false, false},
            {110, true, false}, {76, false, false}, {93, true, false}, {68, true, false},          {60, true, false}};
}
} // namespace

TEST(ColumnFit, CaptionTakesWhatTheOtherColumnsLeaveAndGivesWayLast) {
    constexpr int Minimum = 30;
    // 839 is the 422 fixed, 267 for 108 + 83 + 76, and this floor of 150. At 700 the three share
    // 128: 108 * 128 / 267 gives 51, 83 gives 39, and the last gets the remaining 38 instead of
    // 36.
    constexpr int Floor = 150;
    struct Case {
        const char* name;
        std::vector<ColumnToFit> columns;
        int room;
        std::vector<int> widths;
    } cases[] = {
        {"a wide view: Caption gets all the room left", Designed(), 1000, {31, 60, 311, 108, 83, 110, 76, 93, 68, 60}},
        {"a column the user widened keeps its width; Caption gives the difference",
         Designed(200),
         1000,
         {31, 60, 219, 200, 83, 110, 76, 93, 68, 60}},
        {"just room for Caption's floor", Designed(), 839, {31, 60, 150, 108, 83, 110, 76, 93, 68, 60}},
        {"narrower: the others give way in proportion, Caption keeps its floor",
         Designed(),
         700,
         {31, 60, 150, 51, 39, 110, 38, 93, 68, 60}},
        {"the others at their minimum: Caption shrinks too",
         Designed(),
         530,
         {31, 60, 30, 30, 30, 110, 30, 93, 68, 60}},
        {"without Caption the flexible columns share the room in proportion",
         {{31, true, false}, {108, false, false}, {83, false, false}, {76, false, false}},
         531,
         {31, 202, 155, 143}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> widths = FitColumns(c.columns, c.room, Minimum, Floor);
        EXPECT_EQ(widths, c.widths);
        // In a narrower view the sum may exceed the room: at 530 the widths add up to 542.
        if (c.room >= 839) {
            EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), c.room) << "they fill the view";
        }
    }
}

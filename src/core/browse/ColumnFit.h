#pragma once

#include <vector>

// How the grid's columns share the width of the view. Fixed columns keep their widths. Of the others, the
// one that takes the rest (Caption, the column people read) gets the room the others leave; the others keep
// the widths they were given (designed, or sized by the user). When the room runs short, the others give way
// first, in proportion, until the column that takes the rest is down to its floor; only then does it shrink.
struct ColumnToFit {
    int wanted = 0;         // the designed width, or the width the user gave it
    bool fixed = false;     // the user cannot size it
    bool takesRest = false; // at most one column
};

// The widths of the columns, in their order, for a view `room` pixels wide. No flexible column gets less than
// `minimum`; the column that takes the rest keeps at least `restFloor` while the others can give way. Without
// a column that takes the rest, the flexible columns share the room in proportion to their wanted widths.
std::vector<int> FitColumns(const std::vector<ColumnToFit>& columns, int room, int minimum, int restFloor);

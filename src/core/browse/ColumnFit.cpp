#include "browse/ColumnFit.h"

#include <algorithm>
#include <cstdint>

namespace {
// Shares `room` among the columns `which` in proportion to their wanted widths; the last takes what the
// rounding left. None gets less than `minimum`.
void ShareInProportion(const std::vector<ColumnToFit>& columns, const std::vector<std::size_t>& which, int room,
                       int minimum, std::vector<int>& widths) {
    std::int64_t wantedSum = 0;
    for (std::size_t i : which)
        wantedSum += columns[i].wanted;
    int given = 0;
    for (std::size_t k = 0; k < which.size(); ++k) {
        const std::size_t i = which[k];
        int width;
        if (k + 1 == which.size())
            width = room - given;
        else
            width = wantedSum > 0 ? int(std::int64_t(room) * columns[i].wanted / wantedSum) : 0;
        width = std::max(width, minimum);
        given += width;
        widths[i] = width;
    }
}
} // namespace

std::vector<int> FitColumns(const std::vector<ColumnToFit>& columns, int room, int minimum, int restFloor) {
    std::vector<int> widths(columns.size(), 0);
    int fixedSum = 0;
    std::vector<std::size_t> others;
    std::size_t rest = columns.size();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].fixed) {
            widths[i] = columns[i].wanted;
            fixedSum += columns[i].wanted;
        } else if (columns[i].takesRest && rest == columns.size()) {
            rest = i;
        } else {
            others.push_back(i);
        }
    }
    const int flexRoom = std::max(0, room - fixedSum);
    if (rest == columns.size()) {
        ShareInProportion(columns, others, flexRoom, minimum, widths);
        return widths;
    }
    int othersWanted = 0;
    for (std::size_t i : others)
        othersWanted += std::max(columns[i].wanted, minimum);
    const int floor = std::max(restFloor, minimum);
    if (flexRoom - othersWanted >= floor) { // room enough: the others as they are, the rest to Caption
        for (std::size_t i : others)
            widths[i] = std::max(columns[i].wanted, minimum);
        widths[rest] = flexRoom - othersWanted;
        return widths;
    }
    const int othersRoom = flexRoom - floor;
    if (!others.empty() && othersRoom >= minimum * int(others.size())) { // the others give way
        ShareInProportion(columns, others, othersRoom, minimum, widths);
        widths[rest] = floor;
        return widths;
    }
    for (std::size_t i : others) // the others are down to their minimum: the rest shrinks too
        widths[i] = minimum;
    widths[rest] = std::max(minimum, flexRoom - minimum * int(others.size()));
    return widths;
}

/*
 * Tries a few positions inside the available area, drawn in by margin on each side, and returns
 * the first that overlaps no valid notice, with the bottom-right corner as the last resort.
 */
#include "reminders/ReminderPlacement.h"

#include <algorithm>

namespace {
bool Covers(const QRect& frame, const QList<QRect>& notices) {
    return std::any_of(notices.begin(), notices.end(),
                       [&frame](const QRect& notice) { return notice.isValid() && frame.intersects(notice); });
}
} // namespace

QRect PlaceReminderWindow(const QRect& available, const QSize& frameSize, const QList<QRect>& notices, int margin) {
    const QRect area = available.adjusted(margin, margin, -margin, -margin);
    const QSize size = frameSize.boundedTo(area.size());
    const auto at = [&size](int x, int y) { return QRect(QPoint(x, y), size); };
    const int left = area.left();
    const int top = area.top();
    // QRect's right() is left() + width() - 1, hence the + 1: an area ending at column 1911 and a
    // width of 400 give x = 1512, and the last column is 1911.
    const int right = area.right() - size.width() + 1;
    const int bottom = area.bottom() - size.height() + 1;

    const QRect bottomRight = at(right, bottom);
    if (!Covers(bottomRight, notices)) return bottomRight;
    // Above the notices it would cover, still at the right edge.
    int above = bottom;
    for (const QRect& notice : notices)
        if (notice.isValid() && bottomRight.intersects(notice))
            above = std::min(above, notice.top() - margin - size.height());
    // Checked again below, because the raised window may now meet a notice that the corner did not
    // touch.
    const QRect risen = at(right, above);
    if (above >= top && !Covers(risen, notices)) return risen;
    for (const QRect& corner : {at(right, top), at(left, bottom), at(left, top)})
        if (!Covers(corner, notices)) return corner;
    return bottomRight;
}

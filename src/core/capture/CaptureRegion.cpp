/*
 * Turns a mouse drag into a cut-out of a screen picture: the two points become a rectangle, which
 * is scaled to picture pixels, clipped and copied.
 */
#include "capture/CaptureRegion.h"

#include <algorithm>
#include <cmath>

// The size is computed from the differences because QRect's two-point constructor counts the end
// pixel as well, which would make a plain click 1 by 1.
QRect NormalisedDragRect(QPoint start, QPoint end) {
    const int left = std::min(start.x(), end.x());
    const int top = std::min(start.y(), end.y());
    return QRect(left, top, std::max(start.x(), end.x()) - left, std::max(start.y(), end.y()) - top);
}

QRect PictureRegion(const QRect& logical, qreal devicePixelRatio, const QSize& pictureSize) {
    if (logical.isEmpty()) return {};
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Both corners are rounded, so neighbouring rectangles meet without a gap or an overlap.
    const int left = int(std::lround(logical.left() * ratio));
    const int top = int(std::lround(logical.top() * ratio));
    // left + width is used since QRect::right() is one less. At ratio 1.5, x 1 with width 1 gives
    // pixels 2 to 3, and its neighbour at x 2 starts at 3.
    const int right = int(std::lround((logical.left() + logical.width()) * ratio));
    const int bottom = int(std::lround((logical.top() + logical.height()) * ratio));
    return QRect(left, top, right - left, bottom - top) & QRect(QPoint(0, 0), pictureSize);
}

QImage CutDragRegion(const QImage& screen, QPoint start, QPoint end) {
    const QRect region = PictureRegion(NormalisedDragRect(start, end), screen.devicePixelRatio(), screen.size());
    if (region.isEmpty()) return {};
    QImage cut = screen.copy(region);
    cut.setDevicePixelRatio(1.0); // the stored picture keeps the screen's real pixels
    return cut;
}

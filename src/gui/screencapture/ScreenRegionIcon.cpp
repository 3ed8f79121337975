/*
 * Paints the icon of a screen with a marked region at 24 and 48 pixels, so that it stays sharp on
 * screens of scale 2.
 */
#include "screencapture/ScreenRegionIcon.h"

#include <QPainter>
#include <QPixmap>

namespace {
// The measures are shares of s, the edge of the square drawn in.
void Draw(QPainter& p, qreal s) {
    // The screen on its stand.
    p.setPen(QPen(QColor(70, 80, 95), s * 0.06));
    p.setBrush(QColor(214, 226, 240));
    p.drawRoundedRect(QRectF(s * 0.06, s * 0.1, s * 0.88, s * 0.62), s * 0.05, s * 0.05);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 80, 95));
    p.drawRect(QRectF(s * 0.44, s * 0.72, s * 0.12, s * 0.1));
    p.drawRoundedRect(QRectF(s * 0.28, s * 0.82, s * 0.44, s * 0.07), s * 0.03, s * 0.03);
    // The region being taken: shaded, with a dashed border and its corners marked.
    const QRectF region(s * 0.26, s * 0.24, s * 0.48, s * 0.34);
    p.setBrush(QColor(40, 120, 220, 90));
    QPen dashed(QColor(20, 90, 200), s * 0.05, Qt::DashLine);
    // Dash lengths count in pen widths: at s = 24 the pen is 1.2 wide, giving dashes of 2.4 and
    // gaps of 1.8.
    dashed.setDashPattern({2, 1.5});
    p.setPen(dashed);
    p.drawRect(region);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 90, 200));
    const qreal mark = s * 0.1;
    for (const QPointF& corner : {region.topLeft(), region.topRight(), region.bottomLeft(), region.bottomRight()})
        p.drawRect(QRectF(corner - QPointF(mark / 2, mark / 2), QSizeF(mark, mark)));
}
} // namespace

QIcon ScreenRegionIcon() {
    QIcon icon;
    for (int scale : {1, 2}) {
        const int size = 24;
        QPixmap pixmap(size * scale, size * scale);
        // With the ratio set, the painter counts in logical units, so both passes draw at 24 and
        // the second fills 48 pixels.
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        Draw(p, qreal(size));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

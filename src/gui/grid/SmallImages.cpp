/*
 * Paints icons from shapes in code. Each Draw function gets a painter and the side length s and
 * places its shapes as fractions of s, so DrawDisk serves both a 16 and a 24 pixel icon. Drawn
 * runs such a function on one transparent pixmap per scale and gathers them in a QIcon.
 * SmallImageIcon picks the function by index and keeps the result, while the button functions draw
 * anew on each call. The cache is a static without a lock and the pictures are pixmaps, so these
 * functions belong on the GUI thread.
 */
#include "grid/SmallImages.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <numbers>

namespace {
// Draws a picture at 1x and 2x, so it stays sharp on high-density screens.
template <typename Draw> QIcon Drawn(int size, Draw draw) {
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        // Set before the painter opens, which takes its scale from it: at size 16 and scale 2 the
        // pixmap has 32 x 32 pixels, yet draw still works in 16 x 16 units.
        pixmap.setDevicePixelRatio(scale);
        // A new QPixmap holds undefined pixels, which would show around the shapes without this
        // fill.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, qreal(size));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void DrawPadlock(QPainter& p, qreal s) {
    const QColor body(196, 140, 20), edge(120, 80, 10);
    QPen shackle(QColor(110, 110, 120), s * 0.13);
    p.setPen(shackle);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the ellipse. It
    // ends at the ellipse's middle height, 0.06 + 0.5 / 2 = 0.31, where the two straight legs
    // begin.
    p.drawArc(QRectF(s * 0.28, s * 0.06, s * 0.44, s * 0.5), 0, 180 * 16);
    p.drawLine(QPointF(s * 0.28, s * 0.31), QPointF(s * 0.28, s * 0.48));
    p.drawLine(QPointF(s * 0.72, s * 0.31), QPointF(s * 0.72, s * 0.48));
    p.setPen(QPen(edge, s * 0.06));
    p.setBrush(body);
    // Painted after the legs: they reach down to 0.48 and the body starts at 0.44, so it hides
    // their ends.
    p.drawRoundedRect(QRectF(s * 0.16, s * 0.44, s * 0.68, s * 0.5), s * 0.08, s * 0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(edge);
    p.drawEllipse(QPointF(s * 0.5, s * 0.64), s * 0.07, s * 0.07);
}

void DrawBell(QPainter& p, qreal s) {
    QPainterPath bell;
    bell.moveTo(s * 0.5, s * 0.1);
    bell.cubicTo(s * 0.22, s * 0.12, s * 0.24, s * 0.45, s * 0.2, s * 0.62);
    bell.lineTo(s * 0.1, s * 0.76);
    bell.lineTo(s * 0.9, s * 0.76);
    bell.lineTo(s * 0.8, s * 0.62);
    bell.cubicTo(s * 0.76, s * 0.45, s * 0.78, s * 0.12, s * 0.5, s * 0.1);
    p.setPen(QPen(QColor(150, 95, 0), s * 0.06));
    p.setBrush(QColor(250, 190, 40));
    p.drawPath(bell);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 95, 0));
    p.drawEllipse(QPointF(s * 0.5, s * 0.85), s * 0.1, s * 0.09);
}

void DrawStar(QPainter& p, qreal s) {
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Even points are the tips, odd ones the notches between them. As y grows downwards, -90
        // degrees puts point 0 at the top; point 1 follows at -54 and point 2 at -18.
        const qreal r = (i % 2 == 0 ? 0.47 : 0.2) * s;
        const qreal a = (-90 + i * 36) * std::numbers::pi / 180.0;
        // The centre lies below the middle because the lower tips reach down only 0.47 * sin(54°)
        // = 0.38: the star spans about 0.06 to 0.91 of the height.
        const QPointF pt(s * 0.5 + r * std::cos(a), s * 0.53 + r * std::sin(a));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(190, 120, 0), s * 0.06));
    p.setBrush(QColor(255, 200, 30));
    p.drawPath(star);
}

void DrawDisk(QPainter& p, qreal s) {
    p.setPen(QPen(QColor(30, 60, 120), s * 0.06));
    p.setBrush(QColor(60, 110, 190));
    p.drawRoundedRect(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76), s * 0.08, s * 0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 240, 250));
    p.drawRect(QRectF(s * 0.26, s * 0.12, s * 0.48, s * 0.3));
    p.setBrush(QColor(30, 60, 120));
    p.drawRect(QRectF(s * 0.56, s * 0.17, s * 0.1, s * 0.2));
    p.setBrush(QColor(235, 240, 250));
    p.drawRect(QRectF(s * 0.24, s * 0.56, s * 0.52, s * 0.32));
}

void DrawColumns(QPainter& p, qreal s) {
    p.setPen(QPen(QColor(70, 80, 95), s * 0.06));
    p.setBrush(QColor(250, 250, 252));
    p.drawRect(QRectF(s * 0.1, s * 0.14, s * 0.8, s * 0.72));
    p.setBrush(QColor(120, 160, 215));
    p.drawRect(QRectF(s * 0.1, s * 0.14, s * 0.8, s * 0.18));
    p.drawLine(QPointF(s * 0.37, s * 0.14), QPointF(s * 0.37, s * 0.86));
    p.drawLine(QPointF(s * 0.63, s * 0.14), QPointF(s * 0.63, s * 0.86));
}

void DrawCards(QPainter& p, qreal s) {
    p.setPen(QPen(QColor(70, 80, 95), s * 0.05));
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            // The step is larger than the card, which leaves gaps of 0.06 across and 0.08 down;
            // the last card ends at 0.92 and 0.88.
            const QRectF card(s * (0.08 + col * 0.45), s * (0.12 + row * 0.42), s * 0.39, s * 0.34);
            p.setBrush(QColor(250, 250, 252));
            p.drawRoundedRect(card, s * 0.04, s * 0.04);
            p.fillRect(QRectF(card.left() + s * 0.05, card.top() + s * 0.08, s * 0.1, s * 0.08), QColor(60, 110, 190));
            p.fillRect(QRectF(card.left() + s * 0.18, card.top() + s * 0.09, s * 0.16, s * 0.05),
                       QColor(120, 120, 130));
            p.fillRect(QRectF(card.left() + s * 0.05, card.top() + s * 0.22, s * 0.29, s * 0.04),
                       QColor(160, 160, 170));
        }
    }
}

void DrawCalendar(QPainter& p, qreal s) {
    p.setPen(QPen(QColor(70, 80, 95), s * 0.05));
    p.setBrush(QColor(250, 250, 252));
    p.drawRoundedRect(QRectF(s * 0.1, s * 0.16, s * 0.8, s * 0.72), s * 0.05, s * 0.05);
    p.setBrush(QColor(200, 60, 50));
    p.drawRect(QRectF(s * 0.1, s * 0.16, s * 0.8, s * 0.18));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 110, 120));
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(s * (0.18 + col * 0.17), s * (0.42 + row * 0.14), s * 0.09, s * 0.08));
    }
}
} // namespace

QIcon SmallImageIcon(int index) {
    static QHash<int, QIcon> cache;
    if (const auto it = cache.constFind(index); it != cache.cend()) return *it;
    QIcon icon;
    switch (index) {
    case SmallImage::Protected:
        icon = Drawn(16, DrawPadlock);
        break;
    case SmallImage::Reminder:
        icon = Drawn(16, DrawBell);
        break;
    case SmallImage::Favorite:
        icon = Drawn(16, DrawStar);
        break;
    case SmallImage::SaveLayout:
        icon = Drawn(16, DrawDisk);
        break;
    case SmallImage::DefaultLayout:
        icon = Drawn(16, DrawColumns);
        break;
    default:
        break;
    }
    // Indexes without a picture are stored too, so their empty icon is also found by the next
    // lookup.
    cache.insert(index, icon);
    return icon;
}

QIcon CardsButtonIcon() {
    return Drawn(24, DrawCards);
}
QIcon SaveLayoutButtonIcon() {
    return Drawn(24, DrawDisk);
}
QIcon CalendarButtonIcon() {
    return Drawn(24, DrawCalendar);
}

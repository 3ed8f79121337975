/*
 * Paints one small icon per code with antialiased shapes. The letter helpers scale to the box they
 * are given, so the same T serves alone and beside the R, while the pictures use fixed coordinates
 * of the 24 x 24 image. A code without a case returns a fully transparent image.
 */
#include "repository/BuiltInIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor Ink(40, 70, 140);
const QColor Outline(90, 90, 90);

void DrawLetterT(QPainter& p, QRectF box) {
    // In a box of 14 x 18 the bar is 3.96 high and the stem 4.2 wide.
    const qreal bar = box.height() * 0.22, stem = box.width() * 0.3;
    p.fillRect(QRectF(box.left(), box.top(), box.width(), bar), Ink);
    p.fillRect(QRectF(box.center().x() - stem / 2, box.top(), stem, box.height()), Ink);
}

void DrawLetterH(QPainter& p, QRectF box) {
    const qreal stem = box.width() * 0.28, bar = box.height() * 0.2;
    p.fillRect(QRectF(box.left(), box.top(), stem, box.height()), Ink);
    p.fillRect(QRectF(box.right() - stem, box.top(), stem, box.height()), Ink);
    p.fillRect(QRectF(box.left(), box.center().y() - bar / 2, box.width(), bar), Ink);
}

void DrawLetterR(QPainter& p, QRectF box) {
    QPainterPath path;
    const qreal mid = box.top() + box.height() * 0.5;
    path.moveTo(box.left(), box.bottom());
    path.lineTo(box.left(), box.top());
    path.lineTo(box.left() + box.width() * 0.55, box.top());
    // The arc starts at the top (90 degrees) and turns clockwise to the bottom at mid height. Its
    // ellipse is centred at 0.1 + 0.45 = 0.55 of the width, just where the top line ended, so no
    // extra joining line appears.
    path.arcTo(QRectF(box.left() + box.width() * 0.1, box.top(), box.width() * 0.9, mid - box.top()), 90, -180);
    path.lineTo(box.left(), mid);
    path.moveTo(box.left() + box.width() * 0.4, mid);
    path.lineTo(box.right(), box.bottom());
    p.setPen(QPen(Ink, 2.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    // With a brush the open path would be closed and filled.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void DrawDocument(QPainter& p) {
    QPainterPath page;
    // Half coordinates centre the 1 wide pen on a pixel, which keeps upright and level edges
    // sharp.
    page.moveTo(5.5, 2.5);
    page.lineTo(14.5, 2.5);
    page.lineTo(19.5, 7.5);
    page.lineTo(19.5, 21.5);
    page.lineTo(5.5, 21.5);
    page.closeSubpath();
    p.setPen(QPen(Outline, 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawPolyline(QPolygonF({QPointF(14.5, 2.5), QPointF(14.5, 7.5), QPointF(19.5, 7.5)}));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    // Four lines, at 10.5, 13, 15.5 and 18.
    for (qreal y = 10.5; y < 20; y += 2.5)
        p.drawLine(QPointF(8, y), QPointF(17, y));
}

void DrawFolder(QPainter& p) {
    QPainterPath back;
    back.moveTo(2.5, 5.5);
    back.lineTo(9.5, 5.5);
    back.lineTo(11.5, 7.5);
    back.lineTo(21.5, 7.5);
    back.lineTo(21.5, 19.5);
    back.lineTo(2.5, 19.5);
    back.closeSubpath();
    p.setPen(QPen(QColor(160, 120, 20), 1));
    p.setBrush(QColor(240, 190, 60));
    p.drawPath(back);
    p.setBrush(QColor(250, 210, 90));
    // Shares the left, right and lower edges of the back, leaving its tab and a strip above in
    // view.
    p.drawRect(QRectF(2.5, 9.5, 19, 10));
}

void DrawPicture(QPainter& p) {
    p.setPen(QPen(Outline, 1));
    p.setBrush(QColor(200, 225, 250));
    p.drawRect(QRectF(2.5, 4.5, 19, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 200, 40));
    p.drawEllipse(QPointF(16.5, 9), 2.2, 2.2);
    QPainterPath hills;
    hills.moveTo(3, 19);
    hills.lineTo(9, 11);
    hills.lineTo(13, 16);
    hills.lineTo(15.5, 13.5);
    hills.lineTo(21, 19);
    hills.closeSubpath();
    p.setBrush(QColor(60, 150, 70));
    p.drawPath(hills);
}

void DrawGlobe(QPainter& p) {
    const QPointF c(12, 12);
    p.setPen(QPen(QColor(30, 90, 160), 1.2));
    p.setBrush(QColor(120, 180, 240));
    p.drawEllipse(c, 9.5, 9.5);
    p.setBrush(Qt::NoBrush);
    // Drawn without a brush, or this narrow ellipse would be filled over the globe.
    p.drawEllipse(c, 4.2, 9.5);
    p.drawLine(QPointF(12, 2.5), QPointF(12, 21.5));
    p.drawLine(QPointF(2.5, 12), QPointF(21.5, 12));
    // 4.5 above the centre the circle reaches from about 3.6 to 20.4, so a line from 4 to 20 stays
    // inside it.
    p.drawLine(QPointF(4, 7.5), QPointF(20, 7.5));
    p.drawLine(QPointF(4, 16.5), QPointF(20, 16.5));
}

} // namespace

QImage DrawBuiltInIcon(int code) {
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (code) {
    case 0:
        DrawLetterT(p, QRectF(5, 3, 14, 18));
        break;
    case 1:
        DrawDocument(p);
        break;
    case 2:
        DrawFolder(p);
        break;
    case 3:
        DrawPicture(p);
        break;
    case 4:
        DrawGlobe(p);
        break;
    case 5:
        DrawLetterH(p, QRectF(5, 3, 14, 18));
        break;
    case 6:
        DrawLetterR(p, QRectF(2, 5, 9, 14));
        DrawLetterT(p, QRectF(13, 5, 10, 14));
        break;
    default:
        break;
    }
    // The painter has to let go of the image before it is handed out.
    p.end();
    return image;
}

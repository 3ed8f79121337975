/*
 * Keeps one picture and paints it through FitRect, which works out the placement afresh at each
 * paint, so a resize needs no handling here.
 */
#include "preview/PreviewImage.h"

#include <QPainter>

PreviewImage::PreviewImage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("imgClipboardItem"));
    setEnabled(false); // no user interaction
}

void PreviewImage::setImage(const QImage& image) {
    m_image = image;
    update();
}

QRect PreviewImage::FitRect(const QSize& picture, const QSize& area) {
    if (picture.isEmpty() || area.isEmpty()) return {};
    QSize size = picture;
    // One side too long is enough to scale: 400x300 in 200x200 becomes 200x150, drawn at (0, 25),
    // while 100x50 keeps its size at (50, 75).
    if (size.width() > area.width() || size.height() > area.height()) size = picture.scaled(area, Qt::KeepAspectRatio);
    return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

void PreviewImage::paintEvent(QPaintEvent*) {
    if (m_image.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(FitRect(m_image.size(), size()), m_image);
}

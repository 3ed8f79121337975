/*
 * Paints one icon and one line of text inside a sunken frame. Setting or clearing the entry only
 * stores the shortened text and the pixmap and asks for a repaint; paintEvent then lays both out
 * from the current size, so a resize needs no stored layout to be renewed.
 */
#include "capture/LastCopiedBox.h"

#include "capture/TextLines.h"

#include <QPainter>

namespace {
// A caption is shown by its first characters: laid out whole (up to 255), it would be measured in full only
// to be elided.
constexpr qsizetype ShownLength = 80;
constexpr int Spacing = 4;
} // namespace

LastCopiedBox::LastCopiedBox(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void LastCopiedBox::setEntry(const QString& caption, const QPixmap& icon) {
    m_caption = CutToLength(caption, ShownLength);
    m_icon = icon;
    // The tooltip is set only when the cut dropped something: 80 characters give none, 81 do.
    setToolTip(caption.size() > ShownLength ? caption : QString());
    update();
}

void LastCopiedBox::clear() {
    m_caption.clear();
    m_icon = QPixmap();
    setToolTip(QString());
    update();
}

void LastCopiedBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (isEmpty()) return;
    QPainter painter(this);
    QRect area = contentsRect().adjusted(Spacing, 0, -Spacing, 0);
    if (!m_icon.isNull()) {
        const QRect iconRect(area.left(), area.top() + (area.height() - IconSize) / 2, IconSize, IconSize);
        painter.drawPixmap(iconRect, m_icon);
        // right() is the last pixel inside the icon: with left at 5 it is 28, so the text begins
        // at 28 + 1 + 4 = 33.
        area.setLeft(iconRect.right() + 1 + Spacing);
    }
    const QString shown = fontMetrics().elidedText(m_caption, Qt::ElideRight, area.width());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

/*
 * Turns clicks on two icon actions and releases of Enter and Escape into two signals,
 * applyRequested and clearRequested. Both ways in end in the same signals, so a listener need not
 * know which one was used. The text stays as typed: neither path changes it here, and the listener
 * decides what to do with it.
 */
#include "grid/FilterBox.h"

#include "i18n/Translator.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// Draws the icon at 16 and at 32 pixels. With the device pixel ratio set, both passes use the same
// 16-unit coordinates: a line from 4 to 12 covers pixels 8 to 24 in the larger pixmap.
QIcon Drawn(bool magnifier) {
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(16 * scale, 16 * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(80, 85, 95), 1.8, Qt::SolidLine, Qt::RoundCap));
        if (magnifier) {
            p.drawEllipse(QRectF(2.5, 2.5, 8, 8));
            p.drawLine(QPointF(9.5, 9.5), QPointF(13.5, 13.5));
        } else {
            p.drawLine(QPointF(4, 4), QPointF(12, 12));
            p.drawLine(QPointF(12, 4), QPointF(4, 12));
        }
        // Painting has to end before the icon takes the pixmap, which must not be copied while a
        // painter is active on it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
} // namespace

FilterBox::FilterBox(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("beFilter"));
    setFixedWidth(218);
    setPlaceholderText(UiText("Filter"));
    // Trailing buttons stand from the right edge inwards: clear at the edge, apply before it.
    m_clear = addAction(Drawn(false), QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("beFilterClear"));
    m_clear->setToolTip(UiText("Clear filter"));
    m_apply = addAction(Drawn(true), QLineEdit::TrailingPosition);
    m_apply->setObjectName(QStringLiteral("beFilterApply"));
    m_apply->setToolTip(UiText("Apply filter"));
    connect(m_apply, &QAction::triggered, this, &FilterBox::applyRequested);
    connect(m_clear, &QAction::triggered, this, &FilterBox::clearRequested);
}

void FilterBox::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape act on release; their presses go no further (no default button, no closing).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void FilterBox::keyReleaseEvent(QKeyEvent* event) {
    // A held key also sends repeated releases; skipping them gives one signal when the key is let
    // go.
    if (!event->isAutoRepeat()) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            emit applyRequested();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            emit clearRequested();
            event->accept();
            return;
        }
    }
    QLineEdit::keyReleaseEvent(event);
}

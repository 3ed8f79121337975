/*
 * Shows a small translucent notice, a bold caption above its text, that appears without taking the
 * focus and stays until it is closed, by a left click for one.
 */
#include "capture/AlertWindow.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

AlertWindow::AlertWindow(const QString& caption, const QString& text, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_caption(caption), m_text(text) {
    setObjectName(QStringLiteral("alertWindow"));
    // Together with the WindowDoesNotAcceptFocus flag, this leaves the keyboard with the window in
    // use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowOpacity(200.0 / 255.0);
    auto* layout = new QVBoxLayout(this);
    auto* captionLabel = new QLabel(caption, this);
    captionLabel->setObjectName(QStringLiteral("lblAlertCaption"));
    QFont captionFont = captionLabel->font();
    captionFont.setBold(true);
    captionFont.setPixelSize(13);
    captionLabel->setFont(captionFont);
    auto* textLabel = new QLabel(text, this);
    textLabel->setObjectName(QStringLiteral("lblAlertText"));
    QFont textFont = textLabel->font();
    textFont.setPixelSize(11);
    textLabel->setFont(textFont);
    layout->addWidget(captionLabel);
    layout->addWidget(textLabel);
    // Comes last because the size is taken from the layout, which must hold both labels in their
    // final fonts.
    adjustSize();
}

void AlertWindow::mousePressEvent(QMouseEvent* event) {
    // A left click closes the notice; a right click does not.
    if (event->button() == Qt::LeftButton) close();
}

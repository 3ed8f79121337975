/*
 * Shows a frozen picture full-screen and turns one left-button drag over it into a rectangle. The
 * press sets both corners, moves and the release shift the end corner through moveEnd, and the
 * release accepts the dialog, while Esc rejects it. Execute runs this from start to end and reads
 * the corners, which outlast the drag, once the dialog has closed.
 */
#include "screencapture/fCaptureForm.h"

#include "capture/CaptureRegion.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

TfrmCaptureForm::TfrmCaptureForm(const QPixmap& picture, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), bm(picture) {
    setObjectName(QStringLiteral("TfrmCaptureForm"));
    setWindowTitle(QStringLiteral("Screen capture"));
    // The picture covers every pixel: no background to erase, no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::CrossCursor);
    setMouseTracking(false);
}

bool TfrmCaptureForm::Execute(QRect& aDragRect, const QPixmap& abm, QScreen* screen) {
    TfrmCaptureForm form(abm);
    if (screen) {
        form.setScreen(screen);
        form.setGeometry(screen->geometry());
    } else {
        // The size is in logical units: a picture of 3840 by 2160 pixels at ratio 2 gives 1920 by
        // 1080.
        form.resize(abm.deviceIndependentSize().toSize());
    }
    form.setWindowState(Qt::WindowFullScreen);
    if (form.exec() != QDialog::Accepted) return false;
    aDragRect = form.dragRect();
    return true;
}

QRect TfrmCaptureForm::dragRect() const {
    return NormalisedDragRect(FStartPoint, FEndPoint);
}

void TfrmCaptureForm::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawPixmap(0, 0, bm);
    if (!FDragging) return;
    // A line of alternating white and black dashes shows on any picture; the picture under it is
    // painted again from bm on every move, so it stays intact.
    const QRect rect = dragRect();
    const QRect outline(rect.topLeft(), QSize(std::max(rect.width(), 1), std::max(rect.height(), 1)));
    // A one-pixel pen makes drawRect cover one pixel more each way, so a 10 by 5 outline is drawn
    // as 9 by 4 and stays inside the area that moveEnd repaints.
    const QRect drawn = outline.adjusted(0, 0, -1, -1);
    painter.setPen(QPen(Qt::white, 1, Qt::SolidLine));
    painter.drawRect(drawn);
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(drawn);
}

void TfrmCaptureForm::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || FDragging) return;
    FStartPoint = FEndPoint = event->position().toPoint();
    FDragging = true;
    update(dragRect().adjusted(-1, -1, 1, 1));
}

void TfrmCaptureForm::mouseMoveEvent(QMouseEvent* event) {
    if (FDragging) moveEnd(event->position().toPoint());
}

void TfrmCaptureForm::mouseReleaseEvent(QMouseEvent* event) {
    if (!FDragging) return;
    moveEnd(event->position().toPoint());
    FDragging = false;
    if (result() == 0) accept();
}

void TfrmCaptureForm::moveEnd(QPoint position) {
    // Taken before FEndPoint changes, or the old outline would be left on the screen.
    const QRect before = dragRect();
    FEndPoint = position;
    // Only the old and the new outline are painted again.
    update(before.adjusted(-1, -1, 1, 1));
    update(dragRect().adjusted(-1, -1, 1, 1));
}

void TfrmCaptureForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Ends the drag first, so a button release that still arrives returns at once and cannot
        // accept the cancelled dialog.
        FDragging = false;
        reject();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QRect>

class QScreen;

// The frozen screen picture, full-screen and on top, on which the user drags the rectangle to capture.
// Esc cancels, before or during the drag; releasing the button ends the drag.
class TfrmCaptureForm : public QDialog {
    Q_OBJECT
public:
    // Shows the picture over the whole screen and waits for the user. True when a drag was finished, with
    // aDragRect set to the normalised rectangle in window coordinates (empty after a click without
    // movement); false when cancelled, aDragRect then unchanged.
    static bool Execute(QRect& aDragRect, const QPixmap& abm, QScreen* screen);

    explicit TfrmCaptureForm(const QPixmap& picture, QWidget* parent = nullptr);

    // The rectangle dragged so far (or at the end), normalised.
    QRect dragRect() const;
    bool isDragging() const { return FDragging; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void moveEnd(QPoint position);

    QPixmap bm; // the frozen screen picture
    QPoint FStartPoint;
    QPoint FEndPoint;
    bool FDragging = false;
};

#include "screencapture/ScreenCapture.h"

#include "capture/CaptureRegion.h"
#include "i18n/Translator.h"
#include "items/ItemCommands.h"
#include "repository/ImageItems.h"
#include "repository/Repository.h"
#include "screencapture/ScreenRegionIcon.h"
#include "screencapture/fCaptureForm.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QToolButton>

ScreenCapture::ScreenCapture(ImageItems& images, Repository& repository, ItemCommands& commands, QWidget* window)
    : QObject(window), m_images(images), m_repository(repository), m_commands(commands), m_window(window) {
    btnAddImage = new QToolButton(window);
    btnAddImage->setObjectName(QStringLiteral("btnAddImage"));
    btnAddImage->setToolTip(QStringLiteral("Add Image Item (Screen capture)"));
    btnAddImage->setIcon(ScreenRegionIcon());
    btnAddImage->setIconSize(QSize(24, 24));
    btnAddImage->setFixedSize(31, 35);
    btnAddImage->setAutoRaise(true);
    connect(btnAddImage, &QToolButton::clicked, this, &ScreenCapture::btnAddImageClick);
}

QPixmap ScreenCapture::GrabPrimaryScreen() const {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    // The root window holds every monitor; the primary screen's part of it is kept, in real pixels.
    const QRect geometry = screen->geometry();
    QPixmap root = screen->grabWindow(0);
    const qreal ratio = root.devicePixelRatio();
    const QRect part = PictureRegion(geometry, ratio, root.size());
    if (part.isEmpty() || part.size() == root.size()) return root;
    QPixmap picture = root.copy(part);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

void ScreenCapture::ConfirmStart() {
    if (m_confirmStart) return m_confirmStart();
    QMessageBox box(QMessageBox::Information, QStringLiteral("Brimora"),
                    QStringLiteral("Click \"OK\" to start. 1) Drag the mouse to define the borders or 2) Press the "
                                   "\"ESC\" key to cancel."),
                    QMessageBox::Ok, m_window);
    box.setObjectName(QStringLiteral("msgCaptureStart"));
    box.exec();
}

void ScreenCapture::btnAddImageClick() {
    // The picture is taken before anything else is shown, so the message is not in it.
    const QPixmap screen = m_grabScreen ? m_grabScreen() : GrabPrimaryScreen();
    if (screen.isNull()) {
        QMessageBox::warning(m_window, QStringLiteral("Brimora"), Tr("The screen could not be photographed."));
        return;
    }
    ConfirmStart();
    QRect dragRect;
    const bool finished = m_execute ? m_execute(dragRect, screen)
                                    : TfrmCaptureForm::Execute(dragRect, screen, QGuiApplication::primaryScreen());
    if (!finished || dragRect.isEmpty()) return; // cancelled, or a click without movement
    const QImage region = CutDragRegion(screen.toImage(), dragRect.topLeft(),
                                        dragRect.topLeft() + QPoint(dragRect.width(), dragRect.height()));
    if (region.isNull()) return;
    QString error;
    if (!m_images.AddImageItem(region, &error)) { // a full disk, a folder that cannot be written: told, nothing lost
        QMessageBox::warning(m_window, QStringLiteral("Brimora"), error);
        return;
    }
    // The new item (or the one of the same picture) is current; it goes to the clipboard at once.
    m_commands.CopyToClipboard(m_repository.currentId(), CopySender::AddImage);
    emit showFocusedItemRequested();
}

#pragma once

#include <QObject>
#include <QPixmap>
#include <QRect>
#include <functional>

class ImageItems;
class ItemCommands;
class QToolButton;
class QWidget;
class Repository;

// The screen capture command (btnAddImage): the primary screen is photographed, the user drags a rectangle
// over the frozen picture, and that part is stored as an image item and put on the clipboard.
class ScreenCapture : public QObject {
    Q_OBJECT
public:
    // window is the owner of the start message; its tool bar gets addImageButton().
    ScreenCapture(ImageItems& images, Repository& repository, ItemCommands& commands, QWidget* window);

    QToolButton* addImageButton() const { return btnAddImage; }

    void btnAddImageClick();

    // Stand-ins for the screen, the message and the capture window (tests); each is used when set.
    std::function<QPixmap()> m_grabScreen;
    std::function<void()> m_confirmStart;
    std::function<bool(QRect& dragRect, const QPixmap& picture)> m_execute;

signals:
    // The preview must show the focused item (ShowFocusedItem).
    void showFocusedItemRequested();

private:
    QPixmap GrabPrimaryScreen() const;
    void ConfirmStart();

    ImageItems& m_images;
    Repository& m_repository;
    ItemCommands& m_commands;
    QWidget* m_window;
    QToolButton* btnAddImage = nullptr;
};

#pragma once

#include "platform/Platform.h"

#include <memory>

class X11ClipboardOwnerEvents;

// The desktop under X11: window titles and owners from the window manager's properties and the
// X-Resource extension, the autostart entry of the desktop session, window stacking from the server.
// Without an X display (QT_QPA_PLATFORM=offscreen, no QGuiApplication) every query answers "unknown".
class X11Platform : public Platform {
public:
    X11Platform();
    ~X11Platform() override;

    QString ForegroundWindowTitle() override;
    QString ClipboardOwnerAppName() override;
    quint64 ClipboardOwnerWindow() override;
    bool ClipboardOwnerLeft() override;
    QString ForegroundExeName() override;
    bool ForegroundIsOwnWindow() override;

    bool AutostartEnabled(const QString& executable) override;
    bool SetAutostart(const QString& executable, bool enabled, QString* errorText) override;

    bool IsWindowCovered(quintptr windowId) override;

private:
    std::unique_ptr<X11ClipboardOwnerEvents> m_ownerEvents; // null without an X display
};

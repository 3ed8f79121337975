#pragma once

#include "platform/Platform.h"

// The desktop under X11: window titles and owners from the window manager's properties and the
// X-Resource extension, the autostart entry of the desktop session, window stacking from the server.
// Without an X display (QT_QPA_PLATFORM=offscreen, no QGuiApplication) every query answers "unknown".
class X11Platform : public Platform {
public:
    QString ForegroundWindowTitle() override;
    QString ClipboardOwnerAppName() override;
    quint64 ClipboardOwnerWindow() override;
    QString ForegroundExeName() override;
    bool ForegroundIsOwnWindow() override;

    bool AutostartEnabled(const QString& executable) override;
    bool SetAutostart(const QString& executable, bool enabled, QString* errorText) override;

    bool IsWindowCovered(quintptr windowId) override;
};

#pragma once

#include <QString>
#include <memory>

// What the program asks of the desktop, behind one interface a backend fills (X11 here, a recording
// fake in tests, Windows later).
class Platform {
public:
    virtual ~Platform() = default;

    // Title of the window in front, trimmed; empty when there is none.
    virtual QString ForegroundWindowTitle() = 0;
    // Executable file name of the program that owns the clipboard; "brimora" when unknown.
    virtual QString ClipboardOwnerAppName() = 0;
    // The window that owns the clipboard now; 0 when there is none or it cannot be known. Reading a
    // change is consistent only when the owner is the same before and after the read.
    virtual quint64 ClipboardOwnerWindow() = 0;
    // Whether the clipboard's last change of owner was its owner going away (its window or program ended),
    // not a program that set new content or cleared the clipboard on purpose. True when it cannot be told.
    virtual bool ClipboardOwnerLeft() { return true; }
    // Executable file name of the program whose window is in front; empty when unknown.
    virtual QString ForegroundExeName() = 0;
    // Whether the window in front is one of this program's own (the main window, the sidebar, a dialog).
    virtual bool ForegroundIsOwnWindow() = 0;

    // The autostart entry that starts the program with the desktop session.
    virtual bool AutostartEnabled(const QString& executable) = 0;
    virtual bool SetAutostart(const QString& executable, bool enabled, QString* errorText) = 0;

    // Whether the top-level window is wholly hidden by the windows above it.
    virtual bool IsWindowCovered(quintptr windowId) = 0;
};

// The backend linked into this build.
std::unique_ptr<Platform> CreatePlatform();

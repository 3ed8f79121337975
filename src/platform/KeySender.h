#pragma once

#include <QtGlobal>
#include <memory>

// Keyboard focus and synthesised key strokes, for pasting into the window the user was typing in.
// Window ids are the desktop's own (X window ids here); 0 is no window.
class KeySender {
public:
    virtual ~KeySender() = default;

    // The window that has the keyboard focus now.
    virtual quint64 FocusedWindow() = 0;
    // Gives the keyboard focus back to a window remembered earlier; false when it is gone.
    virtual bool SetFocusedWindow(quint64 window) = 0;
    // Whether the window (or the top-level window holding it) is a terminal emulator.
    virtual bool IsTerminalWindow(quint64 window) = 0;
    // Whether the user still holds Shift, Ctrl, Alt or the logo key.
    virtual bool ModifiersHeld() = 0;
    // Releases the modifier keys still down, so they do not join the synthesised keys.
    virtual void ReleaseModifiers() = 0;
    // Ctrl+V, or Ctrl+Shift+V, to whatever window has the focus; false when keys cannot be synthesised.
    virtual bool SendPaste(bool withShift) = 0;
};

// The backend linked into this build.
std::unique_ptr<KeySender> CreateKeySender();

#pragma once

#include "platform/KeySender.h"

#include <xcb/xcb.h>

// Focus through the core protocol (GetInputFocus/SetInputFocus), key strokes through XTest, the state of
// the modifier keys from the pointer query. Without an X display every call does nothing.
class X11KeySender : public KeySender {
public:
    X11KeySender();

    quint64 FocusedWindow() override;
    bool SetFocusedWindow(quint64 window) override;
    bool IsTerminalWindow(quint64 window) override;
    bool ModifiersHeld() override;
    void ReleaseModifiers() override;
    bool SendPaste(bool withShift) override;

private:
    void fakeKey(quint8 type, xcb_keycode_t code);

    xcb_connection_t* m_connection = nullptr;
};

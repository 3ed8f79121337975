#pragma once

#include <QList>
#include <QtGlobal>
#include <xcb/xcb.h>

// The keyboard of an xcb connection: key codes of key symbols and which modifier bits the lock keys use.
class XcbKeyboard {
public:
    explicit XcbKeyboard(xcb_connection_t* connection);

    // The first key code that produces the key symbol; 0 when no key does.
    xcb_keycode_t keyCode(quint32 keySymbol) const;
    // The modifier bit of NumLock (often Mod2); 0 when no key carries it.
    quint16 numLockMask() const;
    // Key codes mapped to the modifier with the given index (0 Shift, 1 Lock, 2 Control, 3 Mod1 ...).
    QList<xcb_keycode_t> modifierKeys(int modifierIndex) const;

private:
    xcb_connection_t* m_connection;
};

// The connection of Qt's X11 platform; null without one (offscreen, no QGuiApplication).
xcb_connection_t* QtXcbConnection();
// The root window of the first screen.
xcb_window_t RootWindow(xcb_connection_t* connection);

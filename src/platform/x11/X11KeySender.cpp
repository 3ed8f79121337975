/*
 * Reads and moves the input focus, and types a paste stroke into whichever window has it, all over
 * Qt's own xcb connection. FocusedWindow() yields an id that SetFocusedWindow() and
 * IsTerminalWindow() take, with 0 standing for no window. SendPaste() does not look at keys the
 * user is holding: a held Alt would combine with its strokes unless ReleaseModifiers() has lifted
 * it first. Faked keys are only queued by fakeKey(), so its callers flush the connection.
 */
#include "platform/x11/X11KeySender.h"

#include "browse/TerminalWindow.h"
#include "platform/x11/XcbKeyboard.h"
#include "platform/x11/XcbReply.h"

#include <QStringList>
#include <cstdlib>
#include <memory>
#include <xcb/xtest.h>

namespace {
constexpr quint32 ControlSymbol = 0xffe3; // XK_Control_L
constexpr quint32 ShiftSymbol = 0xffe1;   // XK_Shift_L
constexpr quint32 VSymbol = 0x76;         // XK_v
constexpr quint16 HeldModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
// Modifier indexes of the bits above: Shift, Control, Mod1, Mod4.
constexpr int HeldModifierIndexes[] = {0, 2, 3, 6};

// WM_CLASS of a window: instance and class name; empty when it has none.
QStringList WindowClass(xcb_connection_t* connection, xcb_window_t window) {
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    if (!reply || reply->format != 8) return {};
    const QByteArray bytes(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    QStringList names;
    // Both strings end in a zero byte, so "xterm\0XTerm\0" splits into "xterm", "XTerm" and an
    // empty last part; callers read only the first two.
    for (const QByteArray& part : bytes.split('\0'))
        names << QString::fromLocal8Bit(part);
    return names;
}

xcb_window_t ParentWindow(xcb_connection_t* connection, xcb_window_t window) {
    XcbReply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    // Stopping below the root ends the climb in IsTerminalWindow() at the top-level window.
    if (!reply || reply->parent == reply->root) return XCB_WINDOW_NONE;
    return reply->parent;
}
} // namespace

X11KeySender::X11KeySender() : m_connection(QtXcbConnection()) {}

quint64 X11KeySender::FocusedWindow() {
    if (!m_connection) return 0;
    XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    // Neither value names a real window; both become 0, which SetFocusedWindow() refuses.
    if (!reply || reply->focus == XCB_INPUT_FOCUS_POINTER_ROOT || reply->focus == XCB_WINDOW_NONE) return 0;
    return reply->focus;
}

bool X11KeySender::SetFocusedWindow(quint64 window) {
    if (!m_connection || window == 0) return false;
    // The checked request waits for the server's verdict, so a refusal shows up in the return
    // value. Should the window stop being viewable later, the focus reverts to its parent.
    const xcb_void_cookie_t cookie =
        xcb_set_input_focus_checked(m_connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window), XCB_CURRENT_TIME);
    if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
        std::free(error); // the window is gone or not viewable
        return false;
    }
    return true;
}

bool X11KeySender::IsTerminalWindow(quint64 window) {
    if (!m_connection) return false;
    // The focus may rest on a child of the top-level window, which alone carries WM_CLASS.
    for (auto current = xcb_window_t(window); current != XCB_WINDOW_NONE;
         current = ParentWindow(m_connection, current)) {
        const QStringList names = WindowClass(m_connection, current);
        // The nearest window that has a class decides, whether or not it is a terminal. value()
        // gives an empty string when the class part is missing.
        if (!names.isEmpty()) return IsTerminalWindowClass(names.value(0), names.value(1));
    }
    return false;
}

bool X11KeySender::ModifiersHeld() {
    if (!m_connection) return false;
    const xcb_window_t root = RootWindow(m_connection);
    XcbReply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, root), nullptr));
    // The mask also holds lock keys and mouse buttons; leaving them out keeps an active NumLock
    // from counting as a held key.
    return reply && (reply->mask & HeldModifiers) != 0;
}

void X11KeySender::ReleaseModifiers() {
    if (!m_connection) return;
    XcbReply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(m_connection, xcb_query_keymap(m_connection), nullptr));
    if (!keymap) return;
    const XcbKeyboard keyboard(m_connection);
    for (const int index : HeldModifierIndexes) {
        for (const xcb_keycode_t code : keyboard.modifierKeys(index)) {
            // The keymap has one bit per keycode: code 37 is bit 5 of byte 4. Only keys that are
            // down get a release, on either side of the keyboard.
            if (keymap->keys[code / 8] & (1u << (code % 8))) fakeKey(XCB_KEY_RELEASE, code);
        }
    }
    xcb_flush(m_connection);
}

void X11KeySender::fakeKey(quint8 type, xcb_keycode_t code) {
    // The time is a delay here, and XCB_CURRENT_TIME (0) means none.
    xcb_test_fake_input(m_connection, type, code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
}

bool X11KeySender::SendPaste(bool withShift) {
    if (!m_connection) return false;
    const XcbKeyboard keyboard(m_connection);
    const xcb_keycode_t control = keyboard.keyCode(ControlSymbol);
    const xcb_keycode_t shift = keyboard.keyCode(ShiftSymbol);
    const xcb_keycode_t v = keyboard.keyCode(VSymbol);
    // Checked before the first press, so that a missing key never leaves Control held down halfway
    // through the stroke.
    if (control == 0 || v == 0 || (withShift && shift == 0)) return false;
    fakeKey(XCB_KEY_PRESS, control);
    if (withShift) fakeKey(XCB_KEY_PRESS, shift);
    fakeKey(XCB_KEY_PRESS, v);
    fakeKey(XCB_KEY_RELEASE, v);
    if (withShift) fakeKey(XCB_KEY_RELEASE, shift);
    fakeKey(XCB_KEY_RELEASE, control);
    xcb_flush(m_connection);
    // True means the strokes were sent, not that the focused window acted on them.
    return true;
}

std::unique_ptr<KeySender> CreateKeySender() {
    return std::make_unique<X11KeySender>();
}

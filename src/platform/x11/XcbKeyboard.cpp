/*
 * Looks up key codes and modifier keys with requests to the X server, and combines both lookups to
 * find the NumLock bit. Nothing is cached, so each call costs round trips but follows a changed
 * keyboard mapping. The connection is only borrowed, here from Qt or a caller.
 */
#include "platform/x11/XcbKeyboard.h"

#include "platform/x11/XcbReply.h"

#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <xcb/xcb_keysyms.h>

namespace {
constexpr quint32 NumLockSymbol = 0xff7f; // XK_Num_Lock

} // namespace

XcbKeyboard::XcbKeyboard(xcb_connection_t* connection) : m_connection(connection) {}

xcb_keycode_t XcbKeyboard::keyCode(quint32 keySymbol) const {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
    if (!symbols) return 0;
    xcb_keycode_t code = 0;
    if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keySymbol)) {
        // The list ends with XCB_NO_SYMBOL, so finding it in first place means no key has the
        // symbol.
        code = codes[0] == XCB_NO_SYMBOL ? 0 : codes[0];
        std::free(codes);
    }
    xcb_key_symbols_free(symbols);
    return code;
}

QList<xcb_keycode_t> XcbKeyboard::modifierKeys(int modifierIndex) const {
    QList<xcb_keycode_t> keys;
    XcbReply<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!reply || modifierIndex < 0 || modifierIndex > 7) return keys;
    const int perModifier = reply->keycodes_per_modifier;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
    for (int i = 0; i < perModifier; ++i) {
        // The reply is one flat table with a row per modifier: at 4 codes per modifier, index 4
        // starts at entry 16. Unused slots hold 0 and are skipped.
        if (const xcb_keycode_t code = codes[modifierIndex * perModifier + i]) keys << code;
    }
    return keys;
}

quint16 XcbKeyboard::numLockMask() const {
    const xcb_keycode_t numLock = keyCode(NumLockSymbol);
    if (numLock == 0) return 0;
    for (int index = 0; index < 8; ++index) {
        // NumLock in row 4 gives 1 << 4 = 16, the Mod2 bit.
        if (modifierKeys(index).contains(numLock)) return quint16(1u << index);
    }
    return 0;
}

xcb_connection_t* QtXcbConnection() {
    if (!qGuiApp) return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t RootWindow(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

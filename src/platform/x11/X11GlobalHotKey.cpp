/*
 * Registers one system-wide key combination with the X server and emits activated() when it is
 * pressed. grab() turns the combination into a keycode and a modifier mask, then grabs it on the
 * root window once per lock-key variant. The accepted variants, the keycode and the modifiers are
 * kept as members, because ungrab() needs the same values to release them and nativeEventFilter()
 * compares incoming key events against them. A keycode of 0 means nothing is grabbed, and the
 * filter then lets each event pass.
 */
#include "platform/x11/X11GlobalHotKey.h"

#include "platform/x11/XcbKeyboard.h"

#include <QCoreApplication>
#include <cstdlib>

namespace {
constexpr quint8 BadAccess = 10;
// The modifier bits that tell combinations apart; the lock keys' bits are left out.
constexpr quint16 SignificantModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// Returns 0 for a key outside these three ranges, which grab() reports as NoKey. For example KeyF1
// + 4 gives 0xffc2 (F5), and 'V' gives 0x76, the symbol of 'v'.
quint32 KeySymbol(int key) {
    if (key >= HotKeyCombination::KeyF1 && key <= HotKeyCombination::KeyF12)
        return 0xffbe + quint32(key - HotKeyCombination::KeyF1);   // XK_F1 ...
    if (key >= 'A' && key <= 'Z') return quint32(key - 'A' + 'a'); // XK_a ... (the unshifted symbol)
    if (key >= '0' && key <= '9') return quint32(key);             // XK_0 ...
    return 0;
}

quint16 ModifierMask(int modifiers) {
    quint16 mask = 0;
    if (modifiers & HotKeyCombination::ModControl) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & HotKeyCombination::ModAlt) mask |= XCB_MOD_MASK_1;
    if (modifiers & HotKeyCombination::ModShift) mask |= XCB_MOD_MASK_SHIFT;
    return mask;
}
} // namespace

X11GlobalHotKey::X11GlobalHotKey() {
    m_connection = QtXcbConnection();
    if (m_connection) {
        m_root = RootWindow(m_connection);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

// The application object may already be gone at this point, so it is checked before the filter is
// removed.
X11GlobalHotKey::~X11GlobalHotKey() {
    ungrab();
    if (m_connection && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

// With NumLock on Mod2 (16) the variants are 0, 2, 16 and 18; with no NumLock modifier just 0 and
// 2, since adding a zero mask would only repeat those.
QList<quint16> X11GlobalHotKey::lockVariants() const {
    const quint16 numLock = XcbKeyboard(m_connection).numLockMask();
    QList<quint16> variants{0, XCB_MOD_MASK_LOCK};
    if (numLock != 0) variants << numLock << quint16(numLock | XCB_MOD_MASK_LOCK);
    return variants;
}

GlobalHotKey::Result X11GlobalHotKey::grab(const HotKeyCombination& combination) {
    ungrab();
    if (!m_connection || m_root == XCB_WINDOW_NONE) return Result::NoDisplay;
    const quint32 symbol = combination.none ? 0 : KeySymbol(combination.key);
    const xcb_keycode_t code = symbol ? XcbKeyboard(m_connection).keyCode(symbol) : 0;
    if (code == 0) return Result::NoKey;

    const quint16 modifiers = ModifierMask(combination.modifiers);
    bool heldByOther = false;
    for (const quint16 variant : lockVariants()) {
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_connection, 0, m_root, quint16(modifiers | variant),
                                                              code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // Waits for the server's answer to this one grab. The error belongs to the caller and has
        // to be freed.
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
            heldByOther = heldByOther || error->error_code == BadAccess;
            std::free(error);
        } else {
            m_grabbedVariants << variant;
        }
    }
    // Must be set before the ungrab() below, which releases nothing while the keycode is 0.
    m_keyCode = code;
    m_modifiers = modifiers;
    if (heldByOther) {
        ungrab(); // a combination that works only with some lock states would puzzle the user
        return Result::HeldByOther;
    }
    return m_grabbedVariants.isEmpty() ? Result::NoKey : Result::Grabbed;
}

void X11GlobalHotKey::ungrab() {
    if (m_connection && m_keyCode != 0) {
        for (const quint16 variant : std::as_const(m_grabbedVariants))
            xcb_ungrab_key(m_connection, m_keyCode, m_root, quint16(m_modifiers | variant));
        xcb_flush(m_connection);
    }
    m_grabbedVariants.clear();
    m_keyCode = 0;
    m_modifiers = 0;
}

bool X11GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (m_keyCode == 0 || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off before the type is
    // compared.
    const quint8 type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    // Grabbed without owner events: the press is reported on the root window even when one of the
    // program's own windows has the focus.
    if (key->detail != m_keyCode || key->event != m_root || (key->state & SignificantModifiers) != m_modifiers)
        return false;
    // The matching release is swallowed too, but only the press activates.
    if (type == XCB_KEY_PRESS) emit activated();
    return true;
}

std::unique_ptr<GlobalHotKey> CreateGlobalHotKey() {
    return std::make_unique<X11GlobalHotKey>();
}

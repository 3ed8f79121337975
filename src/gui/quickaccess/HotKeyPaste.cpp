#include "quickaccess/HotKeyPaste.h"

#include "platform/KeySender.h"

HotKeyPaste::HotKeyPaste(KeySender& keys, CopyItem copyItem, QObject* parent)
    : QObject(parent), m_keys(keys), m_copyItem(std::move(copyItem)) {
    m_poll.setInterval(ModifierPollMs);
    m_poll.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, &HotKeyPaste::sendWhenReleased);
}

void HotKeyPaste::rememberFocus() {
    m_targetWindow = m_keys.FocusedWindow();
}

bool HotKeyPaste::paste(qint32 id) {
    if (!m_copyItem(id)) return false; // the item was deleted since the menu was built
    m_pendingId = id;
    m_waitedMs = 0;
    // The menu closes and the clipboard is taken before the keys go: let the events run first.
    m_poll.start(0);
    return true;
}

void HotKeyPaste::sendWhenReleased() {
    if (m_keys.ModifiersHeld()) {
        if (m_waitedMs < ModifierWaitMs) {
            m_waitedMs += ModifierPollMs;
            m_poll.start(ModifierPollMs);
            return;
        }
        m_keys.ReleaseModifiers(); // still held after the wait: Ctrl+Alt+V must not reach the window
    }
    if (m_targetWindow != 0) m_keys.SetFocusedWindow(m_targetWindow);
    const quint64 focused = m_keys.FocusedWindow();
    m_keys.SendPaste(m_keys.IsTerminalWindow(focused));
    const qint32 id = m_pendingId;
    m_pendingId = 0;
    emit pasted(id);
}

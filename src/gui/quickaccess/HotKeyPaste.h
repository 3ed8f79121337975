#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class KeySender;

// Pastes a chosen item into the window the user was typing in: the item goes on the clipboard through the
// copy command, the focus goes back to the window that had it before the menu opened, the modifiers the
// user still holds are waited for (and released after a while), then Ctrl+V is synthesised; a terminal
// gets Ctrl+Shift+V.
class HotKeyPaste : public QObject {
    Q_OBJECT
public:
    // Puts the item with the ID on the clipboard for the hot key; false when there is no such item.
    using CopyItem = std::function<bool(qint32 id)>;

    static constexpr int ModifierPollMs = 10;
    static constexpr int ModifierWaitMs = 1500;

    HotKeyPaste(KeySender& keys, CopyItem copyItem, QObject* parent = nullptr);

    // Remembers the window that has the focus now: the menu is about to open.
    void rememberFocus();
    // Pastes the item; nothing (false) when it no longer exists. The keys go once the events have run.
    bool paste(qint32 id);

signals:
    // The keys were sent for the item (the preview follows the item now).
    void pasted(qint32 id);

private:
    void sendWhenReleased();

    KeySender& m_keys;
    CopyItem m_copyItem;
    quint64 m_targetWindow = 0;
    qint32 m_pendingId = 0;
    int m_waitedMs = 0;
    QTimer m_poll;
};

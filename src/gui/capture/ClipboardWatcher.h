#pragma once

#include "capture/ClipboardSnapshot.h"

#include <QElapsedTimer>
#include <QObject>
#include <functional>

class CaptureDispatcher;
class QClipboard;
class QMimeData;

// Watches the clipboard (not the primary selection). Each change is read at once, while its content is
// still there, and handed to the dispatcher's queue.
//
// On X11 the clipboard empties when the program that owns it exits. The watcher then puts the last
// content back, taking ownership, and that change is not handled as a new one. Whether the put-back really
// made us the owner is checked: when another program won, its content is read instead, and later empty
// clipboards are put back as before. Nothing is kept after a password manager's secret, nor while capture
// is off, nor after a program cleared the clipboard on purpose (set no owner, or an empty text): it stays
// empty.
class ClipboardWatcher : public QObject {
    Q_OBJECT
public:
    ClipboardWatcher(QClipboard* clipboard, CaptureDispatcher& dispatcher, QObject* parent = nullptr);

    // Handles the clipboard's present content as a change (at start).
    void readNow();

    // Tells which window owns the clipboard. A read is made of many requests to the owner; when the owner
    // changed meanwhile (a burst of copies) the read mixes two contents and is dropped: the notification of
    // the newer owner follows and reads it whole.
    using OwnerProbe = std::function<quint64()>;
    void setOwnerProbe(OwnerProbe probe) { m_ownerProbe = std::move(probe); }
    int droppedReads() const { return m_droppedReads; }

    // Tells whether an empty clipboard lost its owner (its program ended) rather than being cleared by a
    // program on purpose. Only the first is put back; without a probe every empty clipboard is.
    using OwnerLeftProbe = std::function<bool()>;
    void setOwnerLeftProbe(OwnerLeftProbe probe) { m_ownerLeftProbe = std::move(probe); }

    // How many times the content was put back after its owner left.
    int restoredCount() const { return m_restoredCount; }
    // How many put-backs another program won (it took the clipboard at the same moment); the next empty
    // clipboard is put back again all the same.
    int lostRestores() const { return m_lostRestores; }

private:
    void clipboardChanged();
    void handleChange(bool atStart);
    // Puts the last content back; false when another program holds the clipboard after all.
    bool restoreLastContent();

    QClipboard* m_clipboard;
    CaptureDispatcher& m_dispatcher;
    QList<QPair<QString, QByteArray>> m_last; // the formats of the last content worth putting back
    const QMimeData* m_restored = nullptr;    // our own put-back content while we own the clipboard
    bool m_restoring = false;
    // The content read at start, and when: a notification of the same content that was already waiting
    // then is the same change.
    QList<QPair<QString, QByteArray>> m_startContent;
    QElapsedTimer m_sinceStart;
    int m_restoredCount = 0;
    int m_lostRestores = 0;
    bool m_rereading = false;
    OwnerProbe m_ownerProbe;
    OwnerLeftProbe m_ownerLeftProbe;
    int m_droppedReads = 0;
};

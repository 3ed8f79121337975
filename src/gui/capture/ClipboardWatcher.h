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
// content back, taking ownership, and that change is not handled as a new one. Nothing is kept after a
// password manager's secret, nor while capture is off.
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

    // How many times the content was put back after its owner left.
    int restoredCount() const { return m_restoredCount; }

private:
    void clipboardChanged();
    void handleChange(bool atStart);
    bool offersNothing(const QMimeData& mime) const;
    void restoreLastContent();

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
    OwnerProbe m_ownerProbe;
    int m_droppedReads = 0;
};

#pragma once

#include "capture/CaptureStore.h"
#include "capture/ClipboardSnapshot.h"

#include <QHash>
#include <QObject>
#include <deque>
#include <functional>
#include <optional>

class CaptureHost;
class IniObject;

// Decides what one clipboard change stores, and as which kind, from what the change offers and the
// capture settings; marks the resulting or matching item as used.
//
// Changes are queued and handled one at a time in arrival order: a change that arrives while another is
// being handled (a retry wait, a file copy that lets events run) waits for it. A failing change is tried
// three times in all, 500 ms apart, then reported; the wait never blocks the thread.
class CaptureDispatcher : public QObject {
    Q_OBJECT
public:
    // Calls then once ms milliseconds have passed; tests replace it to run at once.
    using Wait = std::function<void(int ms, std::function<void()> then)>;

    CaptureDispatcher(const IniObject& settings, QString settingsFolder, CaptureStore& store, CaptureHost& host,
                      QObject* parent = nullptr);

    void setWait(Wait wait) { m_wait = std::move(wait); }
    void setSettingsFolder(const QString& folder) { m_settingsFolder = folder; }

    // Whether clipboard changes are captured now: the "Active" box is checked and the clipboard is a source.
    bool capturing() const;

    // Set by the copy-back commands just before they write the clipboard: the next change is the
    // program's own, so its HTML, picture, rich text and files are not stored again.
    void setCopyFromWithin() { m_copyFromWithin = true; }
    // The program's own write did not reach the clipboard: the next change is another program's.
    void clearCopyFromWithin() { m_copyFromWithin = false; }
    bool copyFromWithin() const { return m_copyFromWithin; }

    // A clipboard change, read when it was noticed. Takes (and clears) the CopyFromWithin flag.
    void enqueue(ClipboardSnapshot snapshot);

    bool busy() const { return m_busy; }
    // While held (the item storage is being converted), changes wait in the queue as during any busy time
    // and are handled once released.
    void setHeld(bool held);
    bool held() const { return m_held; }
    std::size_t pending() const { return m_queue.size(); }

    // Changes dropped because too many, or too large ones, waited.
    int droppedChanges() const { return m_droppedChanges; }

    static constexpr std::size_t MaxQueued = 32;
    static constexpr qint64 MaxQueuedBytes = 256LL * 1024 * 1024;
    // Tests use a smaller cap of bytes.
    void setMaxQueuedBytes(qint64 bytes) { m_maxQueuedBytes = bytes; }
    static constexpr int MaxAttempts = 3;
    static constexpr int RetryDelayMs = 500;

signals:
    // One change has been handled completely (stored, refused, ignored or reported).
    void changeHandled();

private:
    void pump();
    void startChange();
    void runAttempt();
    void attempt();
    bool storeHtml(); // whether an HTML item stands for the change
    void storeText();
    bool storedInLineForm(const QString& text);
    void storePicture();
    void storeFiles();
    void storeRichText();
    void playSoundUnlessRefused();
    void playSound();
    void markUsed();
    void finishChange();

    const IniObject& m_settings;
    QString m_settingsFolder;
    CaptureStore& m_store;
    CaptureHost& m_host;
    Wait m_wait;

    std::deque<ClipboardSnapshot> m_queue;
    qint64 m_queuedBytes = 0;
    qint64 m_maxQueuedBytes = MaxQueuedBytes;
    int m_droppedChanges = 0;
    ClipboardSnapshot m_current;
    bool m_busy = false;
    bool m_held = false;
    bool m_copyFromWithin = false;
    int m_attempts = 0;
    QHash<QString, bool> m_filesDone; // the files of the current change handled so far, and if stored
    bool m_refused = false;
    bool m_failed = false; // the change could not be read: "Last copied:" stays as it is
    bool m_markedUsed = false;
    std::optional<CaptureStore::TouchedItem> m_lastCopied;
};

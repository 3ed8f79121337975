#include "capture/ClipboardWatcher.h"

#include "capture/CaptureDispatcher.h"

#include <QClipboard>
#include <QMimeData>

namespace {
// How long after the start read a notification may still be the one of the change that read saw.
constexpr qint64 StartGraceMs = 2000;
} // namespace

ClipboardWatcher::ClipboardWatcher(QClipboard* clipboard, CaptureDispatcher& dispatcher, QObject* parent)
    : QObject(parent), m_clipboard(clipboard), m_dispatcher(dispatcher) {
    setObjectName(QStringLiteral("clipboardWatcher"));
    connect(m_clipboard, &QClipboard::dataChanged, this, &ClipboardWatcher::clipboardChanged);
}

void ClipboardWatcher::readNow() {
    handleChange(true);
}

void ClipboardWatcher::clipboardChanged() {
    handleChange(false);
}

void ClipboardWatcher::handleChange(bool atStart) {
    if (m_restoring) return;
    // Qt hands out our own content only while the display really has us as the owner (it asks the server);
    // its ownsClipboard() can stay true after a put-back that another program won, so it is not asked.
    const QMimeData* mime = m_clipboard->mimeData(QClipboard::Clipboard);
    const bool owned = m_restored && mime == m_restored;
    if (owned) return; // our own put-back, reported late
    m_restored = nullptr;

    if (!m_dispatcher.capturing()) {
        m_last.clear();
        m_dispatcher.enqueue({}); // nothing is read; the dispatcher ends the change at once
        return;
    }
    const quint64 ownerBefore = m_ownerProbe ? m_ownerProbe() : 0;
    // The offered formats are asked for once: each question about them is a request to the owner.
    const QStringList offered = mime ? mime->formats() : QStringList{};
    if (!m_last.isEmpty() && std::all_of(offered.begin(), offered.end(), IsProtocolTarget)) {
        if (m_ownerLeftProbe && !m_ownerLeftProbe()) {
            // Cleared on purpose (a password manager after its timeout): it stays empty, and no item was used.
            m_last.clear();
            m_dispatcher.enqueue({});
            return;
        }
        if (restoreLastContent() || m_rereading) return;
        // Another program took the clipboard at the same moment: its content is what is there now, and its
        // own notification may have come while ours was being handled. Read it now, once.
        m_rereading = true;
        handleChange(false);
        m_rereading = false;
        return;
    }
    ClipboardSnapshot snapshot = mime ? ReadClipboardSnapshot(*mime, offered) : ClipboardSnapshot{};
    if (m_ownerProbe && m_ownerProbe() != ownerBefore) {
        ++m_droppedReads;
        return;
    }
    if (atStart) {
        m_startContent = snapshot.formats;
        m_sinceStart.start();
    } else if (!m_startContent.isEmpty()) {
        // A change made while the program was starting is reported after the start read has seen it.
        const bool sameAsStart = m_startContent == snapshot.formats && m_sinceStart.elapsed() < StartGraceMs;
        m_startContent.clear();
        if (sameAsStart) return;
    }
    // An empty text alone is a clear too: there is nothing to put back when its owner leaves.
    const bool cleared = snapshot.hasText && snapshot.text.isEmpty() && snapshot.formats.size() == 1;
    if (snapshot.isSecret || cleared)
        m_last.clear();
    else if (!snapshot.formats.isEmpty())
        m_last = snapshot.formats;
    m_dispatcher.enqueue(std::move(snapshot));
}

bool ClipboardWatcher::restoreLastContent() {
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : std::as_const(m_last)) {
        if (format.startsWith(QLatin1String("text/plain")))
            data->setText(QString::fromUtf8(bytes)); // offered again under every text target
        else
            data->setData(format, bytes);
    }
    m_restoring = true;
    m_clipboard->setMimeData(data, QClipboard::Clipboard);
    m_restoring = false;
    if (m_clipboard->mimeData(QClipboard::Clipboard) != data) {
        ++m_lostRestores; // the display kept another owner: nothing of ours is on the clipboard
        return false;
    }
    m_restored = data;
    ++m_restoredCount;
    return true;
}

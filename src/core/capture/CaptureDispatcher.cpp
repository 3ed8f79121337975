#include "capture/CaptureDispatcher.h"

#include "capture/CaptureHost.h"
#include "capture/CaptureStore.h"
#include "capture/Classify.h"
#include "capture/RtfDocument.h"
#include "capture/TextLines.h"
#include "i18n/Translator.h"
#include "repository/ItemRecord.h"
#include "settings/SettingsKeys.h"

#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <utility>

CaptureDispatcher::CaptureDispatcher(const IniObject& settings, QString settingsFolder, CaptureStore& store,
                                     CaptureHost& host, QObject* parent)
    : QObject(parent), m_settings(settings), m_settingsFolder(std::move(settingsFolder)), m_store(store), m_host(host) {
    m_wait = [this](int ms, std::function<void()> then) { QTimer::singleShot(ms, this, std::move(then)); };
}

bool CaptureDispatcher::capturing() const {
    return m_host.ActiveBoxChecked() && Read(m_settings, Keys::ClipboardAsSource);
}

void CaptureDispatcher::enqueue(ClipboardSnapshot snapshot) {
    snapshot.copyFromWithin = snapshot.copyFromWithin || std::exchange(m_copyFromWithin, false);
    m_queuedBytes += snapshot.heldBytes();
    m_queue.push_back(std::move(snapshot));
    // Changes waiting behind a long one (a question, a file copy) are capped in number and in bytes: the
    // oldest waiting ones go, as a change replaced before it was read is never seen. The newest stays.
    while (m_queue.size() > 1 && (m_queue.size() > MaxQueued || m_queuedBytes > m_maxQueuedBytes)) {
        m_queuedBytes -= m_queue.front().heldBytes();
        m_queue.pop_front();
        ++m_droppedChanges;
    }
    pump();
}

void CaptureDispatcher::setHeld(bool held) {
    m_held = held;
    // Released: the waiting changes are handled from the event loop, after the caller's own work.
    if (!held) QTimer::singleShot(0, this, &CaptureDispatcher::pump);
}

void CaptureDispatcher::pump() {
    // A change handled now may let events run (file copies, the failure message): a change arriving then
    // only joins the queue.
    while (!m_busy && !m_held && !m_queue.empty()) {
        m_queuedBytes -= m_queue.front().heldBytes();
        m_current = std::move(m_queue.front());
        m_queue.pop_front();
        startChange();
    }
}

void CaptureDispatcher::startChange() {
    if (!capturing() || m_current.isSecret) {
        m_current = {};
        emit changeHandled();
        return;
    }
    m_busy = true;
    m_attempts = 0;
    m_filesDone.clear();
    m_refused = false;
    m_failed = false;
    runAttempt();
}

void CaptureDispatcher::runAttempt() {
    // The saves of a change wait until it is stored and marked used, and reach the disk in one write. Files
    // are copied with events running, and an unreadable picture shows a message: what other parts save
    // meanwhile must not wait for those.
    const bool holdSaves = m_current.hasImage ? !m_current.image.isNull() : !m_current.hasFiles;
    if (holdSaves) m_store.HoldSaves();
    QString error;
    bool keptInList = true; // nothing failed but the write to disk
    try {
        attempt();
        markUsed();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
        keptInList = false;
    }
    if (holdSaves) {
        const QString saveError = m_store.SaveHeld();
        if (error.isEmpty()) error = saveError;
    }
    if (error.isEmpty()) {
        finishChange();
        return;
    }
    ++m_attempts;
    m_wait(RetryDelayMs, [this, error, keptInList] {
        if (m_attempts >= MaxAttempts) {
            m_host.ShowStoreFailure(error, keptInList);
            m_refused = false;
            markUsed();
            finishChange();
        } else {
            runAttempt();
        }
        pump();
    });
}

void CaptureDispatcher::attempt() {
    const ClipboardSnapshot& s = m_current;
    if (!s.hasContentOfInterest()) {
        m_refused = true;
        return;
    }
    const bool htmlStands = s.hasHtml && storeHtml();
    if (s.hasText && !s.hasRtf) storeText();
    // An office suite offers one copy as HTML, rich text and often a picture of it: one copy is one item, and
    // the HTML, first in the order, stands for the others.
    if (htmlStands && s.hasRtf) {
        playSoundUnlessRefused();
        return;
    }
    if (s.hasImage)
        storePicture();
    else if (s.hasFiles)
        storeFiles();
    else if (s.hasRtf)
        storeRichText();
}

bool CaptureDispatcher::storeHtml() {
    const qint64 htmlStore = Read(m_settings, Keys::HTMLStore);
    if (!Read(m_settings, Keys::CopyHTML) || (htmlStore != 0 && htmlStore != 2)) {
        m_refused = true;
        return false;
    }
    const QString& html = m_current.htmlBlock;
    if (html.isEmpty()) return false;
    if (m_store.ContentExists(html)) return true;
    return !m_current.copyFromWithin && m_store.AddItem(html, ContentKind::Html);
}

namespace {
constexpr qsizetype MaxAddressLength = 1 << 16;

// The first line of the plain text offered with the rich text; of the text the rich text itself reads as
// when no plain text is offered (or a picture's mark when it holds nothing else), so the item can be seen.
QString RichTextCaption(const QString& offeredText, const QByteArray& rtf) {
    QString caption = FirstTextLine(offeredText);
    if (caption.isEmpty()) caption = FirstTextLine(RtfDocument::PlainText(rtf));
    if (caption.isEmpty()) {
        QTextDocument document;
        RtfDocument::Read(rtf, &document, RtfDocument::Pictures::Marked);
        caption = FirstTextLine(document.toPlainText());
    }
    return caption;
}

bool IsBlank(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0x20; });
}
} // namespace

void CaptureDispatcher::storeText() {
    // The text is stored exactly as offered: its indentation, blank lines and line breaks are part of what was
    // copied. The trimmed text only decides whether anything is there and what kind it is.
    const QString& text = m_current.text;
    if (IsBlank(text)) {
        // A program cleared the clipboard (a password manager after its timeout): no item was used. A blank
        // text beside other content leaves the decision to that content.
        if (!m_current.hasHtml && !m_current.hasImage && !m_current.hasFiles) m_refused = true;
    } else if (!m_store.ContentExists(text) && !storedInLineForm(text)) {
        // Addresses are short: a text of megabytes is not looked at as one (nor copied to be).
        const QString trimmed = text.size() <= MaxAddressLength ? TrimBlanksAndControls(text) : QString();
        const auto storeIf = [this, &text](bool allowed, qint32 kind) {
            if (allowed)
                m_store.AddItem(text, kind);
            else
                m_refused = true;
        };
        if (IsUrl(trimmed)) {
            storeIf(Read(m_settings, Keys::CopyURLs), ContentKind::UrlOrEmail);
        } else if (IsEmailAddress(trimmed)) {
            storeIf(Read(m_settings, Keys::CopyEmails), ContentKind::UrlOrEmail);
        } else if (!m_current.hasHtml) {
            storeIf(Read(m_settings, Keys::CopyText), ContentKind::Text);
        } else {
            // The text that comes with HTML is stored only when asked for; otherwise the HTML stands for it.
            const qint64 htmlStore = Read(m_settings, Keys::HTMLStore);
            // Not when the program copied an HTML item back itself: its text is not a new item either.
            if ((htmlStore == 1 || htmlStore == 2) && !m_current.copyFromWithin)
                m_store.AddItem(text, ContentKind::Text);
        }
    }
    playSoundUnlessRefused();
}

bool CaptureDispatcher::storedInLineForm(const QString& text) {
    // Earlier versions stored every text as lines each ended by CR LF, and typed items are stored so; such an
    // item goes back to the clipboard with LF ends and no last break. The same text offered again is that
    // item, not a new one.
    const QString lines = NormaliseToLines(text);
    return lines != text && m_store.ContentExists(lines);
}

void CaptureDispatcher::storePicture() {
    if (!Read(m_settings, Keys::CopyGraphics)) {
        m_refused = true;
        return;
    }
    if (m_current.copyFromWithin) {
        playSound();
        return;
    }
    if (m_current.image.isNull()) {
        // Nothing is stored and no earlier item may stand for it (it would be counted as used); "Last copied:"
        // goes on showing the last item stored.
        m_refused = true;
        m_failed = true;
        m_host.ShowStoreFailure(Tr("The picture on the clipboard cannot be read (%1).")
                                    .arg(m_current.imageError.isEmpty() ? Tr("no picture data") : m_current.imageError),
                                false);
        return;
    }
    m_store.AddImageItem(m_current.image);
    playSound();
}

void CaptureDispatcher::storeFiles() {
    bool lastStored = false;
    m_host.BeginFileCopy();
    try {
        for (const QString& path : std::as_const(m_current.files)) {
            // A retry of the same change goes on where the failure was: the files before it are stored
            // already, and storing them again would add a version of each.
            const auto done = m_filesDone.constFind(path);
            if (done != m_filesDone.cend()) {
                lastStored = *done;
                continue;
            }
            lastStored = false;
            lastStored = m_store.AddFileItem(path, m_current.copyFromWithin);
            m_filesDone.insert(path, lastStored);
        }
    } catch (...) {
        m_refused = !lastStored;
        m_host.EndFileCopy();
        throw;
    }
    m_refused = !lastStored;
    m_host.EndFileCopy();
    playSound();
}

void CaptureDispatcher::storeRichText() {
    if (!Read(m_settings, Keys::CopyRTF)) {
        m_refused = true;
        return;
    }
    const QString rtf = RichTextLines(m_current.rtf);
    if (rtf.isEmpty()) {
        m_refused = false;
    } else if (!m_store.ContentExists(rtf) && !m_current.copyFromWithin) {
        m_store.AddItem(rtf, ContentKind::RichText, RichTextCaption(m_current.text, m_current.rtf));
    }
    playSoundUnlessRefused();
}

void CaptureDispatcher::playSoundUnlessRefused() {
    if (!m_refused) playSound();
}

void CaptureDispatcher::playSound() {
    if (Read(m_settings, Keys::PlaySound)) m_host.PlaySoundFile(m_settingsFolder + Read(m_settings, Keys::SoundFile));
}

void CaptureDispatcher::markUsed() {
    // Once per change: a retry after a refused save marks nothing again.
    if (m_refused || m_markedUsed) return;
    m_markedUsed = true;
    try {
        m_lastCopied = m_store.TouchCurrentItem();
    } catch (const std::exception& e) {
        // The use could not be saved; the change itself is done and the next one must not wait for it.
        qWarning("Brimora: could not mark the item as used: %s", e.what());
    }
}

void CaptureDispatcher::finishChange() {
    m_host.UpdateEmptyLabel();
    // A change that could not be read stored nothing: the last item stored is still the last copied.
    if (m_refused && !m_failed)
        m_host.ClearLastCopied();
    else if (!m_refused && m_lastCopied)
        m_host.ShowLastCopied(m_lastCopied->caption, m_lastCopied->contentType);
    m_host.UpdateHKMenu();
    m_host.RefreshQuickLists();
    m_current = {};
    m_markedUsed = false;
    m_lastCopied.reset();
    m_busy = false;
    emit changeHandled();
}

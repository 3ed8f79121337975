#include "preview/ItemPreview.h"

#include "browse/GridColumns.h"
#include "capture/AlertWindow.h"
#include "capture/AlertWindowManager.h"
#include "capture/RtfDocument.h"
#include "capture/TextLines.h"
#include "grid/GridCardView.h"
#include "grid/GridTableView.h"
#include "grid/ItemGrid.h"
#include "grid/QuietScrollBar.h"
#include "i18n/Translator.h"
#include "preview/OfficeText.h"
#include "preview/PagePrompt.h"
#include "preview/PreviewBuilder.h"
#include "preview/PreviewImage.h"
#include "preview/PreviewWebView.h"
#include "preview/TextLinks.h"
#include "repository/ItemTable.h"
#include "settings/SettingsKeys.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>

// Carries the worker's results to the preview's thread, each tagged with its rebuild; a sink used on the
// preview's thread itself (Direct) hands them over at once.
class PreviewGuiSink : public PreviewSink {
public:
    enum Delivery { Queued, Direct };
    PreviewGuiSink(ItemPreview* preview, quint64 gen, Delivery delivery = Queued)
        : m_preview(preview), m_gen(gen), m_delivery(delivery) {}

    void alert(const QString& text) override {
        post([text](ItemPreview* p) { p->showAlert(text); });
    }
    void closeAlert() override {
        post([](ItemPreview* p) { p->closeAlert(); });
    }
    void showText(const QString& text, bool links) override {
        post([text, links](ItemPreview* p) { p->showText(text, links); });
    }
    void appendLines(const QStringList& lines) override {
        post([lines](ItemPreview* p) { p->appendLines(lines); });
    }
    void showRichText(const QByteArray& rtf) override {
        post([rtf](ItemPreview* p) { p->showRichText(rtf); });
    }
    void showImage(const QImage& image) override {
        post([image](ItemPreview* p) { p->showImage(image); });
    }
    void showOfficeText(const QString& text) override {
        post([text](ItemPreview* p) { p->showOfficeText(text); });
    }
    void showOfficeHtml(const QString& file) override {
        post([file](ItemPreview* p) { p->showOfficeHtml(file); });
    }
    void showLocalPage(const QUrl& url, const QList<QUrl>& files) override {
        post([url, files](ItemPreview* p) { p->showLocalPage(url, files); });
    }
    void showSite(const QUrl& url) override {
        post([url](ItemPreview* p) { p->showSite(url); });
    }
    void showEmail(const QString& address, const QString& content) override {
        post([address, content](ItemPreview* p) { p->showEmail(address, content); });
    }
    void finished(bool allowed) override {
        post([allowed](ItemPreview* p) { p->finished(allowed); });
    }

private:
    template <typename F> void post(F f) {
        ItemPreview* preview = m_preview;
        const quint64 gen = m_gen;
        if (m_delivery == Direct) {
            if (preview->isCurrent(gen)) f(preview);
            return;
        }
        // The preview waits for its worker before it goes, so the pointer is alive here.
        QMetaObject::invokeMethod(
            preview,
            [preview, gen, f] {
                if (preview->isCurrent(gen)) f(preview);
            },
            Qt::QueuedConnection);
    }
    ItemPreview* m_preview;
    quint64 m_gen;
    Delivery m_delivery;
};

ItemPreview::ItemPreview(ItemTable& table, ItemGrid& grid, IniObject& settings, const Folders& folders,
                         AlertWindowManager& alerts, QWidget* parent)
    : QWidget(parent), m_table(table), m_grid(grid), m_settings(settings), m_folders(folders), m_alerts(alerts),
      m_generation(std::make_shared<std::atomic<quint64>>(0)) {
    setObjectName(QStringLiteral("ItemPreview"));
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
    m_libreOffice = OfficeText::FindLibreOffice();

    // All viewers fill the area; the web view lies in front of the text viewer.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    imgClipboardItem = new PreviewImage(this);
    ocOfficeViewer = new QTextBrowser(this);
    ocOfficeViewer->setObjectName(QStringLiteral("ocOfficeViewer"));
    ocOfficeViewer->setFrameShape(QFrame::NoFrame);
    ocOfficeViewer->setOpenLinks(false);
    mClipboardItemContent = new QTextBrowser(this);
    mClipboardItemContent->setObjectName(QStringLiteral("mClipboardItemContent"));
    mClipboardItemContent->setOpenLinks(false);
    mClipboardItemContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Each new item shown sets the bar's range again: it paints only when its handle moves.
    mClipboardItemContent->setVerticalScrollBar(new QuietScrollBar(Qt::Vertical, mClipboardItemContent));
    mClipboardItemContent->setUndoRedoEnabled(false);
    wbClipboardItem = new PreviewWebView(this);
    m_pagePrompt = new PagePrompt(this);
    for (QWidget* viewer : {static_cast<QWidget*>(imgClipboardItem), static_cast<QWidget*>(ocOfficeViewer),
                            static_cast<QWidget*>(mClipboardItemContent), static_cast<QWidget*>(wbClipboardItem),
                            static_cast<QWidget*>(m_pagePrompt)}) {
        layout->addWidget(viewer, 0, 0);
        viewer->hide();
    }
    connect(mClipboardItemContent, &QTextBrowser::anchorClicked, this, &ItemPreview::openLink);
    connect(ocOfficeViewer, &QTextBrowser::anchorClicked, this, &ItemPreview::openLink);
    connect(m_pagePrompt, &PagePrompt::loadRequested, this, [this](const QUrl& url) {
        if (m_viewersStale) return; // the address of the item shown before, while the focused one is built
        m_pageAllowedId = m_shownId;
        loadSite(url);
    });
    // The document-complete event closes the "Loading site..." alert.
    connect(wbClipboardItem, &PreviewWebView::loadFinished, this, [this] {
        if (m_siteAlert) m_alerts.close(m_siteAlert);
        emit pageLoaded(wbClipboardItem->currentUrl());
    });
    // A rebuild that ends quickly (most do) never changes the cursor: that would repaint every window.
    m_busyCursorDelay.setSingleShot(true);
    m_busyCursorDelay.setInterval(250);
    connect(&m_busyCursorDelay, &QTimer::timeout, this, [this] {
        if (!m_busy || m_busyCursor) return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_busyCursor = true;
    });
    m_alertDelay.setSingleShot(true);
    m_alertDelay.setInterval(150);
    connect(&m_alertDelay, &QTimer::timeout, this, [this] {
        if (!m_alertText.isEmpty()) m_alert = m_alerts.show(QStringLiteral("Brimora"), TranslateText(m_alertText));
    });
    applyTextFont();
}

ItemPreview::~ItemPreview() {
    ++*m_generation; // the running rebuild stops at its next check
    m_pool.waitForDone();
    if (m_busyCursor) QApplication::restoreOverrideCursor();
    closeAlert();
    if (m_siteAlert) m_alerts.close(m_siteAlert);
}

bool ItemPreview::waitUntilIdle(int timeoutMs) {
    // A rebuild that was stopped may still be ending on the worker: what it sent is handled (and dropped) too.
    const auto working = [this] { return m_busy || m_pool.activeThreadCount() > 0; };
    if (!working()) return true;
    QDeadlineTimer deadline(timeoutMs);
    while (working() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (m_pool.activeThreadCount() == 0) QApplication::sendPostedEvents(this); // what the worker sent last
    return !m_busy;
}

void ItemPreview::applyTextFont() {
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(std::clamp(int(Read(m_settings, Keys::ClippedTextSize)), 4, 96));
    // Set again unchanged, the document would be laid out and painted again for nothing.
    if (font == mClipboardItemContent->font() && font == mClipboardItemContent->document()->defaultFont()) return;
    mClipboardItemContent->setFont(font);
    mClipboardItemContent->document()->setDefaultFont(font);
}

void ItemPreview::openLink(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

// ---- the handlers

void ItemPreview::ShowFocusedItem() {
    fCurrentSelectedRow = -1;
    m_grid.ShowFocusedItem(); // a data row or card rebuilds, a group row (or nothing) clears the preview
}

void ItemPreview::CellClick(int column, qint32 id) {
    switch (column) {
    case GridCol::Protected:
        // After the grid's own handling of the click, as a posted message would be.
        QTimer::singleShot(0, this, [this, id] { emit protectToggleRequested(id); });
        break;
    case GridCol::WithReminder:
        QTimer::singleShot(0, this, [this, id] { emit reminderRequested(id); });
        break;
    case GridCol::Favorite:
        if (const auto record = m_table.findById(id)) {
            ItemRecord changed = *record;
            changed.Favorite = !changed.Favorite;
            m_table.post(changed);
            emit favoriteToggled(id);
        }
        break;
    default:
        break;
    }
    RebuildFocused();
}

void ItemPreview::holdViewers(bool held) {
    if (m_held == held) return;
    m_held = held;
    if (held) {
        // The text viewer is the user's now (the commands fill it with the item's stored text): a rebuild still
        // running, such as a long folder listing, stops, and what it would still send is dropped.
        cancelShown();
        m_shownId = m_grid.focusedItemId();
        return;
    }
    fCurrentSelectedRow = -1; // what was typed goes, stored or not: the focused item shows as stored
    RebuildFocused();
}

void ItemPreview::focusedByUser(qint32 id) {
    m_pageAllowedId = id;
    if (id != 0 && id == m_shownId && !m_viewersStale && m_pagePrompt->isVisible()) loadSite(m_pagePrompt->address());
}

void ItemPreview::RebuildFocused() {
    if (m_held) return;
    const bool table = m_grid.isTableShown();
    const QModelIndex current = table ? m_grid.tableView()->currentIndex() : m_grid.cardView()->currentIndex();
    const int idx = current.isValid() ? current.row() : -1;
    const qint32 id = m_grid.focusedItemId();
    // The choice holds while its item stays focused: whatever else focused another item ends it.
    if (id != m_pageAllowedId) m_pageAllowedId = 0;
    // The row shown already, holding the same item: nothing to do. (The item is compared too: a new item
    // that takes the shown row's place is shown.)
    if (idx == fCurrentSelectedRow && id == m_shownId) return;
    if (m_table.isEmpty() || id == 0 || !m_table.findById(id)) {
        ClearPreview();
        fCurrentSelectedRow = idx;
        m_shownId = id;
        return;
    }
    // The viewers keep what they show until the new item's first result replaces it: hiding them now and
    // showing one again a moment later would lay out and paint the whole area twice for each new item.
    cancelShown();
    m_viewersStale = true;
    fCurrentSelectedRow = idx;
    m_shownId = id;
    rebuild(id);
}

void ItemPreview::FollowFocus() {
    if (m_held) return;
    const qint32 id = m_grid.focusedItemId();
    if (id != 0 && id == m_shownId) {
        if (fCurrentSelectedRow == -1) return; // a rebuild was asked for; the next one runs whatever the row
        const QModelIndex current =
            m_grid.isTableShown() ? m_grid.tableView()->currentIndex() : m_grid.cardView()->currentIndex();
        fCurrentSelectedRow = current.isValid() ? current.row() : -1;
        return;
    }
    RebuildFocused();
}

void ItemPreview::rebuild(qint32 id) {
    const auto record = m_table.findById(id);
    if (!record) return;
    PreviewRequest request;
    request.workingFolder = m_folders.WorkingFolder;
    request.tempFolder = m_folders.TempFolder;
    request.settingsFolder = m_folders.SettingsFolder;
    request.zipFolder = Read(m_settings, Keys::ZipFolder);
    request.caption = record->Caption;
    request.contentType = record->ContentType;
    QString unreadable;
    request.content = m_table.contentOfId(id, &unreadable);
    // Shown in place of a text that cannot be read (nothing is stored); a file item then shows no file.
    if (!unreadable.isEmpty() && !ContentKind::IsFileKind(record->ContentType) &&
        !ContentKind::IsFolderKind(record->ContentType))
        request.content = unreadable;
    request.libreOffice = m_libreOffice;
    applyTextFont();

    const quint64 gen = ++*m_generation;
    // A short text is shown before the grid paints again: one paint for both, and no worker round.
    PreviewGuiSink now(this, gen, PreviewGuiSink::Direct);
    if (BuildQuickTextPreview(request, now)) return;
    if (!m_busy) {
        m_busy = true;
        m_busyCursorDelay.start();
    }
    auto generation = m_generation;
    m_pool.start([this, request, gen, generation] {
        PreviewGuiSink sink(this, gen);
        BuildPreview(request, sink, [generation, gen] { return generation->load() != gen; });
    });
}

void ItemPreview::endBusy() {
    if (!m_busy) return;
    m_busy = false;
    m_busyCursorDelay.stop();
    if (m_busyCursor) QApplication::restoreOverrideCursor();
    m_busyCursor = false;
}

void ItemPreview::hideViewersBut(QWidget* kept) {
    m_viewersStale = false;
    if (frmEmailer && kept != frmEmailer) {
        // Later: the composer may be the one asking (its settings link reloading the data folder).
        frmEmailer->hide();
        frmEmailer->deleteLater();
        frmEmailer = nullptr;
    }
    if (kept != imgClipboardItem) {
        imgClipboardItem->hide();
        imgClipboardItem->setImage({});
    }
    if (kept != ocOfficeViewer) {
        ocOfficeViewer->hide();
        ocOfficeViewer->clear();
    }
    if (kept != mClipboardItemContent) mClipboardItemContent->hide();
    if (kept != wbClipboardItem) {
        wbClipboardItem->hide();
        wbClipboardItem->clear();
    }
    if (kept != m_pagePrompt) m_pagePrompt->hide();
}

void ItemPreview::takeViewer(QWidget* viewer) {
    if (m_viewersStale) hideViewersBut(viewer);
}

void ItemPreview::cancelShown() {
    ++*m_generation; // a rebuild still running stops, and what it still sends is dropped
    endBusy();
    closeAlert();
    if (m_siteAlert) m_alerts.close(m_siteAlert);
    m_emailAddress.clear();
}

void ItemPreview::ClearPreview() {
    if (m_held) return;
    fCurrentSelectedRow = -1;
    m_shownId = 0;
    cancelShown();
    hideViewersBut(nullptr);
}

// ---- results of the rebuild, on this thread

void ItemPreview::showAlert(const QString& text) {
    closeAlert();
    m_alertText = text;
    m_alertDelay.start();
}

void ItemPreview::closeAlert() {
    m_alertDelay.stop();
    m_alertText.clear();
    if (m_alert) m_alerts.close(m_alert);
    m_alert = nullptr;
}

void ItemPreview::showText(const QString& text, bool detectLinks) {
    takeViewer(mClipboardItemContent);
    // Plain text starts from the plain format, not from the last rich text's (setPlainText keeps the cursor's).
    mClipboardItemContent->setCurrentCharFormat(QTextCharFormat());
    // A text of megabytes is shown by its beginning: laid out whole, it would hold many times its size.
    const bool cut = text.size() > PreviewTextLimit;
    mClipboardItemContent->setPlainText(cut ? CutToLength(text, PreviewTextLimit) : text);
    if (cut) {
        QTextCursor cursor(mClipboardItemContent->document());
        cursor.movePosition(QTextCursor::End);
        QTextCharFormat note;
        note.setFontItalic(true);
        note.setForeground(palette().placeholderText());
        cursor.insertBlock();
        cursor.insertText(Tr("The preview shows the first %L1 of %L2 characters. Edit the item to see all of it.")
                              .arg(PreviewTextLimit)
                              .arg(text.size()),
                          note);
    }
    if (detectLinks) LinkifyDocument(mClipboardItemContent->document());
    mClipboardItemContent->show();
    if (wbClipboardItem->isVisible()) wbClipboardItem->raise();
}

void ItemPreview::appendLines(const QStringList& lines) {
    QTextCursor cursor(mClipboardItemContent->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\n") + lines.join(u'\n'));
}

void ItemPreview::showRichText(const QByteArray& rtf) {
    takeViewer(mClipboardItemContent);
    QTextDocument* doc = mClipboardItemContent->document();
    const RtfDocument::ReadResult result = RtfDocument::Read(rtf, doc);
    if (!result.isRtf || (result.damaged && doc->isEmpty()))
        mClipboardItemContent->setPlainText(PreviewText::CannotPreview());
    else
        LinkifyDocument(doc);
    mClipboardItemContent->show();
}

void ItemPreview::showImage(const QImage& image) {
    takeViewer(imgClipboardItem);
    imgClipboardItem->setImage(image);
    imgClipboardItem->show();
}

void ItemPreview::showOfficeText(const QString& text) {
    takeViewer(ocOfficeViewer);
    ocOfficeViewer->setPlainText(text);
    ocOfficeViewer->show();
}

void ItemPreview::showOfficeHtml(const QString& htmlFile) {
    takeViewer(ocOfficeViewer);
    // QTextBrowser loads local files only: the converted document cannot reach the network.
    ocOfficeViewer->setSearchPaths({QFileInfo(htmlFile).absolutePath()});
    ocOfficeViewer->setSource(QUrl::fromLocalFile(htmlFile), QTextDocument::HtmlResource);
    ocOfficeViewer->show();
}

void ItemPreview::showLocalPage(const QUrl& url, const QList<QUrl>& files) {
    takeViewer(wbClipboardItem);
    wbClipboardItem->showLocalPage(url, files);
    wbClipboardItem->show();
    wbClipboardItem->raise();
}

void ItemPreview::showSite(const QUrl& url) {
    if (m_shownId != 0 && m_shownId == m_pageAllowedId) {
        loadSite(url);
        return;
    }
    takeViewer(m_pagePrompt);
    m_pagePrompt->setAddress(url);
    m_pagePrompt->show();
}

void ItemPreview::loadSite(const QUrl& url) {
    m_pagePrompt->hide();
    takeViewer(wbClipboardItem);
    wbClipboardItem->show();
    wbClipboardItem->raise();
    if (wbClipboardItem->showsSite(url)) return; // shown already (a command rebuilt the item): not fetched again
    if (m_siteAlert) m_alerts.close(m_siteAlert);
    m_siteAlert = m_alerts.show(QStringLiteral("Brimora"), TranslateText(PreviewText::LoadingSite()));
    wbClipboardItem->showSite(url);
}

void ItemPreview::showSignInPage(const QUrl& url) {
    ClearPreview();
    takeViewer(wbClipboardItem);
    wbClipboardItem->show();
    wbClipboardItem->raise();
    wbClipboardItem->showSite(url);
}

void ItemPreview::showEmail(const QString& address, const QString& content) {
    m_emailAddress = address;
    if (!m_emailComposerFactory) {
        showText(content, true);
        return;
    }
    hideViewersBut(nullptr);
    frmEmailer = m_emailComposerFactory(address, this);
    static_cast<QGridLayout*>(layout())->addWidget(frmEmailer, 0, 0);
    frmEmailer->show();
    frmEmailer->raise();
}

void ItemPreview::finished(bool allowed) {
    if (m_viewersStale) hideViewersBut(nullptr); // the item showed nothing (an alert, a missing file)
    closeAlert();
    endBusy();
    emit openEditAllowed(allowed);
    emit rebuilt(m_shownId);
}

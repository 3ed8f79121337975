#pragma once

#include "common/Folders.h"

#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

class AlertWindow;
class AlertWindowManager;
class IniObject;
class ItemGrid;
class ItemTable;
class PagePrompt;
class PreviewImage;
class PreviewWebView;
class QTextBrowser;
class QUrl;

// The preview area below the grid: shows the focused item in the text viewer (mClipboardItemContent), the
// picture viewer (imgClipboardItem), the office viewer (ocOfficeViewer) or the web view (wbClipboardItem).
//
// A rebuild is decided and prepared by BuildPreview on a worker thread (zipped copies extracted into
// TempFolder, folders and archives listed, files read, pages written) and shown here as its results come;
// a newer rebuild cancels an older one, whose late results are dropped. The rebuild guard
// (fCurrentSelectedRow) turns away a second click on the row already shown.
//
// A web address is fetched only for the item the user chose (focusedByUser): any other rebuild of it (a
// capture or the start focused it) shows the address and "Load page" instead.
class ItemPreview : public QWidget {
    Q_OBJECT
public:
    // Texts longer than this many characters are shown by their beginning, and whole once edited.
    static constexpr qsizetype PreviewTextLimit = 1 << 18;

    ItemPreview(ItemTable& table, ItemGrid& grid, IniObject& settings, const Folders& folders,
                AlertWindowManager& alerts, QWidget* parent = nullptr);
    ~ItemPreview() override;

    int currentSelectedRow() const { return fCurrentSelectedRow; }
    qint32 shownItemId() const { return m_shownId; }
    // True while a rebuild's work is still running.
    bool isBusy() const { return m_busy; }
    QTextBrowser* textViewer() const { return mClipboardItemContent; }
    PreviewImage* imageViewer() const { return imgClipboardItem; }
    QTextBrowser* officeViewer() const { return ocOfficeViewer; }
    PreviewWebView* webView() const { return wbClipboardItem; }
    // Shown in the web view's place for a web address the user has not asked to load.
    PagePrompt* pagePrompt() const { return m_pagePrompt; }
    // The e-mail address shown (in the composer, or as text without one).
    QString shownEmailAddress() const { return m_emailAddress; }
    // Makes the e-mail composer (frmEmailer) for an address; without one the address shows as text.
    void setEmailComposerFactory(std::function<QWidget*(const QString& address, QWidget* parent)> factory) {
        m_emailComposerFactory = std::move(factory);
    }
    QWidget* emailComposer() const { return frmEmailer; }
    // The LibreOffice program office documents are converted with (found on the PATH at start); empty
    // reads their text only.
    void setLibreOffice(const QString& soffice) { m_libreOffice = soffice; }
    // Waits (events running) until the running rebuild has finished, and a stopped one has ended; for tests and
    // shutdown.
    bool waitUntilIdle(int timeoutMs);

public slots:
    // The text viewer's font size from ClippedTextSize (after the settings dialog).
    void applyTextFont();
    // Forces a rebuild for the focused row (after an item was added, copied, pasted or captured).
    void ShowFocusedItem();
    // Empties the preview: every viewer hidden, the web view blank, a pending rebuild cancelled.
    void ClearPreview();
    // The sharing service's sign-in page in the web view, in place of the item: a share waits for it. The
    // next rebuild (another item focused) replaces it.
    void showSignInPage(const QUrl& url);
    // While an item is edited in place or a new text is typed, the viewers keep what the user types: rebuilds
    // and clearing (a capture focusing its new item) wait until the hold ends, which shows the focused item.
    // A rebuild still running when the hold starts stops; the item focused then is the one shown.
    void holdViewers(bool held);
    // The table view's cell click: the column actions, then the rebuild for the focused row.
    void CellClick(int column, qint32 id);
    // The rebuild for the focused row, guarded (the cell click with no cell; the card view's focus change).
    void RebuildFocused();
    // The grid's focus moved: the focused item is shown (a group row, or nothing, empties the preview). An
    // item that only changed its row (a sort, a new row above it) stays as it is shown.
    void FollowFocus();
    // The user's own hand chose the item (a click or a key in the grid, the hot-key menu, the sidebar): its
    // web address may be fetched, now if its "Load page" shows, and at each rebuild while it stays focused.
    void focusedByUser(qint32 id);

signals:
    // A page of the web view finished loading (the document-complete event), at this address.
    void pageLoaded(const QUrl& url);
    // The Protected or Reminder cell of an item was clicked; sent after the click was handled.
    void protectToggleRequested(qint32 id);
    void reminderRequested(qint32 id);
    // The favourite mark of an item was toggled: the hot-key menu and the quick lists are out of date.
    void favoriteToggled(qint32 id);
    // The Open/Edit command is allowed for the shown item (not for HTML items).
    void openEditAllowed(bool allowed);
    // A rebuild finished showing its item.
    void rebuilt(qint32 id);

private:
    friend class PreviewGuiSink;
    void rebuild(qint32 id);
    void endBusy();
    // Hides and empties every viewer except kept (none: all).
    void hideViewersBut(QWidget* kept);
    // The first result of a rebuild takes its viewer: the viewers still showing the last item go.
    void takeViewer(QWidget* viewer);
    // Stops the running rebuild and forgets what belonged to the item shown; the viewers stay as they are.
    void cancelShown();
    void showAlert(const QString& text);
    void closeAlert();
    // Sink calls, on this thread, for the rebuild of generation gen only.
    bool isCurrent(quint64 gen) const { return gen == m_generation->load(); }
    void showText(const QString& text, bool detectLinks);
    void appendLines(const QStringList& lines);
    void showRichText(const QByteArray& rtf);
    void showImage(const QImage& image);
    void showOfficeText(const QString& text);
    void showOfficeHtml(const QString& htmlFile);
    void showLocalPage(const QUrl& url, const QList<QUrl>& files);
    void showSite(const QUrl& url);
    void loadSite(const QUrl& url);
    void showEmail(const QString& address, const QString& content);
    void finished(bool allowed);
    void openLink(const QUrl& url);

    ItemTable& m_table;
    ItemGrid& m_grid;
    IniObject& m_settings;
    const Folders& m_folders;
    AlertWindowManager& m_alerts;
    QTextBrowser* mClipboardItemContent = nullptr;
    PreviewImage* imgClipboardItem = nullptr;
    QTextBrowser* ocOfficeViewer = nullptr;
    PreviewWebView* wbClipboardItem = nullptr;
    PagePrompt* m_pagePrompt = nullptr;
    QPointer<QWidget> frmEmailer; // the e-mail composer, until the next item is shown
    std::function<QWidget*(const QString&, QWidget*)> m_emailComposerFactory;
    QPointer<AlertWindow> m_alert;     // the alert of the running step
    QPointer<AlertWindow> m_siteAlert; // "Loading site...", until the page completes
    QTimer m_alertDelay;               // a step that ends quickly shows no alert
    QTimer m_busyCursorDelay;          // nor a busy cursor
    QString m_alertText;
    QString m_libreOffice;
    QString m_emailAddress;
    QThreadPool m_pool; // one worker: rebuilds run in order, an older one always ends first
    std::shared_ptr<std::atomic<quint64>> m_generation;
    int fCurrentSelectedRow = -1;
    qint32 m_shownId = 0;
    qint32 m_pageAllowedId = 0; // the item whose web address the user chose to load
    bool m_busy = false;
    bool m_busyCursor = false;
    bool m_held = false;
    // The viewers still show the last item while the rebuild of the focused one runs.
    bool m_viewersStale = false;
};

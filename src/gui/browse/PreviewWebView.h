#pragma once

#include <QUrl>
#include <QWidget>

class QWebEngineProfile;
class QWebEngineView;
class PreviewRequestFilter;
class PreviewWebPage;

// The web view of the preview (wbClipboardItem). The engine is created on the first page shown, so start-up
// stays fast. Local pages (HTML items, .html/.xml files, the media page) are shown with scripts and
// plug-ins off and every request other than file: and data: refused, so a copied fragment cannot call home;
// a link clicked there opens in the desktop's browser. Sites (URL items) load normally. New windows are
// always refused.
class PreviewWebView : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWebView(QWidget* parent = nullptr);
    ~PreviewWebView() override;

    void showLocalPage(const QUrl& url);
    void showSite(const QUrl& url);
    // Stops loading and shows about:blank.
    void clear();

    bool engineCreated() const { return m_view != nullptr; }
    QWebEngineView* view() const { return m_view; }
    QUrl requestedUrl() const { return m_url; }
    bool localMode() const { return m_local; }
    // Requests refused since the engine was created (remote loads of local pages).
    int refusedRequests() const;

signals:
    // A page finished loading (the document-complete event).
    void loadFinished(bool ok);

private:
    void ensureEngine();
    void load(const QUrl& url, bool local);

    QWebEngineProfile* m_profile = nullptr;
    PreviewRequestFilter* m_filter = nullptr;
    PreviewWebPage* m_page = nullptr;
    QWebEngineView* m_view = nullptr;
    QUrl m_url;
    bool m_local = true;
};

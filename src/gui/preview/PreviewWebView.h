#pragma once

#include <QUrl>
#include <QWidget>
#include <memory>

class QLabel;
class WebPreviewEngine;

// The web view of the preview (wbClipboardItem). The engine (WebEngineModule) is loaded and made on the first
// page shown, so start-up stays fast. Local pages (HTML items, .html/.xml files, the media page) are shown
// with scripts and plug-ins off and every request other than file: and data: refused, so a copied fragment
// cannot call home; a link clicked there opens in the desktop's browser. Sites (URL items) load normally.
// New windows are always refused. When the engine cannot be loaded, the view says why.
class PreviewWebView : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWebView(QWidget* parent = nullptr);
    ~PreviewWebView() override;

    void showLocalPage(const QUrl& url);
    void showSite(const QUrl& url);
    // Stops loading and shows about:blank.
    void clear();

    bool engineCreated() const { return m_engine != nullptr; }
    QUrl requestedUrl() const { return m_url; }
    bool localMode() const { return m_local; }
    // Requests refused since the engine was created (remote loads of local pages).
    int refusedRequests() const;

signals:
    // A page finished loading (the document-complete event).
    void loadFinished(bool ok);

private:
    bool ensureEngine();
    void load(const QUrl& url, bool local);

    std::unique_ptr<WebPreviewEngine> m_engine;
    QLabel* m_unavailable = nullptr;
    QUrl m_url;
    bool m_local = true;
};

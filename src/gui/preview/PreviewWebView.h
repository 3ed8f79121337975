#pragma once

#include <QUrl>
#include <QWidget>
#include <memory>

class QLabel;
class WebPreviewEngine;

// The web view of the preview (wbClipboardItem). The engine (WebEngineModule) is loaded and made on the first
// page shown, so start-up stays fast. Local pages (HTML items, .html/.xml files, the media page) are shown
// with scripts and plug-ins off and every request refused but data: and the page's own files, so a copied
// fragment can neither call home nor show another file of the computer; a link clicked there opens in the
// desktop's browser. Sites (URL items) load normally.
// New windows are always refused. When the engine cannot be loaded, the view says why.
class PreviewWebView : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWebView(QWidget* parent = nullptr);
    ~PreviewWebView() override;

    // files: the local files the page shows besides itself (the media page's file).
    void showLocalPage(const QUrl& url, const QList<QUrl>& files = {});
    void showSite(const QUrl& url);
    // Whether the view shows (or is loading) this site already.
    bool showsSite(const QUrl& url) const { return !m_local && m_url == url; }
    // Stops loading and shows about:blank.
    void clear();

    bool engineCreated() const { return m_engine != nullptr; }
    QUrl requestedUrl() const { return m_url; }
    bool localMode() const { return m_local; }
    // Requests refused since the engine was created (remote loads of local pages).
    int refusedRequests() const;
    // The address of the page shown now, after its redirects, with its fragment.
    QUrl currentUrl() const;
    // Certificates (PEM) a site may present although no authority of the system vouches for them.
    void trustCertificates(const QByteArray& pem);

signals:
    // A page finished loading (the document-complete event).
    void loadFinished(bool ok);

private:
    bool ensureEngine();
    void failLater();

    std::unique_ptr<WebPreviewEngine> m_engine;
    QLabel* m_unavailable = nullptr;
    QUrl m_url;
    bool m_local = true;
    QByteArray m_trusted;
};

/*
 * Wraps a web engine that is built on the first load and then kept for both local pages and sites.
 * Showing either goes through load, which sets the mode in three places before the page starts:
 * the filter, which judges requests, the page, which judges clicked links, and the engine
 * settings. clear puts filter, page and scripts back to the local rules before it loads the blank
 * page.
 */
#include "browse/PreviewWebView.h"

#include <QDesktopServices>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <atomic>

// Refuses every request of a local page whose scheme is not local.
class PreviewRequestFilter : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!m_localOnly.load()) return;
        // The about scheme is on the list for the blank page that clear loads.
        static const QStringList allowed = {QStringLiteral("file"), QStringLiteral("data"), QStringLiteral("about"),
                                            QStringLiteral("blob")};
        if (!allowed.contains(info.requestUrl().scheme().toLower())) {
            info.block(true);
            ++m_refused;
        }
    }
    std::atomic<bool> m_localOnly{true};
    std::atomic<int> m_refused{0};
};

class PreviewWebPage : public QWebEnginePage {
public:
    PreviewWebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}
    bool m_local = true;

protected:
    // Links that would open a new window do nothing.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        // Only clicked links are judged here: the load started by PreviewWebView, and a clicked
        // file link, go on to the base class.
        if (m_local && type == NavigationTypeLinkClicked && url.scheme() != QLatin1String("file")) {
            QDesktopServices::openUrl(url); // a local page's link opens in the browser, not here
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
};

PreviewWebView::PreviewWebView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("wbClipboardItem"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Both pointers are still null if nothing was shown, which delete accepts. The profile is a child
// of this widget and goes later, with the base class, taking the filter with it.
PreviewWebView::~PreviewWebView() {
    // The page goes before its profile.
    delete m_view;
    delete m_page;
}

int PreviewWebView::refusedRequests() const {
    return m_filter ? m_filter->m_refused.load() : 0;
}

void PreviewWebView::ensureEngine() {
    if (m_view) return;
    m_profile = new QWebEngineProfile(this); // off the record: nothing of the previews is kept on disk
    m_filter = new PreviewRequestFilter(m_profile);
    // Installed before the page exists, so that the page's first request already passes through
    // the filter.
    m_profile->setUrlRequestInterceptor(m_filter);
    // No parent, so the destructor decides when the page goes.
    m_page = new PreviewWebPage(m_profile, nullptr);
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("wbClipboardItemEngine"));
    m_view->setPage(m_page);
    layout()->addWidget(m_view);
    connect(m_page, &QWebEnginePage::loadFinished, this, &PreviewWebView::loadFinished);
}

void PreviewWebView::load(const QUrl& url, bool local) {
    ensureEngine();
    m_url = url;
    m_local = local;
    // Set before the load below, so that its first request is judged by the new mode.
    m_page->m_local = local;
    m_filter->m_localOnly = local;
    QWebEngineSettings* s = m_page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, !local);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
    m_page->load(url);
}

void PreviewWebView::showLocalPage(const QUrl& url) {
    load(url, true);
}

void PreviewWebView::showSite(const QUrl& url) {
    load(url, false);
}

void PreviewWebView::clear() {
    // Without an engine nothing is shown, and clearing must not create one.
    if (!m_view) return;
    m_page->triggerAction(QWebEnginePage::Stop);
    m_filter->m_localOnly = true;
    m_page->m_local = true;
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    m_url = QUrl(QStringLiteral("about:blank"));
    m_page->load(m_url);
}

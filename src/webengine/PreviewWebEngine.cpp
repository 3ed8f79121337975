// The preview's web engine, loaded by WebEngineModule when the first page is shown.
#include "preview/WebPreviewEngine.h"

#include <QDesktopServices>
#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <atomic>

namespace {
// Refuses every request of a local page whose scheme is not local.
class PreviewRequestFilter : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!m_localOnly.load()) return;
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
        if (m_local && type == NavigationTypeLinkClicked && url.scheme() != QLatin1String("file")) {
            QDesktopServices::openUrl(url); // a local page's link opens in the browser, not here
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
};

class PreviewWebEngine : public WebPreviewEngine {
public:
    PreviewWebEngine(QWidget* parent, std::function<void(bool)> loadFinished) {
        m_profile = new QWebEngineProfile(); // off the record: nothing of the previews is kept on disk
        m_filter = new PreviewRequestFilter(m_profile);
        m_profile->setUrlRequestInterceptor(m_filter);
        m_page = new PreviewWebPage(m_profile, nullptr);
        m_view = new QWebEngineView(parent);
        m_view->setObjectName(QStringLiteral("wbClipboardItemEngine"));
        m_view->setPage(m_page);
        QObject::connect(m_page, &QWebEnginePage::loadFinished, m_view, std::move(loadFinished));
    }
    ~PreviewWebEngine() override {
        // The view and the page go before their profile.
        delete m_view;
        delete m_page;
        delete m_profile;
    }

    QWidget* widget() override { return m_view; }
    int refusedRequests() const override { return m_filter->m_refused.load(); }

    void load(const QUrl& url, bool local) override {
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

    void clear() override {
        m_page->triggerAction(QWebEnginePage::Stop);
        m_filter->m_localOnly = true;
        m_page->m_local = true;
        m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        m_page->load(QUrl(QStringLiteral("about:blank")));
    }

private:
    QWebEngineProfile* m_profile = nullptr;
    PreviewRequestFilter* m_filter = nullptr;
    PreviewWebPage* m_page = nullptr;
    QWebEngineView* m_view = nullptr;
};
} // namespace

extern "C" Q_DECL_EXPORT WebPreviewEngine* BrimoraCreateWebPreviewEngine(QWidget* parent,
                                                                         std::function<void(bool)> loadFinished) {
    // The engine draws through Qt Quick on OpenGL; the loader has made the shared context already.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    return new PreviewWebEngine(parent, std::move(loadFinished));
}
static_assert(std::is_same_v<decltype(&BrimoraCreateWebPreviewEngine), CreateWebPreviewEngineFn>);

// The preview's web engine, loaded by WebEngineModule when the first page is shown.
#include "preview/WebPreviewEngine.h"

#include <QDesktopServices>
#include <QDir>
#include <QQuickWindow>
#include <QSslCertificate>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <atomic>
#include <mutex>

namespace {
// The local files a local page may show: the page itself and the files it was given. Compared by their
// cleaned paths, whatever the spelling of the address.
class LocalFiles {
public:
    void set(const QUrl& page, const QList<QUrl>& files) {
        QStringList paths{Path(page)};
        for (const QUrl& file : files)
            paths << Path(file);
        const std::lock_guard lock(m_mutex);
        m_paths = paths;
    }
    bool contains(const QUrl& url) const {
        const QString path = Path(url);
        const std::lock_guard lock(m_mutex);
        return m_paths.contains(path);
    }

private:
    static QString Path(const QUrl& url) { return QDir::cleanPath(url.toLocalFile()); }
    mutable std::mutex m_mutex; // asked on the engine's network thread
    QStringList m_paths;
};

bool IsLocalPageRequest(const QUrl& url, const LocalFiles& files) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("data") || scheme == QLatin1String("about") || scheme == QLatin1String("blob"))
        return true;
    return scheme == QLatin1String("file") && files.contains(url);
}

// Refuses every request of a local page that is not one of its own (a remote picture, another local file).
class PreviewRequestFilter : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!m_localOnly.load()) return;
        if (!IsLocalPageRequest(info.requestUrl(), m_files)) {
            info.block(true);
            ++m_refused;
        }
    }
    std::atomic<bool> m_localOnly{true};
    std::atomic<int> m_refused{0};
    LocalFiles m_files;
};

class PreviewWebPage : public QWebEnginePage {
public:
    PreviewWebPage(QWebEngineProfile* profile, const LocalFiles& files, QObject* parent)
        : QWebEnginePage(profile, parent), m_files(files) {}
    bool m_local = true;

protected:
    // Links that would open a new window do nothing.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (m_local && type == NavigationTypeLinkClicked && url.scheme() != QLatin1String("file")) {
            QDesktopServices::openUrl(url); // a local page's link opens in the browser, not here
            return false;
        }
        // A frame of a local page shows nothing that is not the page's own.
        if (m_local && !isMainFrame && !IsLocalPageRequest(url, m_files)) return false;
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

private:
    const LocalFiles& m_files;
};

class PreviewWebEngine : public WebPreviewEngine {
public:
    PreviewWebEngine(QWidget* parent, std::function<void(bool)> loadFinished) {
        m_profile = new QWebEngineProfile(); // off the record: nothing of the previews is kept on disk
        m_filter = new PreviewRequestFilter(m_profile);
        m_profile->setUrlRequestInterceptor(m_filter);
        m_page = new PreviewWebPage(m_profile, m_filter->m_files, nullptr);
        m_view = new QWebEngineView(parent);
        m_view->setObjectName(QStringLiteral("wbClipboardItemEngine"));
        m_view->setPage(m_page);
        QObject::connect(m_page, &QWebEnginePage::loadFinished, m_view, std::move(loadFinished));
        QObject::connect(m_page, &QWebEnginePage::certificateError, m_view, [this](QWebEngineCertificateError error) {
            const QList<QSslCertificate> chain = error.certificateChain();
            if (!chain.isEmpty() && m_trusted.contains(chain.first()))
                error.acceptCertificate();
            else
                error.rejectCertificate();
        });
    }
    ~PreviewWebEngine() override {
        // The view and the page go before their profile.
        delete m_view;
        delete m_page;
        delete m_profile;
    }

    QWidget* widget() override { return m_view; }
    int refusedRequests() const override { return m_filter->m_refused.load(); }
    QUrl currentUrl() const override { return m_page->url(); }
    void trustCertificates(const QByteArray& pem) override { m_trusted = QSslCertificate::fromData(pem, QSsl::Pem); }

    void loadLocalPage(const QUrl& page, const QList<QUrl>& files) override {
        m_filter->m_files.set(page, files);
        load(page, true);
    }
    void loadSite(const QUrl& url) override { load(url, false); }

    void clear() override {
        m_page->triggerAction(QWebEnginePage::Stop);
        m_filter->m_files.set(QUrl(), {});
        m_filter->m_localOnly = true;
        m_page->m_local = true;
        m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        m_page->load(QUrl(QStringLiteral("about:blank")));
    }

private:
    void load(const QUrl& url, bool local) {
        m_page->m_local = local;
        m_filter->m_localOnly = local;
        QWebEngineSettings* s = m_page->settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, !local);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::AutoLoadImages, true);
        s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
        m_page->load(url);
    }

    QWebEngineProfile* m_profile = nullptr;
    PreviewRequestFilter* m_filter = nullptr;
    PreviewWebPage* m_page = nullptr;
    QWebEngineView* m_view = nullptr;
    QList<QSslCertificate> m_trusted;
};
} // namespace

extern "C" Q_DECL_EXPORT WebPreviewEngine* BrimoraCreateWebPreviewEngine(QWidget* parent,
                                                                         std::function<void(bool)> loadFinished) {
    // The engine draws through Qt Quick on OpenGL; the loader has made the shared context already.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    return new PreviewWebEngine(parent, std::move(loadFinished));
}
static_assert(std::is_same_v<decltype(&BrimoraCreateWebPreviewEngine), CreateWebPreviewEngineFn>);

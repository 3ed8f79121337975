/*
 * Wraps a web engine that is created on the first page request; while there is none, the queries
 * return 0 or an empty address. Both show methods record the address and mode first, then hand the
 * page to the engine or, if it could not be created, report a failed load.
 */
#include "preview/PreviewWebView.h"

#include "i18n/Translator.h"
#include "preview/WebEngineModule.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

PreviewWebView::PreviewWebView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("wbClipboardItem"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// The engine's view goes before this widget's children.
PreviewWebView::~PreviewWebView() = default;

int PreviewWebView::refusedRequests() const {
    return m_engine ? m_engine->refusedRequests() : 0;
}

QUrl PreviewWebView::currentUrl() const {
    return m_engine ? m_engine->currentUrl() : QUrl();
}

void PreviewWebView::trustCertificates(const QByteArray& pem) {
    // Kept as well as passed on, since the certificates may arrive before the engine exists;
    // ensureEngine hands them over once it does.
    m_trusted = pem;
    if (m_engine) m_engine->trustCertificates(pem);
}

bool PreviewWebView::ensureEngine() {
    if (m_engine) return true;
    m_engine = WebEngineModule::Create(this, [this](bool ok) { emit loadFinished(ok); });
    if (m_engine) {
        if (!m_trusted.isEmpty()) m_engine->trustCertificates(m_trusted);
        layout()->addWidget(m_engine->widget());
        return true;
    }
    // Creation is tried again on each page shown, but the label is added and the warning logged
    // only the first time.
    if (!m_unavailable) {
        qWarning("The web preview could not be loaded: %s", qUtf8Printable(WebEngineModule::errorText()));
        m_unavailable = new QLabel(this);
        m_unavailable->setObjectName(QStringLiteral("lblWebPreviewUnavailable"));
        m_unavailable->setWordWrap(true);
        m_unavailable->setAlignment(Qt::AlignCenter);
        m_unavailable->setText(Tr("This item cannot be shown: the web preview could not be loaded.") + u'\n' +
                               WebEngineModule::errorText());
        layout()->addWidget(m_unavailable);
    }
    return false;
}

void PreviewWebView::showLocalPage(const QUrl& url, const QList<QUrl>& files) {
    m_url = url;
    m_local = true;
    if (ensureEngine())
        m_engine->loadLocalPage(url, files);
    else
        failLater();
}

void PreviewWebView::showSite(const QUrl& url) {
    m_url = url;
    m_local = false;
    if (ensureEngine())
        m_engine->loadSite(url);
    else
        failLater();
}

void PreviewWebView::failLater() {
    // Told as a page that failed, once the caller has returned, as the engine would.
    QTimer::singleShot(0, this, [this] { emit loadFinished(false); });
}

void PreviewWebView::clear() {
    m_url = QUrl(QStringLiteral("about:blank"));
    // Local mode makes showsSite false for every address, so a site shown before the clear no
    // longer counts as shown.
    m_local = true;
    if (m_engine) m_engine->clear();
}

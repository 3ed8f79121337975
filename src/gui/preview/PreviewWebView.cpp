#include "preview/PreviewWebView.h"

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

bool PreviewWebView::ensureEngine() {
    if (m_engine) return true;
    m_engine = WebEngineModule::Create(this, [this](bool ok) { emit loadFinished(ok); });
    if (m_engine) {
        layout()->addWidget(m_engine->widget());
        return true;
    }
    if (!m_unavailable) {
        qWarning("The web preview could not be loaded: %s", qUtf8Printable(WebEngineModule::errorText()));
        m_unavailable = new QLabel(this);
        m_unavailable->setObjectName(QStringLiteral("lblWebPreviewUnavailable"));
        m_unavailable->setWordWrap(true);
        m_unavailable->setAlignment(Qt::AlignCenter);
        m_unavailable->setText(tr("This item cannot be shown: the web preview could not be loaded.\n%1")
                                   .arg(WebEngineModule::errorText()));
        layout()->addWidget(m_unavailable);
    }
    return false;
}

void PreviewWebView::load(const QUrl& url, bool local) {
    m_url = url;
    m_local = local;
    if (!ensureEngine()) {
        // Told as a page that failed, once the caller has returned, as the engine would.
        QTimer::singleShot(0, this, [this] { emit loadFinished(false); });
        return;
    }
    m_engine->load(url, local);
}

void PreviewWebView::showLocalPage(const QUrl& url) {
    load(url, true);
}

void PreviewWebView::showSite(const QUrl& url) {
    load(url, false);
}

void PreviewWebView::clear() {
    if (!m_engine) return;
    m_url = QUrl(QStringLiteral("about:blank"));
    m_local = true;
    m_engine->clear();
}

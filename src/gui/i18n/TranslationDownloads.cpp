/*
 * Runs the translation server's calls on a worker thread, one job at a time. getList and download
 * return false while busy; otherwise they give run the work, which fills a shared result, and a
 * done step, which emits that result on this object's thread.
 */
#include "i18n/TranslationDownloads.h"

#include "platform/NetworkState.h"

TranslationDownloads::TranslationDownloads(NetworkState& network, QString serverUrl,
                                           std::function<QString()> settingsFolder, QObject* parent)
    : QObject(parent), m_network(network), m_server(serverUrl), m_serverUrl(serverUrl),
      m_settingsFolder(std::move(settingsFolder)) {}

TranslationDownloads::~TranslationDownloads() {
    // The worker uses m_server and m_cancel, so it is told to stop and then waited for before the
    // members go.
    m_cancel = true;
    if (m_thread) m_thread->wait();
}

bool TranslationDownloads::IsConnected() {
    return m_network.IsConnected(m_serverUrl);
}

void TranslationDownloads::run(std::function<void()> work, std::function<void()> done) {
    m_cancel = false;
    m_thread.reset(QThread::create(std::move(work)));
    connect(m_thread.get(), &QThread::finished, this, [this, done = std::move(done)] {
        // The thread object goes after its own signal has been handled.
        m_thread.release()->deleteLater();
        // m_thread is already empty here, so a slot reached through done can start another run.
        done();
    });
    m_thread->start();
}

bool TranslationDownloads::getList() {
    if (busy()) return false;
    auto result = std::make_shared<TranslationServer::ListResult>();
    run([this, result] { *result = m_server.FetchList(&m_cancel); }, [this, result] { emit listFetched(*result); });
    return true;
}

bool TranslationDownloads::download(const QStringList& names) {
    if (busy()) return false;
    auto result = std::make_shared<TranslationServer::DownloadResult>();
    // Read on the caller's thread; the worker gets its own copy.
    const QString folder = m_settingsFolder();
    run(
        [this, result, names, folder] {
            *result = m_server.Download(names, folder, &m_cancel, [this, names](int index) {
                // Not run once this object is gone (it is the context).
                QMetaObject::invokeMethod(
                    this, [this, index, name = names[index]] { emit downloading(index, name); }, Qt::QueuedConnection);
            });
        },
        [this, result] { emit downloadFinished(*result); });
    return true;
}

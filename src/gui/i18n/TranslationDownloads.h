#pragma once

#include "i18n/TranslationServer.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class NetworkState;

// The requests of the settings dialog's "Translations" tab, one at a time on a worker thread so that the
// window keeps answering: the list of languages and the download of their files into the settings folder.
// Results come on the thread that made the object. Destroying it cancels the request and waits for it.
class TranslationDownloads : public QObject {
    Q_OBJECT
public:
    TranslationDownloads(NetworkState& network, QString serverUrl, std::function<QString()> settingsFolder,
                         QObject* parent = nullptr);
    ~TranslationDownloads() override;

    bool IsConnected();
    bool busy() const { return m_thread != nullptr; }

    // Each returns false (and starts nothing) while another request runs.
    bool getList();
    bool download(const QStringList& names);
    // Ends the running request early; its result still comes (cancelled), with what was done before.
    void cancel() { m_cancel = true; }

signals:
    void listFetched(const TranslationServer::ListResult& result);
    // Before the download of names[index].
    void downloading(int index, const QString& name);
    void downloadFinished(const TranslationServer::DownloadResult& result);

private:
    void run(std::function<void()> work, std::function<void()> done);

    NetworkState& m_network;
    TranslationServer m_server;
    QString m_serverUrl;
    std::function<QString()> m_settingsFolder;
    std::atomic_bool m_cancel{false};
    std::unique_ptr<QThread> m_thread;
};

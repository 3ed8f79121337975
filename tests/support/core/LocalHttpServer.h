#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>

// A small HTTP server on 127.0.0.1 for tests of the program's requests: answers GET and POST requests from a
// table of paths, one connection at a time, on its own thread, and keeps what each request sent. Silent, it
// accepts connections and never answers.
class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();

    // Serves body for path ("/version.txt"); a path not in the table answers 404.
    void serve(const QString& path, const QByteArray& body, int status = 200);
    void remove(const QString& path);
    void setSilent(bool silent) { m_silent = silent; }

    bool isListening() const { return m_socket >= 0; }
    QString url() const;               // "http://127.0.0.1:PORT/"
    QStringList requests() const;      // the paths asked for, with their queries
    QList<QByteArray> bodies() const;  // each request's body (empty for a GET)
    QList<QByteArray> headers() const; // each request's line and headers

private:
    void run();
    void answer(int client);

    int m_socket = -1;
    int m_port = 0;
    std::atomic_bool m_stop{false};
    std::atomic_bool m_silent{false};
    mutable std::mutex m_mutex;
    QMap<QString, QPair<int, QByteArray>> m_files;
    QStringList m_requests;
    QList<QByteArray> m_bodies, m_headers;
    std::thread m_thread;
};

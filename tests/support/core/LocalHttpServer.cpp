/*
 * Runs a one-thread HTTP server whose answers come from a table that the test may change while it
 * runs. The constructor binds a loopback socket and starts the thread, which polls for a
 * connection, reads one request, records it and replies before it takes the next. The table and
 * the recorded requests are shared with the test's thread and guarded by one mutex, while the stop
 * and silent flags are atomic. The destructor stops the thread before it closes the listening
 * socket.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

LocalHttpServer::LocalHttpServer() {
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0 from the initialiser, so the system picks a free one and getsockname reads
    // it back for url().
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_socket, 8) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (m_socket >= 0) ::close(m_socket);
        m_socket = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    // Started last, because run() needs a socket that is already listening.
    m_thread = std::thread([this] { run(); });
}

LocalHttpServer::~LocalHttpServer() {
    // The flag must be set before the join, or run() would never return. The socket is closed only
    // after that, as the thread still polls it.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_socket >= 0) ::close(m_socket);
}

void LocalHttpServer::serve(const QString& path, const QByteArray& body, int status) {
    std::lock_guard lock(m_mutex);
    m_files[path] = {status, body};
}

void LocalHttpServer::remove(const QString& path) {
    std::lock_guard lock(m_mutex);
    m_files.remove(path);
}

QString LocalHttpServer::url() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

QList<QByteArray> LocalHttpServer::bodies() const {
    std::lock_guard lock(m_mutex);
    return m_bodies;
}

QList<QByteArray> LocalHttpServer::headers() const {
    std::lock_guard lock(m_mutex);
    return m_headers;
}

QStringList LocalHttpServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LocalHttpServer::run() {
    while (!m_stop) {
        pollfd wait{m_socket, POLLIN, 0};
        // The 50 ms limit lets the loop notice m_stop even when no client connects.
        if (::poll(&wait, 1, 50) <= 0) continue;
        const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        if (m_silent) {
            // Holds the connection open without a word until the test ends.
            while (!m_stop && m_silent)
                ::usleep(20000);
        } else {
            answer(client);
        }
        ::close(client);
    }
}

void LocalHttpServer::answer(int client) {
    QByteArray request;
    char buffer[4096];
    while (!request.contains("\r\n\r\n") && !m_stop) {
        pollfd wait{client, POLLIN, 0};
        if (::poll(&wait, 1, 50) <= 0) continue;
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0) return;
        request.append(buffer, n);
    }
    // A POST's body, as long as its Content-Length says.
    const qsizetype headerEnd = request.indexOf("\r\n\r\n") + 4;
    qsizetype length = 0;
    // "content-length:" has 15 characters, so "Content-Length: 12" leaves 12 after trimming.
    // Without this header the length stays 0 and no body is awaited.
    for (const QByteArray& line : request.left(headerEnd).split('\n'))
        if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
    while (request.size() - headerEnd < length && !m_stop) {
        pollfd wait{client, POLLIN, 0};
        if (::poll(&wait, 1, 50) <= 0) continue;
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0) return;
        request.append(buffer, n);
    }
    // "GET /version.txt?a=1 HTTP/1.1" gives "/version.txt?a=1" as its second word. The query is
    // part of the table key too.
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = words.size() >= 2 ? QString::fromLatin1(words[1]) : QString();
    QPair<int, QByteArray> file{404, QByteArrayLiteral("not found")};
    {
        // The request is recorded before the reply goes out, so a client that has its answer will
        // find it in requests(). The lock is released before the sending, which may block.
        std::lock_guard lock(m_mutex);
        m_requests << path;
        m_bodies << request.mid(headerEnd);
        m_headers << request.left(headerEnd);
        file = m_files.value(path, file);
    }
    const QByteArray reply = "HTTP/1.1 " + QByteArray::number(file.first) +
                             " X\r\nContent-Length: " + QByteArray::number(file.second.size()) +
                             "\r\nConnection: close\r\n\r\n" + file.second;
    for (qsizetype sent = 0; sent < reply.size();) {
        // send may take only part of the reply, hence the loop. MSG_NOSIGNAL keeps a client that
        // hung up from ending the test program with SIGPIPE.
        const ssize_t n = ::send(client, reply.constData() + sent, size_t(reply.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += n;
    }
}

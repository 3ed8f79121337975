#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>

// Limits of one request.
struct HttpOptions {
    int connectTimeoutSeconds = 15;
    // A server that sends nothing for this long has stopped answering: the request ends as unreachable.
    int stallSeconds = 30;
    // Larger answers are refused (-1: no limit).
    qint64 maxBytes = -1;
    // Set from another thread to end the request early.
    const std::atomic_bool* cancel = nullptr;
};

struct HttpResult {
    bool ok = false;
    bool cancelled = false;
    QString error; // why the request failed, for the user
};

// A blocking HTTP(S) GET with libcurl: certificate checks on, redirects followed within http and https, an
// answer of 400 or more is a failure. Runs off the window's thread; one call per request, any thread.
class HttpGet {
public:
    // Receives the answer's bytes as they arrive; false stops the request.
    using Sink = std::function<bool(const char* data, qint64 size)>;

    static HttpResult Fetch(const QString& url, const Sink& sink, const HttpOptions& options = {});
    static HttpResult FetchBytes(const QString& url, QByteArray* body, const HttpOptions& options = {});
};

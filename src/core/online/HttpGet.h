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
    // The authorities servers are verified against, in place of the system's (a test's own; empty: the
    // system's). Verification itself is never turned off.
    QString certificateFile;
};

// What a POST sends: body as it is, or, when fileField is set, a multipart/form-data upload of one file.
struct HttpPostBody {
    QByteArray body;
    QByteArray fileField;
    QString fileName;
    QByteArray fileBytes;
    QByteArray fileType;
};

struct HttpResult {
    bool ok = false;
    bool cancelled = false;
    QString error; // why the request failed, for the user
};

// Blocking HTTP(S) requests with libcurl. A GET: certificate checks on, redirects followed within http and https, an
// answer of 400 or more is a failure. Runs off the window's thread; one call per request, any thread.
class HttpGet {
public:
    // Receives the answer's bytes as they arrive; false stops the request.
    using Sink = std::function<bool(const char* data, qint64 size)>;

    static HttpResult Fetch(const QString& url, const Sink& sink, const HttpOptions& options = {});
    static HttpResult FetchBytes(const QString& url, QByteArray* body, const HttpOptions& options = {});
    // A POST to a service that tells a refusal in its answer: the answer and its status come back whatever the
    // status is (ok means an answer arrived).
    static HttpResult Post(const QString& url, const HttpPostBody& body, QByteArray* answer, int* status,
                           const HttpOptions& options = {});
};

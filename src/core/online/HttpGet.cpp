#include "online/HttpGet.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

struct Transfer {
    const HttpGet::Sink* sink = nullptr;
    const HttpOptions* options = nullptr;
    qint64 received = 0;
    bool tooLarge = false;
    bool refusedBySink = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const qint64 bytes = qint64(size * count);
    transfer->received += bytes;
    if (transfer->options->maxBytes >= 0 && transfer->received > transfer->options->maxBytes) {
        transfer->tooLarge = true;
        return 0;
    }
    if (!(*transfer->sink)(data, bytes)) {
        transfer->refusedBySink = true;
        return 0;
    }
    return size * count;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<const Transfer*>(user);
    return transfer->options->cancel && transfer->options->cancel->load() ? 1 : 0;
}

struct EasyFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

void InitialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

HttpResult HttpGet::Fetch(const QString& url, const Sink& sink, const HttpOptions& options) {
    InitialiseOnce();
    HttpResult result;
    const std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
    if (!curl) {
        result.error = QStringLiteral("The network library cannot start a request.");
        return result;
    }
    Transfer transfer;
    transfer.sink = &sink;
    transfer.options = &options;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray address = url.toUtf8();
    const QByteArray agent = QByteArrayLiteral("Brimora/") + BRIMORA_VERSION;
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, address.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L); // requests run on worker threads
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(options.connectTimeoutSeconds));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(options.stallSeconds));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl_easy_perform(h);
    if (code == CURLE_OK) {
        result.ok = true;
        return result;
    }
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        result.cancelled = true;
        result.error = QStringLiteral("The request was cancelled.");
    } else if (transfer.tooLarge) {
        result.error = QStringLiteral("The answer of %1 is larger than %2 bytes.").arg(url).arg(options.maxBytes);
    } else if (transfer.refusedBySink) {
        result.error = QStringLiteral("The answer of %1 could not be stored.").arg(url);
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        result.error = QStringLiteral("%1 did not answer in time.").arg(url);
    } else {
        const QString detail =
            errorBuffer[0] ? QString::fromUtf8(errorBuffer).trimmed() : QString::fromUtf8(curl_easy_strerror(code));
        result.error = QStringLiteral("%1: %2").arg(url, detail);
    }
    return result;
}

HttpResult HttpGet::FetchBytes(const QString& url, QByteArray* body, const HttpOptions& options) {
    body->clear();
    return Fetch(
        url,
        [body](const char* data, qint64 size) {
            body->append(data, size);
            return true;
        },
        options);
}

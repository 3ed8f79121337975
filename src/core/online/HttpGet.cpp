/*
 * Runs one blocking libcurl request per call. Fetch, FetchBytes and Post choose where the answer's
 * bytes go and what is added to the settings; Perform sets up the handle, runs it and turns curl's
 * code into an HttpResult. During the run libcurl calls WriteBody and Progress, which both work
 * through the Transfer on Perform's stack. WriteBody notes there why it stopped a request, so that
 * the error text can name the cause.
 */
#include "online/HttpGet.h"

#include "i18n/Translator.h"

#include <QFile>
#include <curl/curl.h>
#include <functional>
#include <memory>
#include <mutex>

namespace {

// What the callbacks share with Perform during one request. sink and options point at the caller's
// objects, which stay alive because the call blocks.
struct Transfer {
    const HttpGet::Sink* sink = nullptr;
    const HttpOptions* options = nullptr;
    qint64 received = 0;
    bool tooLarge = false;
    bool refusedBySink = false;
};

// libcurl ends the transfer when the returned size differs from the size it handed over, so
// returning 0 stops it.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const qint64 bytes = qint64(size * count);
    transfer->received += bytes;
    // The limit is checked before the sink sees the block, so the sink gets at most maxBytes: with
    // a limit of 4096 and 4000 bytes received, a block of 200 makes 4200 and is refused whole.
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

// A nonzero result makes curl_easy_perform end with CURLE_ABORTED_BY_CALLBACK. libcurl also calls
// this while no data arrives, so a cancel takes effect on a silent server too.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<const Transfer*>(user);
    return transfer->options->cancel && transfer->options->cancel->load() ? 1 : 0;
}

struct EasyFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// Requests may start on several threads at the same time; call_once lets one of them initialise
// libcurl while the others wait for it to finish.
void InitialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct MimeFree {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

// One request: the settings every request shares, then configure's own; failOnError makes an answer of 400 or
// more a failure.
HttpResult Perform(const QString& url, const HttpGet::Sink& sink, const HttpOptions& options, bool failOnError,
                   const std::function<void(CURL*)>& configure, long* status) {
    InitialiseOnce();
    HttpResult result;
    const std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
    if (!curl) {
        result.error = Tr("The network library cannot start a request.");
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
    curl_easy_setopt(h, CURLOPT_FAILONERROR, failOnError ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L); // requests run on worker threads
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(options.connectTimeoutSeconds));
    // Less than 1 byte per second over stallSeconds ends the request as timed out. The total time
    // has no limit here, so a slow but steady download may go on.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(options.stallSeconds));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    // libcurl calls Progress only with this option at 0; at its default of 1 a cancel would go
    // unnoticed.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    const QByteArray certificates = QFile::encodeName(options.certificateFile);
    if (!certificates.isEmpty()) curl_easy_setopt(h, CURLOPT_CAINFO, certificates.constData());
    if (configure) configure(h);

    const CURLcode code = curl_easy_perform(h);
    if (code == CURLE_OK) {
        if (status) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, status);
        result.ok = true;
        return result;
    }
    // Both refusals in WriteBody come back as the same curl write error, so the flags, not the
    // code, select their texts.
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        result.cancelled = true;
        result.error = Tr("The request was cancelled.");
    } else if (transfer.tooLarge) {
        result.error = Tr("The answer of %1 is larger than %2 bytes.").arg(url).arg(options.maxBytes);
    } else if (transfer.refusedBySink) {
        result.error = Tr("The answer of %1 could not be stored.").arg(url);
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        result.error = Tr("%1 did not answer in time.").arg(url);
    } else {
        const QString detail =
            errorBuffer[0] ? QString::fromUtf8(errorBuffer).trimmed() : QString::fromUtf8(curl_easy_strerror(code));
        result.error = QStringLiteral("%1: %2").arg(url, detail);
    }
    return result;
}

} // namespace

HttpResult HttpGet::Fetch(const QString& url, const Sink& sink, const HttpOptions& options) {
    return Perform(url, sink, options, true, {}, nullptr);
}

HttpResult HttpGet::FetchBytes(const QString& url, QByteArray* body, const HttpOptions& options) {
    // The sink appends, so old content has to go first. After a failed request body may hold the
    // part that arrived before the failure.
    body->clear();
    return Fetch(
        url,
        [body](const char* data, qint64 size) {
            body->append(data, size);
            return true;
        },
        options);
}

HttpResult HttpGet::Post(const QString& url, const HttpPostBody& body, QByteArray* answer, int* status,
                         const HttpOptions& options) {
    answer->clear();
    const Sink sink = [answer](const char* data, qint64 size) {
        answer->append(data, size);
        return true;
    };
    // Declared outside the lambda because the handle reads the form during curl_easy_perform,
    // after the lambda has returned.
    std::unique_ptr<curl_mime, MimeFree> mime;
    const QByteArray fileName = body.fileName.toUtf8();
    long code = 0;
    const HttpResult result = Perform(
        url, sink, options, false,
        [&](CURL* h) {
            if (body.fileField.isEmpty()) {
                // The explicit size lets a body containing zero bytes go out whole. libcurl does
                // not copy the data set with POSTFIELDS, so body must stay unchanged until Perform
                // returns.
                curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, long(body.body.size()));
                curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.body.constData());
                return;
            }
            mime.reset(curl_mime_init(h));
            curl_mimepart* part = curl_mime_addpart(mime.get());
            curl_mime_name(part, body.fileField.constData());
            curl_mime_filename(part, fileName.constData());
            curl_mime_data(part, body.fileBytes.constData(), size_t(body.fileBytes.size()));
            if (!body.fileType.isEmpty()) curl_mime_type(part, body.fileType.constData());
            curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
        },
        &code);
    // Perform fills code only when an answer arrived, so a failed request gives a status of 0.
    if (status) *status = int(code);
    return result;
}

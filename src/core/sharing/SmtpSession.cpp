#include "sharing/SmtpSession.h"

#include "i18n/Translator.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

struct Session {
    const QByteArray* message = nullptr;
    qint64 sent = 0;
    const SmtpOptions* options = nullptr;
    QByteArray partial;     // a reply line not yet ended
    QStringList replyLines; // the reply being read
    QString lastReply;      // the last whole reply of the server
    QString firstRefusal;   // the first reply with a code of 400 or more
    bool mailFromSent = false;
};

size_t ReadMessage(char* buffer, size_t size, size_t count, void* user) {
    auto* s = static_cast<Session*>(user);
    const qint64 left = s->message->size() - s->sent;
    const qint64 n = std::min<qint64>(left, qint64(size * count));
    memcpy(buffer, s->message->constData() + s->sent, size_t(n));
    s->sent += n;
    return size_t(n);
}

void ReadReplyLine(Session* s, const QByteArray& line) {
    const QString text = QString::fromUtf8(line).trimmed();
    if (text.isEmpty()) return;
    s->replyLines << text;
    // "250-..." continues the reply, "250 ..." (or a bare code) ends it.
    if (text.size() <= 3 || text.at(3) != u'-') {
        s->lastReply = s->replyLines.join(u'\n');
        s->replyLines.clear();
        if (s->firstRefusal.isEmpty() && (text.startsWith(u'4') || text.startsWith(u'5')))
            s->firstRefusal = s->lastReply;
    }
}

int Debug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* s = static_cast<Session*>(user);
    if (type == CURLINFO_HEADER_IN) {
        s->partial.append(data, qsizetype(size));
        qsizetype end;
        while ((end = s->partial.indexOf('\n')) >= 0) {
            ReadReplyLine(s, s->partial.left(end));
            s->partial.remove(0, end + 1);
        }
    } else if (type == CURLINFO_HEADER_OUT) {
        // Only the command's name is looked at: an AUTH line carries the password.
        if (size >= 9 && qstrnicmp(data, "MAIL FROM", 9) == 0) s->mailFromSent = true;
    }
    return 0;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* s = static_cast<const Session*>(user);
    return s->options->cancel && s->options->cancel->load() ? 1 : 0;
}

struct EasyFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void InitialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString LoginFailure(CURLcode code, const char* errorBuffer, bool passwordNeedsEncryption) {
    switch (code) {
    case CURLE_USE_SSL_FAILED:
        if (passwordNeedsEncryption)
            return Tr("The server offers no encrypted connection, and the password is never sent unencrypted. "
                      "Turn on SSL, or ask your provider for a server that offers STARTTLS.");
        return Tr("The server offers no encrypted connection.");
    case CURLE_PEER_FAILED_VERIFICATION:
        return Tr("The server's certificate could not be verified.");
    case CURLE_OPERATION_TIMEDOUT:
        return Tr("The server did not answer in time.");
    case CURLE_COULDNT_RESOLVE_HOST:
        return Tr("The server's name is not known.");
    case CURLE_COULDNT_CONNECT:
        return Tr("The server cannot be reached.");
    default:
        break;
    }
    return errorBuffer[0] ? QString::fromUtf8(errorBuffer).trimmed() : QString::fromUtf8(curl_easy_strerror(code));
}

bool IsLoopbackIPv4(const QString& host) {
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4) return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int v = part.toInt(&ok);
        if (!ok || v < 0 || v > 255) return false;
    }
    return parts.first() == QLatin1String("127");
}

} // namespace

bool SmtpSession::IsThisMachine(const QString& host) {
    QString h = host.trimmed().toLower();
    if (h.startsWith(u'[') && h.endsWith(u']')) h = h.mid(1, h.size() - 2);
    if (h.endsWith(u'.')) h.chop(1);
    return h == QLatin1String("localhost") || h.endsWith(QLatin1String(".localhost")) || h == QLatin1String("::1") ||
           IsLoopbackIPv4(h);
}

bool SmtpSession::PasswordNeedsEncryption(const SmtpAccount& account) {
    return !account.ssl && !account.password.isEmpty() && !IsThisMachine(account.host);
}

SmtpResult SmtpSession::Send(const SmtpAccount& account, const QString& fromAddress, const QStringList& recipients,
                             const QByteArray& message, const SmtpOptions& options) {
    InitialiseOnce();
    SmtpResult result;
    const std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
    if (!curl) {
        result.reason = Tr("The network library cannot start a session.");
        return result;
    }
    CURL* h = curl.get();
    Session session;
    session.message = &message;
    session.options = &options;

    QString host = account.host.trimmed();
    if (host.contains(u':') && !host.startsWith(u'[')) host = u'[' + host + u']';
    const QByteArray url = ((account.ssl ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + host + u':' +
                            QString::number(account.port))
                               .toUtf8();
    const QByteArray user = account.user.toUtf8(), password = account.password.toUtf8();
    const QByteArray from = '<' + fromAddress.toUtf8() + '>';
    std::unique_ptr<curl_slist, ListFree> rcpt;
    for (const QString& r : recipients) {
        const QByteArray address = '<' + r.toUtf8() + '>';
        rcpt.reset(curl_slist_append(rcpt.release(), address.constData()));
    }
    const bool needsEncryption = PasswordNeedsEncryption(account);
    QString caFile = options.caFile;
    if (caFile.isEmpty()) caFile = qEnvironmentVariable("SSL_CERT_FILE");
    const QByteArray ca = caFile.toLocal8Bit();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::unique_ptr<curl_slist, ListFree> resolve;
    QList<QByteArray> resolveEntries;
    for (const QString& entry : options.resolve) {
        resolveEntries << entry.toUtf8();
        resolve.reset(curl_slist_append(resolve.release(), resolveEntries.last().constData()));
    }

    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L); // sessions run on worker threads
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    // Without SSL: STARTTLS when offered; required when the password would otherwise cross the network.
    if (!account.ssl) curl_easy_setopt(h, CURLOPT_USE_SSL, long(needsEncryption ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
    if (!password.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }
    if (resolve) curl_easy_setopt(h, CURLOPT_RESOLVE, resolve.get());
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, ReadMessage);
    curl_easy_setopt(h, CURLOPT_READDATA, &session);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(options.connectTimeoutSeconds));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(options.responseTimeoutSeconds));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(options.responseTimeoutSeconds));
    // The debug stream is where the server's replies are read; nothing of it is written anywhere.
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, Debug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &session);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &session);

    const CURLcode code = curl_easy_perform(h);
    if (code == CURLE_OK) {
        result.outcome = SmtpResult::Sent;
        return result;
    }
    // A refused log-in, or a refusal after MAIL FROM, is the server's answer; anything before is no login.
    if (code == CURLE_LOGIN_DENIED || (session.mailFromSent && code != CURLE_ABORTED_BY_CALLBACK)) {
        result.outcome = SmtpResult::Refused;
        result.reply = session.firstRefusal.isEmpty() ? session.lastReply : session.firstRefusal;
        if (code == CURLE_OPERATION_TIMEDOUT || result.reply.isEmpty())
            result.reply = LoginFailure(code, errorBuffer, needsEncryption);
        return result;
    }
    result.outcome = SmtpResult::LoginFailed;
    result.reason = code == CURLE_ABORTED_BY_CALLBACK ? Tr("The session was cancelled.")
                                                      : LoginFailure(code, errorBuffer, needsEncryption);
    return result;
}

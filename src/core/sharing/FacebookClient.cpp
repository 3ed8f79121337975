#include "sharing/FacebookClient.h"

#include "i18n/Translator.h"

#include <QFile>
#include <QFileInfo>

FacebookClient::FacebookClient(FacebookEndpoints endpoints, HttpOptions http)
    : m_endpoints(std::move(endpoints)), m_http(std::move(http)) {}

QByteArray FacebookClient::TextPostBody(const QString& text) {
    return "message=" + UrlEncodeBytes(text.toUtf8()).toLatin1() + "\r\n";
}

FacebookClient::Result FacebookClient::ExchangeToken(const QString& shortLivedToken,
                                                     const std::atomic_bool* cancel) const {
    HttpOptions options = m_http;
    options.cancel = cancel ? cancel : m_http.cancel; // the caller's, else the client's own
    options.maxBytes = 64 * 1024;
    Result result;
    QByteArray answer;
    const HttpResult sent = HttpGet::FetchBytes(m_endpoints.tokenExchangeUrl(shortLivedToken), &answer, options);
    if (!sent.ok) {
        // The address holds the application's secret: the reason is told without it.
        result.error = Tr("The sign-in could not be renewed for a long time (%1).")
                           .arg(sent.cancelled ? Tr("cancelled") : sent.error.section(QStringLiteral(": "), -1));
        return result;
    }
    result.token = ParseExchangedToken(answer, &result.error);
    result.status = result.token.isEmpty() ? Result::Status::Refused : Result::Status::Done;
    return result;
}

FacebookClient::Result FacebookClient::post(const QString& url, const HttpPostBody& body,
                                            const std::atomic_bool* cancel) const {
    HttpOptions options = m_http;
    options.cancel = cancel ? cancel : m_http.cancel; // the caller's, else the client's own
    options.maxBytes = 1024 * 1024;
    Result result;
    QByteArray answer;
    int status = 0;
    const HttpResult sent = HttpGet::Post(url, body, &answer, &status, options);
    if (!sent.ok) {
        // The address holds the token: the reason is told without it.
        result.error =
            sent.cancelled
                ? Tr("The post was cancelled.")
                : Tr("Facebook could not be reached (%1).").arg(sent.error.section(QStringLiteral(": "), -1));
        return result;
    }
    if (IsRefusedAnswer(answer)) {
        result.status = Result::Status::Refused;
        result.error = Tr("Facebook refused the post.");
        return result;
    }
    if (status >= 400) {
        result.error = Tr("Facebook answered the post with status %1.").arg(status);
        return result;
    }
    result.status = Result::Status::Done;
    return result;
}

FacebookClient::Result FacebookClient::PostText(const QString& token, const QString& text,
                                                const std::atomic_bool* cancel) const {
    HttpPostBody body;
    body.body = TextPostBody(text);
    return post(m_endpoints.feedUrl(token), body, cancel);
}

FacebookClient::Result FacebookClient::PostPhoto(const QString& token, const QString& filePath,
                                                 const std::atomic_bool* cancel) const {
    Result result;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = Tr("The picture %1 cannot be read: %2").arg(filePath, file.errorString());
        return result;
    }
    if (file.size() > MaxPhotoBytes) {
        result.error = Tr("The picture %1 is too large to share.").arg(filePath);
        return result;
    }
    HttpPostBody body;
    body.fileField = "source";
    body.fileName = QFileInfo(filePath).fileName();
    body.fileBytes = file.readAll();
    body.fileType = "Application/octet-string";
    return post(m_endpoints.photosUrl(token), body, cancel);
}

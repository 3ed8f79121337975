#include "sharing/FacebookApi.h"

#include "i18n/Translator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace {
QString WithoutTrailingSlash(QString host) {
    host = host.trimmed();
    while (host.endsWith(u'/'))
        host.chop(1);
    return host;
}
} // namespace

QString FacebookEndpoints::loginSuccessPage() const {
    return WithoutTrailingSlash(webHost) + QStringLiteral("/connect/login_success.html");
}

QString FacebookEndpoints::signInUrl() const {
    // The redirect address goes into the query whole, as the service expects it.
    return WithoutTrailingSlash(webHost) + QStringLiteral("/dialog/oauth/?client_id=") + appId +
           QStringLiteral("&redirect_uri=") + loginSuccessPage() + QStringLiteral("&response_type=token&scope=") +
           scope;
}

QString FacebookEndpoints::tokenExchangeUrl(const QString& shortLivedToken) const {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), appId);
    query.addQueryItem(QStringLiteral("client_secret"), appSecret);
    query.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("fb_exchange_token"));
    query.addQueryItem(QStringLiteral("fb_exchange_token"), shortLivedToken);
    return WithoutTrailingSlash(graphHost) + QStringLiteral("/oauth/access_token?") +
           query.toString(QUrl::FullyEncoded);
}

QString FacebookEndpoints::feedUrl(const QString& token) const {
    return WithoutTrailingSlash(graphHost) + QStringLiteral("/me/feed?access_token=") + token;
}

QString FacebookEndpoints::photosUrl(const QString& token) const {
    return WithoutTrailingSlash(graphHost) + QStringLiteral("/me/photos?access_token=") + token;
}

bool IsUsableToken(const QString& token) {
    if (token.isEmpty() || token.size() > 4096) return false;
    return std::all_of(token.begin(), token.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
               c == u'_' || c == u'.';
    });
}

SignInRedirect ParseSignInRedirect(const QString& url) {
    SignInRedirect redirect;
    static const QString marker = QStringLiteral("#access_token=");
    const qsizetype at = url.indexOf(marker);
    if (at < 0) return redirect;
    redirect.carriesToken = true;
    const qsizetype start = at + marker.size();
    const qsizetype end = url.indexOf(u'&', start);
    redirect.token = end < 0 ? QString() : url.mid(start, end - start);
    const qsizetype lifetimeAt = url.indexOf(QStringLiteral("expires_in="), 0, Qt::CaseInsensitive);
    bool number = false;
    if (lifetimeAt >= 0) {
        // The lifetime's digits, up to the next parameter.
        QString text = url.mid(lifetimeAt + 11, 7);
        if (const qsizetype amp = text.indexOf(u'&'); amp >= 0) text.truncate(amp);
        redirect.lifetimeSeconds = text.toLongLong(&number);
    }
    if (!number || redirect.lifetimeSeconds <= 0)
        redirect.error = Tr("The sign-in did not say how long its token lasts, so it was not used.");
    else if (!IsUsableToken(redirect.token))
        redirect.error = Tr("The sign-in did not hand back a usable token.");
    if (!redirect.error.isEmpty()) redirect.token.clear();
    return redirect;
}

QString ParseExchangedToken(const QByteArray& answer, QString* error) {
    QString token;
    const QJsonDocument json = QJsonDocument::fromJson(answer);
    if (json.isObject()) {
        token = json.object().value(QStringLiteral("access_token")).toString();
    } else {
        const QUrlQuery form(QString::fromUtf8(answer).trimmed());
        token = form.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
    }
    if (IsUsableToken(token)) return token;
    if (error)
        *error = IsRefusedAnswer(answer) ? Tr("Facebook refused to renew the sign-in.")
                                         : Tr("Facebook's answer to the sign-in held no usable token.");
    return {};
}

bool IsRefusedAnswer(const QByteArray& answer) {
    return answer.contains("\"error\":") || answer.toLower().contains("bad request") ||
           answer.contains("\"error_code\":");
}

QString UrlEncodeBytes(const QByteArray& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          QByteArrayView("&-./:;=?_").contains(char(c));
        if (kept) {
            out += QChar(c);
        } else {
            out += u'%';
            out += QChar(hex[c >> 4]);
            out += QChar(hex[c & 15]);
        }
    }
    return out;
}

#pragma once

#include <QByteArray>
#include <QString>

// Where sharing talks to: the web host of the sign-in dialog, the Graph API host, the permission asked for and
// the application's id and secret, all from the installation configuration (brimora.conf), so that an
// installation can follow the service's current API and a test can point them at a local server.
struct FacebookEndpoints {
    QString webHost = QStringLiteral("https://www.facebook.com");
    QString graphHost = QStringLiteral("https://graph.facebook.com");
    QString scope = QStringLiteral("publish_actions");
    QString appId;
    QString appSecret; // secret: never logged or shown

    QString loginSuccessPage() const;
    // The sign-in dialog, over HTTPS: the token comes back in its address, so it must not travel in the clear.
    QString signInUrl() const;
    QString tokenExchangeUrl(const QString& shortLivedToken) const;
    QString feedUrl(const QString& token) const;
    QString photosUrl(const QString& token) const;
};

// The token and its lifetime that the sign-in dialog hands back in the address it redirects to
// (".../login_success.html#access_token=T&expires_in=E").
struct SignInRedirect {
    bool carriesToken = false; // whether the address is the sign-in's redirect at all
    QString token;
    qint64 lifetimeSeconds = 0;
    QString error; // set when the address carries a token that cannot be used: nothing is stored then

    // Tokens that live shorter than this are exchanged for a long-lived one.
    static constexpr qint64 LongLivedSeconds = 5000000;
    bool needsExchange() const { return lifetimeSeconds < LongLivedSeconds; }
};
SignInRedirect ParseSignInRedirect(const QString& url);

// The long-lived token in the token exchange's answer (JSON {"access_token": ...}, or the older form
// "access_token=...&expires=..."), or an empty text with the reason.
QString ParseExchangedToken(const QByteArray& answer, QString* error);

// Whether the Graph API refused a post: its answer carries an error.
bool IsRefusedAnswer(const QByteArray& answer);

// The percent-encoding of the message text: letters, digits and & - . / : ; = ? _ stay, every other byte is
// "%" and two upper-case hexadecimal digits.
QString UrlEncodeBytes(const QByteArray& bytes);

// Whether a token is one the requests can carry as it stands (it is appended to addresses unencoded).
bool IsUsableToken(const QString& token);

#include "sharing/ShareSession.h"

#include "common/Clock.h"
#include "i18n/Translator.h"

ShareSession::ShareSession(ShareHost& host, FacebookClient client, const Clock& clock)
    : m_host(host), m_client(std::move(client)), m_clock(clock) {}

QString ShareSession::PostedText() {
    return Tr("Successfully posted to Facebook");
}

void ShareSession::Share(const ShareItem& item) {
    ++m_generation;
    m_item = item;
    m_renewed = false;
    const QString token = m_host.StoredToken();
    if (IsUsableToken(token))
        post(token);
    else
        signIn();
}

void ShareSession::Abandon() {
    ++m_generation;
    m_state = State::Idle;
}

void ShareSession::signIn() {
    m_state = State::SigningIn;
    m_host.OpenSignIn(m_client.endpoints().signInUrl());
}

void ShareSession::DocumentComplete(const QString& url) {
    if (m_state != State::SigningIn) return;
    const SignInRedirect redirect = ParseSignInRedirect(url);
    if (!redirect.carriesToken) return; // a page of the sign-in itself
    if (!redirect.error.isEmpty()) return end(redirect.error);
    if (!redirect.needsExchange()) return useToken(redirect.token, redirect.lifetimeSeconds);
    m_state = State::Requesting;
    const int generation = m_generation;
    const FacebookClient client = m_client;
    const QString shortLived = redirect.token;
    const qint64 lifetime = redirect.lifetimeSeconds;
    m_host.Run([client, shortLived] { return client.ExchangeToken(shortLived); },
               [this, generation, lifetime](const FacebookClient::Result& result) {
                   if (generation != m_generation) return;
                   if (!result.done()) return end(result.error);
                   useToken(result.token, lifetime);
               });
}

void ShareSession::useToken(const QString& token, qint64 lifetimeSeconds) {
    const QDate expiration = m_clock.now().addSecs(lifetimeSeconds).date();
    if (!m_host.StoreToken(token, expiration))
        m_host.ShowStatus(Tr("The sign-in could not be saved; it is used for this post only."));
    post(token);
}

void ShareSession::post(const QString& token) {
    m_state = State::Requesting;
    const int generation = m_generation;
    const FacebookClient client = m_client;
    const ShareItem item = m_item;
    m_host.Run(
        [client, token, item] {
            return item.photoPath.isEmpty() ? client.PostText(token, item.text)
                                            : client.PostPhoto(token, item.photoPath);
        },
        [this, generation](const FacebookClient::Result& result) {
            if (generation == m_generation) posted(result);
        });
}

void ShareSession::posted(const FacebookClient::Result& result) {
    if (result.done()) {
        end(PostedText());
        m_host.ShowItemAgain();
        return;
    }
    if (result.status == FacebookClient::Result::Status::Failed) return end(result.error);
    // Refused: the token is no longer good. One new sign-in per share; a second refusal ends it.
    m_host.StoreToken(QString(), QDate());
    if (m_renewed) return end(Tr("Facebook refused the post again after a new sign-in, so it was not posted."));
    m_renewed = true;
    signIn();
}

void ShareSession::end(const QString& status) {
    m_state = State::Idle;
    m_host.ShowStatus(status);
}

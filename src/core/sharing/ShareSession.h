#pragma once

#include "sharing/FacebookClient.h"

#include <QDate>
#include <functional>

class Clock;

// What a share needs from the program around it.
class ShareHost {
public:
    virtual ~ShareHost() = default;
    virtual QString StoredToken() = 0;
    // Keeps the token and the day it expires, or forgets it (an empty token); false when it could not be saved.
    virtual bool StoreToken(const QString& token, const QDate& expiration) = 0;
    // Shows the sign-in dialog in the preview's web view.
    virtual void OpenSignIn(const QString& url) = 0;
    virtual void ShowStatus(const QString& text) = 0;
    // The item's preview in place of the sign-in page, after a post.
    virtual void ShowItemAgain() = 0;
    // Runs request off the window's thread and then done on it.
    using Request = std::function<FacebookClient::Result()>;
    virtual void Run(Request request, std::function<void(const FacebookClient::Result&)> done) = 0;
};

// What is shared: a text (a text, URL or e-mail item) posted to the feed, or a picture file uploaded as a photo.
struct ShareItem {
    QString text;
    QString photoPath; // set for a picture
};

// One "Share on Facebook" at a time: posts with the stored token, or signs in first in the preview and posts
// once the sign-in's redirect hands back a token (a short-lived one exchanged for a long-lived one). A refused
// post forgets the token and signs in again once; a second refusal ends the share with a status text.
class ShareSession {
public:
    ShareSession(ShareHost& host, FacebookClient client, const Clock& clock);

    void Share(const ShareItem& item);
    // A page finished loading in the web view: the sign-in's redirect carries the token.
    void DocumentComplete(const QString& url);
    // Another item was focused: the sign-in page is gone and the share with it.
    void Abandon();

    bool waitingForSignIn() const { return m_state == State::SigningIn; }
    bool active() const { return m_state != State::Idle; }

    static QString PostedText();

private:
    enum class State { Idle, SigningIn, Requesting };
    void signIn();
    void useToken(const QString& token, qint64 lifetimeSeconds);
    void post(const QString& token);
    void posted(const FacebookClient::Result& result);
    void end(const QString& status);

    ShareHost& m_host;
    FacebookClient m_client;
    const Clock& m_clock;
    ShareItem m_item;
    State m_state = State::Idle;
    bool m_renewed = false;
    int m_generation = 0; // a request's answer after an abandon belongs to no share
};

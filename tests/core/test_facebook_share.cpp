// Sharing: the sign-in's redirect, the token exchange's answer, the refusal markers and the encoding of a
// message; and the Graph API requests against a server on 127.0.0.1.
#include "FakeClock.h"
#include "LocalHttpServer.h"
#include "repository/ItemRecord.h"
#include "settings/InstallConfig.h"
#include "sharing/FacebookApi.h"
#include "sharing/FacebookClient.h"
#include "sharing/ShareRules.h"
#include "sharing/ShareSession.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FacebookApi, UrlEncodeBytesKeepsItsSetAndEncodesTheRest) {
    const struct {
        const char* utf8;
        const char* encoded;
    } cases[] = {
        {"a b", "a%20b"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"fish & chips", "fish%20&%20chips"},
        {"https://x.org/a?b=c;d", "https://x.org/a?b=c;d"},
        {"A-Z_0.9", "A-Z_0.9"},
        {"100%+~\r\n", "100%25%2B%7E%0D%0A"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlEncodeBytes(QByteArray(c.utf8)), QString::fromLatin1(c.encoded)) << c.utf8;
    EXPECT_EQ(FacebookClient::TextPostBody(QString::fromUtf8("caf\xC3\xA9 & co")), "message=caf%C3%A9%20&%20co\r\n");
}

TEST(FacebookApi, TheSignInRedirectGivesTheTokenAndItsLifetime) {
    const QString page = "https://www.facebook.com/connect/login_success.html";
    const struct {
        QString url;
        bool carriesToken;
        QString token;
        qint64 lifetime;
        bool exchange;
        bool error;
    } cases[] = {
        {page + "#access_token=ABC123&expires_in=5000000", true, "ABC123", 5000000, false, false},
        {page + "#access_token=ABC123&expires_in=4999999", true, "ABC123", 4999999, true, false},
        {page + "#access_token=ABC123&EXPIRES_IN=3600&state=x", true, "ABC123", 3600, true, false},
        {page + "#access_token=ABC123&expires_in=soon", true, "", 0, true, true},
        {page + "#access_token=ABC123&other=1", true, "", 0, true, true}, // no lifetime
        {page + "#access_token=ABC123", true, "", 0, true, true},         // no "&" after the token
        {page + "#access_token=<script>&expires_in=60", true, "", 60, true, true},
        {page + "?error=access_denied", false, "", 0, true, false},
        {"https://example.org/", false, "", 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const SignInRedirect r = ParseSignInRedirect(c.url);
        EXPECT_EQ(r.carriesToken, c.carriesToken);
        EXPECT_EQ(r.token, c.token);
        if (!c.error) {
            EXPECT_EQ(r.lifetimeSeconds, c.lifetime);
        }
        if (c.carriesToken && !c.error) {
            EXPECT_EQ(r.needsExchange(), c.exchange);
        }
        EXPECT_EQ(!r.error.isEmpty(), c.error) << r.error.toStdString();
    }
}

TEST(FacebookApi, TheExchangedTokenAndTheRefusalMarkers) {
    QString error;
    EXPECT_EQ(ParseExchangedToken(R"({"access_token":"LONG1","token_type":"bearer","expires_in":5183944})", &error),
              "LONG1");
    EXPECT_EQ(ParseExchangedToken("access_token=LONG2&expires=5183944", &error), "LONG2");
    for (const QByteArray& bad : {QByteArray(R"({"error":{"message":"Invalid"}})"), QByteArray("{}"),
                                  QByteArray(R"({"access_token":"a b"})"), QByteArray("garbage")}) {
        error.clear();
        EXPECT_TRUE(ParseExchangedToken(bad, &error).isEmpty()) << bad.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    for (const QByteArray& refused :
         {QByteArray(R"({"error": {}})"), QByteArray("<h1>Bad Request</h1>"), QByteArray(R"({"error_code":190})")})
        EXPECT_TRUE(IsRefusedAnswer(refused)) << refused.toStdString();
    EXPECT_FALSE(IsRefusedAnswer(R"({"id":"123_456"})"));
}

TEST(FacebookApi, TheSignInDialogIsOpenedOverHttps) {
    FacebookEndpoints endpoints;
    endpoints.appId = "42";
    EXPECT_EQ(endpoints.signInUrl(), "https://www.facebook.com/dialog/oauth/?client_id=42&redirect_uri=https://"
                                     "www.facebook.com/connect/login_success.html&response_type=token&"
                                     "scope=publish_actions");
    endpoints.graphHost = "http://127.0.0.1:9/";
    endpoints.appSecret = "s&cret";
    EXPECT_EQ(endpoints.tokenExchangeUrl("T1"), "http://127.0.0.1:9/oauth/access_token?client_id=42&client_secret="
                                                "s%26cret&grant_type=fb_exchange_token&fb_exchange_token=T1");
    EXPECT_EQ(endpoints.feedUrl("T1"), "http://127.0.0.1:9/me/feed?access_token=T1");
}

TEST(FacebookClient, PostsTextAndPhotosAndTellsRefusals) {
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    FacebookEndpoints endpoints;
    endpoints.graphHost = server.url();
    endpoints.appId = "42";
    endpoints.appSecret = "secret";
    const FacebookClient client(endpoints);

    server.serve("/me/feed?access_token=TOK", R"({"id":"1_2"})");
    EXPECT_TRUE(client
                    .PostText("TOK", QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                                       "e & more"))
                    .done());
    EXPECT_EQ(server.bodies().last(), "message=Gr%C3%BC%C3%9Fe%20&%20more\r\n");

    QTemporaryDir dir;
    const QByteArray picture("\xFF\xD8\xFF\xE0 a jpeg", 12);
    QFile file(dir.filePath("Holiday.JPG"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(picture) == picture.size());
    file.close();
    server.serve("/me/photos?access_token=TOK", R"({"id":"3"})");
    EXPECT_TRUE(client.PostPhoto("TOK", file.fileName()).done());
    const QByteArray upload = server.bodies().last();
    EXPECT_TRUE(upload.contains("name=\"source\"; filename=\"Holiday.JPG\"")) << upload.toStdString();
    EXPECT_TRUE(upload.contains("Content-Type: Application/octet-string\r\n\r\n" + picture));

    // A refusal in the answer, whatever the status; a missing file; a server that is gone.
    server.serve("/me/feed?access_token=OLD", R"({"error":{"message":"Session has expired","code":190}})", 400);
    const auto refused = client.PostText("OLD", "hello");
    EXPECT_EQ(refused.status, FacebookClient::Result::Status::Refused);
    EXPECT_EQ(client.PostPhoto("TOK", dir.filePath("gone.jpg")).status, FacebookClient::Result::Status::Failed);

    server.serve("/oauth/access_token?client_id=42&client_secret=secret&grant_type=fb_exchange_token&"
                 "fb_exchange_token=SHORT",
                 R"({"access_token":"LONGLIVED","token_type":"bearer"})");
    const auto exchanged = client.ExchangeToken("SHORT");
    EXPECT_TRUE(exchanged.done()) << exchanged.error.toStdString();
    EXPECT_EQ(exchanged.token, "LONGLIVED");
    const auto failed = client.ExchangeToken("UNKNOWN");
    EXPECT_FALSE(failed.done());
    EXPECT_FALSE(failed.error.contains("secret")) << "the application's secret is never shown";
}

namespace {
// The program around a share: the token as the settings keep it, and every request run at once.
struct FakeShareHost : ShareHost {
    QString token;
    QDate expiration;
    QStringList signIns, statuses, log;
    int previewsShown = 0;
    QString StoredToken() override { return token; }
    bool StoreToken(const QString& t, const QDate& e) override {
        log << (t.isEmpty() ? QStringLiteral("forget") : QStringLiteral("store ") + t);
        token = t;
        expiration = e;
        return true;
    }
    void OpenSignIn(const QString& url) override {
        log << QStringLiteral("sign in");
        signIns << url;
    }
    void ShowStatus(const QString& text) override { statuses << text; }
    void ShowItemAgain() override { ++previewsShown; }
    void Run(Request request, std::function<void(const FacebookClient::Result&)> done) override { done(request()); }
};

struct ShareSessionTest : ::testing::Test {
    LocalHttpServer server;
    FakeClock clock{QDateTime(QDate(2027, 1, 5), QTime(12, 0))};
    FakeShareHost host;
    std::unique_ptr<ShareSession> session;
    void SetUp() override {
        ASSERT_TRUE(server.isListening());
        FacebookEndpoints endpoints;
        endpoints.webHost = server.url();
        endpoints.graphHost = server.url();
        endpoints.appId = "42";
        endpoints.appSecret = "secret";
        session = std::make_unique<ShareSession>(host, FacebookClient(endpoints), clock);
    }
    QString redirect(const QString& token, const QString& lifetime) const {
        return server.url() + "connect/login_success.html#access_token=" + token + "&expires_in=" + lifetime;
    }
    int posts(const QString& path) const { return int(server.requests().count(path)); }
};
} // namespace

TEST_F(ShareSessionTest, AStoredTokenPostsAtOnce) {
    host.token = "TOK";
    server.serve("/me/feed?access_token=TOK", R"({"id":"1"})");
    session->Share({"hello", {}});
    EXPECT_TRUE(host.signIns.isEmpty());
    EXPECT_EQ(host.statuses, QStringList({"Successfully posted to Facebook"}));
    EXPECT_EQ(host.previewsShown, 1);
    EXPECT_FALSE(session->active());
}

TEST_F(ShareSessionTest, SignsInThenPostsAndExchangesAShortLivedToken) {
    server.serve("/me/feed?access_token=LONG", R"({"id":"1"})");
    server.serve("/oauth/access_token?client_id=42&client_secret=secret&grant_type=fb_exchange_token&"
                 "fb_exchange_token=SHORT",
                 R"({"access_token":"LONG"})");
    const struct {
        QString token, lifetime, stored;
        bool exchanged;
    } cases[] = {{"LONG", "5000000", "LONG", false}, {"SHORT", "4999999", "LONG", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lifetime.toStdString());
        host = FakeShareHost();
        const int exchanges = int(server.requests().size());
        session->Share({"hello", {}});
        ASSERT_EQ(host.signIns.size(), 1);
        EXPECT_TRUE(host.signIns[0].startsWith(server.url() + "dialog/oauth/?client_id=42&redirect_uri="));
        session->DocumentComplete(server.url() + "dialog/oauth/"); // the dialog's own pages
        EXPECT_TRUE(session->waitingForSignIn());
        session->DocumentComplete(redirect(c.token, c.lifetime));
        EXPECT_EQ(host.token, c.stored);
        EXPECT_EQ(host.expiration, clock.now().addSecs(c.lifetime.toLongLong()).date()); // 57.9 days: the 58th
        EXPECT_EQ(server.requests().mid(exchanges).filter("/oauth/access_token").size(), c.exchanged ? 1 : 0);
        EXPECT_EQ(host.statuses, QStringList({"Successfully posted to Facebook"}));
    }
}

// A refused post forgets the token before the sign-in opens, signs in once more and posts; a second refusal
// ends the share.
TEST_F(ShareSessionTest, ARefusalSignsInOnceMore) {
    host.token = "OLD";
    server.serve("/me/feed?access_token=OLD", R"({"error":{"code":190}})", 400);
    server.serve("/me/feed?access_token=NEW", R"({"id":"1"})");
    session->Share({"hello", {}});
    EXPECT_EQ(host.log, QStringList({"forget", "sign in"}));
    session->DocumentComplete(redirect("NEW", "5184000"));
    EXPECT_EQ(host.statuses, QStringList({"Successfully posted to Facebook"}));
    EXPECT_EQ(posts("/me/feed?access_token=NEW"), 1);

    server.serve("/me/feed?access_token=NEW", R"({"error":{"code":190}})", 400);
    host.statuses.clear();
    host.log.clear();
    session->Share({"hello", {}});
    session->DocumentComplete(redirect("NEW", "5184000"));
    EXPECT_EQ(host.log, QStringList({"forget", "sign in", "store NEW", "forget"}));
    ASSERT_EQ(host.statuses.size(), 1);
    EXPECT_TRUE(host.statuses[0].contains("refused the post again")) << host.statuses[0].toStdString();
    EXPECT_EQ(host.signIns.size(), 2) << "no third sign-in";
    EXPECT_FALSE(session->active());
}

TEST_F(ShareSessionTest, AnUnusableRedirectOrAnAbandonedShareStoresNothing) {
    session->Share({"hello", {}});
    session->DocumentComplete(server.url() + "connect/login_success.html#access_token=T&expires_in=never");
    EXPECT_TRUE(host.token.isEmpty());
    ASSERT_EQ(host.statuses.size(), 1);
    EXPECT_FALSE(session->active());

    session->Share({"hello", {}});
    session->Abandon(); // another row was clicked
    session->DocumentComplete(redirect("LATE", "5184000"));
    EXPECT_TRUE(host.token.isEmpty());
    EXPECT_EQ(server.requests().filter("/me/").size(), 0);
}

TEST(ShareRules, WhatCanBeSharedAndWhereTo) {
    const struct {
        qint32 contentType;
        const char* caption;
        bool share, photo;
    } cases[] = {
        {0, "some text", true, false},   {4, "https://x.org", true, false}, {4, "a@b.org", true, false},
        {3, "image1.jpg", true, true},   {7, "Holiday.JPG", true, true},    {1, "notes.txt", false, false},
        {2, "photos.jpg", false, false}, {5, "<b>html</b>", false, false},  {6, "rich text", false, false},
        {1, "scan.png", true, true},
    };
    for (const auto& c : cases) {
        ItemRecord item;
        item.ContentType = c.contentType;
        item.Caption = c.caption;
        EXPECT_EQ(CanShareOnFacebook(item), c.share) << c.caption;
        EXPECT_EQ(SharesAsPhoto(item), c.photo) << c.caption;
    }
    InstallConfig config;
    EXPECT_EQ(FacebookEndpointsFrom(config).graphHost, "https://graph.facebook.com");
    config.FacebookGraphHost = "https://127.0.0.1:8443";
    config.FacebookScope = "publish_to_groups";
    config.FacebookAppId = "42";
    const FacebookEndpoints endpoints = FacebookEndpointsFrom(config);
    EXPECT_EQ(endpoints.feedUrl("T"), "https://127.0.0.1:8443/me/feed?access_token=T");
    EXPECT_TRUE(endpoints.signInUrl().endsWith("scope=publish_to_groups"));
}

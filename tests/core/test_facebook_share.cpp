// Sharing: the sign-in's redirect, the token exchange's answer, the refusal markers and the encoding of a
// message; and the Graph API requests against a server on 127.0.0.1.
#include "LocalHttpServer.h"
#include "sharing/FacebookApi.h"
#include "sharing/FacebookClient.h"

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

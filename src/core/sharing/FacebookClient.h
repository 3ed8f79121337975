#pragma once

#include "online/HttpGet.h"
#include "sharing/FacebookApi.h"

#include <atomic>

// The Graph API requests of a share, over HTTPS with the certificate verified: the exchange of a short-lived
// token for a long-lived one, a text posted to the feed and a picture uploaded as a photo. Blocking: call them
// off the window's thread.
class FacebookClient {
public:
    explicit FacebookClient(FacebookEndpoints endpoints, HttpOptions http = {});
    const FacebookEndpoints& endpoints() const { return m_endpoints; }

    struct Result {
        enum class Status { Done, Refused, Failed };
        Status status = Status::Failed;
        QString error; // for Refused and Failed: why, for the user
        QString token; // ExchangeToken: the long-lived token
        bool done() const { return status == Status::Done; }
    };

    Result ExchangeToken(const QString& shortLivedToken, const std::atomic_bool* cancel = nullptr) const;
    Result PostText(const QString& token, const QString& text, const std::atomic_bool* cancel = nullptr) const;
    Result PostPhoto(const QString& token, const QString& filePath, const std::atomic_bool* cancel = nullptr) const;

    // The body of a text post: "message=" and the UTF-8 text percent-encoded, then CR LF.
    static QByteArray TextPostBody(const QString& text);
    // Pictures larger than this are not uploaded.
    static constexpr qint64 MaxPhotoBytes = 64 * 1024 * 1024;

private:
    Result post(const QString& url, const HttpPostBody& body, const std::atomic_bool* cancel) const;

    FacebookEndpoints m_endpoints;
    HttpOptions m_http;
};

/*
 * Asks the libcurl in use whether it supports TLS, which takes both the feature bit and a named
 * TLS library, and supplies a fixed text for the user.
 */
#include "online/SecureConnection.h"

#include <curl/curl.h>

bool LoadSecureConnectionSupport() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info && (info->features & CURL_VERSION_SSL) && info->ssl_version;
}

QString SecureConnectionProvidedText() {
    return QStringLiteral("Secure connections are provided by the system (OpenSSL): nothing needs to be downloaded.");
}

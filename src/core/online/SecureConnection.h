#pragma once

#include <QString>

// Secure connections (HTTPS, SMTP over TLS) go through the system's OpenSSL, which libcurl is linked
// against: there is nothing to download or load. True when the libcurl in use speaks TLS.
bool LoadSecureConnectionSupport();

// What the settings dialog's "Download SSL support" button says instead of downloading.
QString SecureConnectionProvidedText();

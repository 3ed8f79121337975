#pragma once

#include <QString>

// Values that belong to the installation, not to the user: read at start from "brimora.conf" beside the
// executable, else "/etc/brimora/brimora.conf". Never written to the settings file.
struct InstallConfig {
    QString ProductServerUrl;
    QString SupportAddress;
    QString FacebookAppId;
    QString FacebookAppSecret; // secret: never logged or shown
    QString UpdatePublicKey;   // Ed25519 public key, base64, that signs downloads
    // Sharing's service: the web host of its sign-in dialog, its Graph API host and the permission asked for
    // (empty: the service's public hosts and "publish_actions").
    QString FacebookWebHost;
    QString FacebookGraphHost;
    QString FacebookScope;
    // A file of certificate authorities that secure connections are verified against in place of the system's
    // (an installation's own, or a test's); empty: the system's. Verification is never turned off.
    QString TrustedCertificates;

    static InstallConfig Load(const QString& appFolder, const QString& systemFile = "/etc/brimora/brimora.conf");
    static InstallConfig FromFile(const QString& path);
};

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

    static InstallConfig Load(const QString& appFolder, const QString& systemFile = "/etc/brimora/brimora.conf");
    static InstallConfig FromFile(const QString& path);
};

#include "settings/InstallConfig.h"

#include "settings/IniObject.h"

#include <QFile>

InstallConfig InstallConfig::FromFile(const QString& path) {
    QFile file(path);
    InstallConfig config;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return config;
    IniObject ini;
    ini.setLines(QString::fromUtf8(file.readAll()).split('\n'));
    const QString section = QStringLiteral("Installation");
    config.ProductServerUrl = ini.readString(section, "ProductServerUrl", {}).trimmed();
    config.SupportAddress = ini.readString(section, "SupportAddress", {}).trimmed();
    config.FacebookAppId = ini.readString(section, "FacebookAppId", {}).trimmed();
    config.FacebookAppSecret = ini.readString(section, "FacebookAppSecret", {}).trimmed();
    config.UpdatePublicKey = ini.readString(section, "UpdatePublicKey", {}).trimmed();
    config.FacebookWebHost = ini.readString(section, "FacebookWebHost", {}).trimmed();
    config.FacebookGraphHost = ini.readString(section, "FacebookGraphHost", {}).trimmed();
    config.FacebookScope = ini.readString(section, "FacebookScope", {}).trimmed();
    config.TrustedCertificates = ini.readString(section, "TrustedCertificates", {}).trimmed();
    return config;
}

InstallConfig InstallConfig::Load(const QString& appFolder, const QString& systemFile) {
    const QString beside = appFolder + QStringLiteral("brimora.conf");
    // Existence alone decides: a file found here is used even if it cannot be opened, and the
    // later places are then not tried.
    if (QFile::exists(beside)) return FromFile(beside);
    // An installed copy: PREFIX/bin/brimora reads PREFIX/etc/brimora/brimora.conf (~/.local/etc/...).
    const QString prefixed = appFolder + QStringLiteral("../etc/brimora/brimora.conf");
    return FromFile(QFile::exists(prefixed) ? prefixed : systemFile);
}

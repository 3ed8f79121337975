#include "sharing/ShareRules.h"

#include "capture/Classify.h"
#include "online/SecureConnection.h"
#include "repository/ItemRecord.h"
#include "settings/InstallConfig.h"
#include "sharing/FacebookApi.h"

bool SharesAsPhoto(const ItemRecord& item) {
    if (item.ContentType == 2) return false; // a folder, whatever its name
    const qsizetype dot = item.Caption.lastIndexOf(u'.');
    return dot >= 0 && IsImageFile(item.Caption.mid(dot).toLower());
}

bool CanShareOnFacebook(const ItemRecord& item) {
    return (item.ContentType == 0 || item.ContentType == 4 || SharesAsPhoto(item)) && LoadSecureConnectionSupport();
}

FacebookEndpoints FacebookEndpointsFrom(const InstallConfig& config) {
    FacebookEndpoints endpoints;
    if (!config.FacebookWebHost.isEmpty()) endpoints.webHost = config.FacebookWebHost;
    if (!config.FacebookGraphHost.isEmpty()) endpoints.graphHost = config.FacebookGraphHost;
    if (!config.FacebookScope.isEmpty()) endpoints.scope = config.FacebookScope;
    endpoints.appId = config.FacebookAppId;
    endpoints.appSecret = config.FacebookAppSecret;
    return endpoints;
}

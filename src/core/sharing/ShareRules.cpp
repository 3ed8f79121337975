#include "sharing/ShareRules.h"

#include "browse/StoredCopy.h"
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

std::optional<ShareItem> ShareItemFor(const ItemRecord& item, const Folders& folders, bool zipped, QString* error) {
    ShareItem share;
    if (!SharesAsPhoto(item)) {
        share.text = item.TheContent;
        return share;
    }
    const StoredCopyResult copy =
        MaterialiseStoredCopy(folders, zipped, false, item.Caption, folders.TempFolder, false);
    if (!copy.ok()) {
        if (error) *error = copy.error;
        return std::nullopt;
    }
    share.photoPath = copy.path;
    return share;
}

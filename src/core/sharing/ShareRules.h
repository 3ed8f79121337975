#pragma once

#include "sharing/ShareSession.h"

#include <QString>
#include <optional>

struct FacebookEndpoints;
struct Folders;
struct InstallConfig;
struct ItemRecord;

// Whether "Share on Facebook" applies to an item: a text, URL or e-mail item is posted to the feed, an item
// whose caption has a picture's extension is uploaded as a photo; and secure connections must be there.
bool CanShareOnFacebook(const ItemRecord& item);
// Whether the item goes as a photo (a folder never does, whatever its name).
bool SharesAsPhoto(const ItemRecord& item);

// The service as the installation configures it, with its public hosts where the configuration is silent.
FacebookEndpoints FacebookEndpointsFrom(const InstallConfig& config);

// What a share of the item sends: its text, or its picture as a file (a zipped copy is extracted into the
// temporary folder first); nothing, with the reason, when the picture's copy cannot be had.
std::optional<ShareItem> ShareItemFor(const ItemRecord& item, const Folders& folders, bool zipped, QString* error);

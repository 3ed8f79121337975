#pragma once

#include "platform/Platform.h"
#include "repository/ItemSourceInfo.h"

// AddItem's questions about a new item's origin, answered by the desktop backend.
class PlatformSourceInfo : public ItemSourceInfo {
public:
    explicit PlatformSourceInfo(Platform& platform) : m_platform(platform) {}
    QString ForegroundWindowTitle() const override { return m_platform.ForegroundWindowTitle(); }
    QString ClipboardOwnerAppName() const override { return m_platform.ClipboardOwnerAppName(); }

private:
    Platform& m_platform;
};

#pragma once

#include "platform/Platform.h"
#include "repository/ItemSourceInfo.h"

// AddItem's questions about a new item's origin, answered by the desktop backend. The program's own windows
// are never where an item came from: a copy made while one of them is in front (by a command-line tool, which
// has no window of its own) has no known source window, as when no window is in front.
class PlatformSourceInfo : public ItemSourceInfo {
public:
    explicit PlatformSourceInfo(Platform& platform) : m_platform(platform) {}
    QString ForegroundWindowTitle() const override {
        return m_platform.ForegroundIsOwnWindow() ? QString() : m_platform.ForegroundWindowTitle();
    }
    QString ClipboardOwnerAppName() const override { return m_platform.ClipboardOwnerAppName(); }

private:
    Platform& m_platform;
};

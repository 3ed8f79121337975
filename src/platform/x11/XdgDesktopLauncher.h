#pragma once

#include "platform/DesktopLauncher.h"

// The freedesktop launcher: xdg-open through Qt, the MIME database for the default programs.
class XdgDesktopLauncher : public DesktopLauncher {
public:
    void OpenPath(const QString& path) override;
    void OpenUrl(const QString& url) override;
    void OpenInTextEditor(const QString& path) override;
    bool HasOpenCommand(const QString& extension) override;
};

#pragma once

#include "common/Folders.h"
#include "platform/Platform.h"
#include "settings/IniObject.h"
#include "settings/InstallConfig.h"

#include <memory>

// What the main window owns for the whole run and hands to the services it creates.
struct AppContext {
    QString executablePath;
    Folders folders;
    IniObject settings; // the one settings object of the run
    InstallConfig config;
    std::unique_ptr<Platform> platform;
    bool updaterMode = false;
};

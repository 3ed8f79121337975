#pragma once

#include "common/Folders.h"
#include "settings/IniObject.h"

#include <QString>

// Records which data folder is in use (CurrentWorkingFolder). Only the home settings file (the local data
// folder's) holds it: when the local data folder is in use, the key goes into settings, which the caller
// saves with every other key; otherwise the home file is read, changed and written on its own, and
// settings is not touched. A home file that cannot be read as a settings file is not overwritten.
bool StoreCurrentWorkingFolder(const Folders& folders, IniObject& settings, const QString& folder,
                               QString* error = nullptr);

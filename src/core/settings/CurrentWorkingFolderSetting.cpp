/*
 * Writes the chosen data folder either into the caller's settings object or straight into the home
 * settings file.
 */
#include "settings/CurrentWorkingFolderSetting.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

bool StoreCurrentWorkingFolder(const Folders& folders, IniObject& settings, const QString& folder, QString* error) {
    // The paths are compared as plain text, so both must be spelled alike, including the closing
    // "/".
    if (folders.AppFolder + QStringLiteral("data/") == folders.WorkingFolder) {
        settings.writeString(Keys::General, Keys::CurrentWorkingFolder, folder);
        return true;
    }
    const SettingsReadResult read = ReadSettingsFile(folders.HomeSettingsFile(), false);
    if (!read.error.isEmpty()) {
        if (error) *error = read.error;
        return false;
    }
    IniObject home;
    // The home file's other keys pass through this object and are written back with the changed
    // one.
    home.setLines(read.lines);
    home.writeString(Keys::General, Keys::CurrentWorkingFolder, folder);
    return WriteSettingsFile(home.lines(), folders.HomeSettingsFile(), error);
}

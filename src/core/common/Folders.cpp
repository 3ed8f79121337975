/*
 * Derives the folder paths from the application folder, each by appending to one set before it, so
 * SwitchWorkingFolder must assign them from the working folder down.
 */
#include "common/Folders.h"

QString WithSlash(const QString& folder) { return folder.endsWith('/') ? folder : folder + '/'; }

Folders Folders::ForAppFolder(const QString& appFolder) {
    Folders f;
    f.AppFolder = WithSlash(appFolder);
    f.SwitchWorkingFolder(f.AppFolder + "data/");
    return f;
}

void Folders::SwitchWorkingFolder(const QString& workingFolder) {
    WorkingFolder = WithSlash(workingFolder);
    SettingsFolder = WorkingFolder + "BrimoraSettings/";
    TempFolder = SettingsFolder + "Temp/";
    VersionsFolder = SettingsFolder + "Versions/";
}

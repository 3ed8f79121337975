#pragma once

#include <QString>

// The folder globals of the program. Every path ends with "/". WorkingFolder and the three below it
// change together when the working folder is switched.
struct Folders {
    QString AppFolder;
    QString WorkingFolder;
    QString SettingsFolder;
    QString TempFolder;
    QString VersionsFolder;

    // AppFolder + "data/" and the folders below it.
    static Folders ForAppFolder(const QString& appFolder);
    // The same AppFolder, another working folder.
    void SwitchWorkingFolder(const QString& workingFolder);
    QString HomeSettingsFile() const { return AppFolder + "data/BrimoraSettings/BrimoraSettings.stm"; }
    QString SettingsFile() const { return SettingsFolder + "BrimoraSettings.stm"; }
};

// The start of the hidden name under which a copy is written before it is moved into place.
inline constexpr const char* StagingMark = ".brimora-staging-";

// Whether a name in the working folder is a leftover of a write that was stopped (the program was killed):
// a staging entry, a temporary file of the atomic write, or one of the zip library's temporary files
// (the archive's name, a dot and six random letters or digits). Never an item.
bool IsLeftoverName(const QString& name);

// Ends a folder path with "/".
QString WithSlash(const QString& folder);

/*
 * Builds the program's folder paths by plain concatenation, without touching the disk, and
 * recognises names left by interrupted writes.
 */
#include "common/Folders.h"

#include "common/SafeWrite.h"

#include <QRegularExpression>

bool IsLeftoverName(const QString& name) {
    // The end anchor matters: "a-File.zip.aB3x9Z" matches, while the finished "a-File.zip" does
    // not.
    static const QRegularExpression archiveTemp(QStringLiteral("-(File|Folder)\\.zip\\.[A-Za-z0-9]{6}$"));
    return name.startsWith(QLatin1String(StagingMark)) || name.contains(QLatin1String(SafeWriteTempMark)) ||
           archiveTemp.match(name).hasMatch();
}

QString WithSlash(const QString& folder) {
    return folder.endsWith('/') ? folder : folder + '/';
}

Folders Folders::ForAppFolder(const QString& appFolder) {
    Folders f;
    f.AppFolder = WithSlash(appFolder);
    f.SwitchWorkingFolder(f.AppFolder + "data/");
    return f;
}

void Folders::SwitchWorkingFolder(const QString& workingFolder) {
    // Set first, since the three paths below are built from it.
    WorkingFolder = WithSlash(workingFolder);
    SettingsFolder = WorkingFolder + "BrimoraSettings/";
    TempFolder = SettingsFolder + "Temp/";
    VersionsFolder = SettingsFolder + "Versions/";
}

#include "common/AppFolders.h"

#include "i18n/Translator.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

QString ResolveAppFolder(const QString& executableFolder) {
    const QFileInfo info(executableFolder);
    // An installed copy (PREFIX/bin: /usr/bin, ~/.local/bin) keeps its data in the user's data folder even
    // when it may write beside itself; a copy in a folder of its own is portable.
    const bool installed = info.fileName() == QLatin1String("bin");
    if (!installed && info.isDir() && info.isWritable()) return WithSlash(QDir::cleanPath(info.absoluteFilePath()));
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return WithSlash(dataHome) + QStringLiteral("brimora/");
}

QString ReadCurrentWorkingFolder(const Folders& folders) {
    const QString fallback = folders.AppFolder + QStringLiteral("data/");
    // Only looked at: a damaged file is set aside, and reported, when the settings are loaded.
    const SettingsReadResult home = ReadSettingsFile(folders.HomeSettingsFile(), false);
    IniObject ini;
    ini.setLines(home.lines);
    const QString recorded = ini.readString("General Settings", "CurrentWorkingFolder", fallback).trimmed();
    if (recorded.isEmpty() || !QFileInfo(recorded).isDir()) return fallback;
    return WithSlash(QDir::fromNativeSeparators(recorded));
}

QString SettledWorkingFolder(const Folders& folders) {
    const QString recorded = ReadCurrentWorkingFolder(folders);
    if (recorded != folders.WorkingFolder && QFileInfo(recorded + QStringLiteral("BrimoraSettings")).isDir())
        return recorded;
    return folders.WorkingFolder;
}

bool MakeOwnerOnlyFolder(const QString& folder) {
    if (!QDir().mkpath(folder)) return false;
    // Best effort: a read-only disk keeps its permissions, and the write test of the caller says so.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

bool CreateDataFolders(const Folders& folders, QString* errorText) {
    const QStringList wanted{folders.WorkingFolder, folders.SettingsFolder, folders.TempFolder, folders.VersionsFolder,
                             folders.SettingsFolder + QStringLiteral("unziptoclip/")};
    // The history is its owner's: these folders (new, or left open by an earlier version) let nobody else in.
    for (const QString& folder : wanted) {
        if (!MakeOwnerOnlyFolder(folder)) {
            if (errorText) *errorText = Tr("Brimora cannot create its data folder %1.").arg(folder);
            return false;
        }
    }
    // A folder that exists may still be read-only (a read-only disk): find out now, not at the first save.
    QTemporaryFile probe(folders.SettingsFolder + QStringLiteral("write-test-XXXXXX"));
    if (!probe.open()) {
        if (errorText)
            *errorText =
                Tr("Brimora cannot write to its data folder %1: %2").arg(folders.SettingsFolder, probe.errorString());
        return false;
    }
    return true;
}

void RemoveStaleSettingsFiles(const Folders& folders) {
    for (const char* name : {"playable.html", "hItem.html", "Images.stm"})
        QFile::remove(folders.SettingsFolder + QLatin1String(name));
}

void EmptyFolder(const QString& folder, bool removeFolder) {
    QDir dir(folder);
    if (!dir.exists()) return;
    QStringList subfolders;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir() && !info.isSymLink())
            subfolders << info.absoluteFilePath();
        else
            QFile::remove(info.absoluteFilePath());
    }
    // Deepest first: the walk lists a folder before what it holds.
    for (auto i = subfolders.crbegin(); i != subfolders.crend(); ++i)
        QDir().rmdir(*i);
    if (removeFolder) QDir().rmdir(folder);
}

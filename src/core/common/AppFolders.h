#pragma once

#include "common/Folders.h"

#include <QString>
#include <QStringList>

// Where the program keeps its data: the executable's folder when writable (portable use), else
// $XDG_DATA_HOME/brimora/.
QString ResolveAppFolder(const QString& executableFolder);

// General Settings / CurrentWorkingFolder of the home settings file; AppFolder + "data/" when missing
// or when the recorded folder does not exist.
QString ReadCurrentWorkingFolder(const Folders& folders);

// The working folder to use: the recorded one when it differs and holds its "BrimoraSettings" folder,
// else the present one.
QString SettledWorkingFolder(const Folders& folders);

// Creates, with their parents, the working, settings, temp and versions folders and "unziptoclip".
// False with a message naming the folder when one cannot be created or written.
bool CreateDataFolders(const Folders& folders, QString* errorText);

// Creates a folder with its parents and makes it readable, writable and searchable by its owner only.
bool MakeOwnerOnlyFolder(const QString& folder);

// Deletes the stale preview pages and the old icon file of the settings folder.
void RemoveStaleSettingsFiles(const Folders& folders);

// Deletes every file below folder, then every folder below it, then the folder itself when asked.
void EmptyFolder(const QString& folder, bool removeFolder);

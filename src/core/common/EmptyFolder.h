#pragma once

#include <QString>

// Deletes every file in the folder and in all folders below it, then every folder below it, and, when
// removeFolder is set, the folder itself. Links are removed, never followed. False when something
// could not be deleted (what could be deleted is gone).
bool EmptyFolder(const QString& folder, bool removeFolder);

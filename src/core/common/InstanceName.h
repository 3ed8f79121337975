#pragma once

#include <QString>
#include <QStringList>

// The local socket on which the Brimora running on a data folder listens (for a second start and for
// brimora-cli). It lies in a folder that only the user can add entries to, so no other local user can take its
// name first and receive the user's commands: the user's runtime folder ($XDG_RUNTIME_DIR), else the settings
// folder itself. The places are given in that order, each only when its folder is the user's own and no one
// else may write in it; the program listens on the first that works, and a client tries them in turn.
QStringList InstanceServerPaths(const QString& settingsFolder);
inline QString InstanceLockFileName() {
    return QStringLiteral("brimora.lock");
}

// Whether folder is a folder of this user's in which no one else may create, rename or delete entries.
bool IsPrivateFolder(const QString& folder);

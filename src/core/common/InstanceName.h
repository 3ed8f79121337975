#pragma once

#include <QString>

// The local socket on which the Brimora running on a data folder listens (for a second start and for
// brimora-cli): named after the user and the lock file in the settings folder.
QString InstanceServerName(const QString& settingsFolder);
inline QString InstanceLockFileName() { return QStringLiteral("brimora.lock"); }

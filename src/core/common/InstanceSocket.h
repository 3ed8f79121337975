#pragma once

#include <QString>

// The local socket on which the Brimora running on a working folder listens, named after the folder's
// settings folder and the user; `brimora-cli` and a second start reach the running program through it.
// Commands are lines: "show", "menu", "paste ID".
QString InstanceServerName(const QString& settingsFolder);

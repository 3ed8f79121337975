#pragma once

#include <QString>

// Whether a server address names this machine (localhost, 127.0.0.0/8, ::1): such a server is reachable
// without a network.
bool IsServerOnThisMachine(const QString& url);

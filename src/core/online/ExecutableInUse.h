#pragma once

#include <QString>

// Whether a running process (of this user: others cannot be seen) was started from this very file. Linux
// lets a running program's file be removed, so the updater asks this before it replaces the program.
bool ExecutableInUse(const QString& path);

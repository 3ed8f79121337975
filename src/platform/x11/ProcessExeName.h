#pragma once

#include <QString>

// The executable file name (no folder) of a running process, from /proc; empty when the process is gone.
QString ProcessExeName(qint64 pid);

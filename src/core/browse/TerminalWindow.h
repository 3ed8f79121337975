#pragma once

#include <QString>

// Whether a window, by its WM_CLASS instance and class names, is a terminal emulator: terminals paste
// with Ctrl+Shift+V, since Ctrl+V reaches the program running inside them.
bool IsTerminalWindowClass(const QString& instanceName, const QString& className);

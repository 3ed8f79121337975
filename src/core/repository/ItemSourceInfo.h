#pragma once

#include <QString>

// What AddItem asks the desktop about a new item's origin. The X11 backend answers for real; the
// defaults stand for a desktop that tells nothing.
class ItemSourceInfo {
public:
    virtual ~ItemSourceInfo() = default;
    // Title of the window in front, trimmed; empty when there is none.
    virtual QString ForegroundWindowTitle() const { return {}; }
    // Executable file name of the program that owns the clipboard; our own name when unknown.
    virtual QString ClipboardOwnerAppName() const { return QStringLiteral("brimora"); }
};

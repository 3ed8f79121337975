#pragma once

#include <QString>
#include <memory>

// Hands files, folders and addresses to the desktop's own programs (the shell verb "open").
class DesktopLauncher {
public:
    virtual ~DesktopLauncher() = default;

    // Opens a local file or folder with the program the desktop associates with it.
    virtual void OpenPath(const QString& path) = 0;
    // Opens a web address or a "mailto:" address.
    virtual void OpenUrl(const QString& url) = 0;
    // Opens a file in the desktop's text editor (the program for plain text).
    virtual void OpenInTextEditor(const QString& path) = 0;
    // Whether the desktop has a program for files with this extension (with its dot; empty for none).
    virtual bool HasOpenCommand(const QString& extension) = 0;
};

// The launcher of the linked backend.
std::unique_ptr<DesktopLauncher> CreateDesktopLauncher();

#pragma once

#include <QString>
#include <QUrl>
#include <memory>

// Opening things with the desktop's programs: the shell's "open" verb on Windows, the freedesktop MIME
// database and xdg-open here. Programs are started detached; whether they succeed is not waited for.
class DesktopOpen {
public:
    virtual ~DesktopOpen() = default;

    // Opens a file, a folder, a web address or a mailto: address with the desktop's default program. False
    // when the desktop has no program for it (nothing was started): the caller says so.
    virtual bool OpenUrl(const QUrl& url) = 0;
    // Opens a text file in the desktop's text editor (what Notepad is on Windows). False when there is none.
    virtual bool OpenInTextEditor(const QString& path) = 0;
    // Whether the desktop has a default program for files with this extension (with its dot: ".txt").
    virtual bool HasOpenCommand(const QString& extension) = 0;
};

// The opener of this platform.
std::unique_ptr<DesktopOpen> CreateDesktopOpen();

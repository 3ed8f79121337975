#pragma once

#include "platform/DesktopOpen.h"

#include <QStringList>

// DesktopOpen through the freedesktop tools: QDesktopServices (xdg-open) for the default program, once the
// MIME database says there is one (xdg-open itself starts and fails silently when there is none),
// `xdg-mime query default` for the MIME type's default application, and for the text editor the first of
// $VISUAL or $EDITOR in a terminal, the default application of text/plain, mousepad, gedit, kate.
class XdgDesktopOpen : public DesktopOpen {
public:
    bool OpenUrl(const QUrl& url) override;
    bool OpenInTextEditor(const QString& path) override;
    bool HasOpenCommand(const QString& extension) override;

    // Whether the desktop's MIME database names a default program for the URL: for a file its type (or a
    // type it derives from), for a folder inode/directory, otherwise the scheme's handler. True when it
    // cannot tell (no xdg-mime): opening then says whether a program was found.
    static bool HasProgramFor(const QUrl& url);

    // The desktop file's command for one file: the Exec line split into words, %f %F %u %U replaced by the
    // path (the other field codes dropped); empty when the file has no Exec line.
    static QStringList ExecCommand(const QString& desktopFileText, const QString& path);
    // The default application (a desktop file name) of a MIME type; empty when none.
    static QString DefaultApplication(const QString& mimeType);
};

#pragma once

#include "platform/DesktopOpen.h"

#include <QStringList>

// A desktop opener for tests: remembers what it opened and answers HasOpenCommand from a list; a desktop
// without programs or without a text editor opens nothing.
class FakeDesktopOpen : public DesktopOpen {
public:
    bool OpenUrl(const QUrl& url) override;
    bool OpenInTextEditor(const QString& path) override;
    bool HasOpenCommand(const QString& extension) override;

    QStringList extensionsWithProgram; // ".pdf", ...
    bool programs = true;              // false: no program opens anything (OpenUrl fails)
    bool textEditor = true;            // false: no text editor (OpenInTextEditor fails)
    QStringList opened;                // in order: "path …" (a local file or folder), "url …", "editor …"
    QList<QUrl> openedUrls;
    QStringList editedFiles;

    // The opener CreateDesktopOpen made last.
    static FakeDesktopOpen* last;
};

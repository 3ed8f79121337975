#pragma once

#include "platform/DesktopOpen.h"

#include <QStringList>

// A desktop opener for tests: remembers what it was asked to open and answers HasOpenCommand from a list.
class FakeDesktopOpen : public DesktopOpen {
public:
    bool OpenUrl(const QUrl& url) override;
    bool OpenInTextEditor(const QString& path) override;
    bool HasOpenCommand(const QString& extension) override;

    QStringList extensionsWithProgram; // ".pdf", ...
    QStringList opened;                // in order: "path …" (a local file or folder), "url …", "editor …"
    QList<QUrl> openedUrls;
    QStringList editedFiles;

    // The opener CreateDesktopOpen made last.
    static FakeDesktopOpen* last;
};

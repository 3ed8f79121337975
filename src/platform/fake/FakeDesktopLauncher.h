#pragma once

#include "platform/DesktopLauncher.h"

#include <QSet>
#include <QStringList>

// A launcher for tests: records what it was asked to open, as "verb target" lines.
class FakeDesktopLauncher : public DesktopLauncher {
public:
    // Extensions (with their dot, lower case) the desktop has a program for.
    QSet<QString> extensionsWithProgram;
    QStringList opened; // "path …", "url …", "editor …"

    void OpenPath(const QString& path) override { opened << QStringLiteral("path ") + path; }
    void OpenUrl(const QString& url) override { opened << QStringLiteral("url ") + url; }
    void OpenInTextEditor(const QString& path) override { opened << QStringLiteral("editor ") + path; }
    bool HasOpenCommand(const QString& extension) override {
        return extensionsWithProgram.contains(extension.toLower());
    }
};

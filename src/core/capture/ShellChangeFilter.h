#pragma once

#include "settings/IniObject.h"

#include <QString>
#include <QStringList>

// The extensions ticked in the settings dialog when SelectedExtensions is missing or empty.
extern const char* const DefaultSelectedExtensions;

// The extensions of a list in the packed form of the settings dialog's extension list: ";" then, for each
// entry, its length in decimal, ":" and the extension with its dot (";4:.txt2:.c"). Lower case; parsing
// stops at the first malformed entry.
QStringList ParseExtensionList(const QString& packed);

// The lower-case extension of the file name of path, from its last dot ("" when there is none).
QString FileExtension(const QString& path);

// Decides which reported file changes are stored as file items: capture on, ShellAsSource on, a file
// (not a folder), outside the recycle bin, the trash and the program's own data folders, and with an
// extension that is exactly one of SelectedExtensions. The settings are read at each call, so a change
// made in the settings dialog applies to the next notification.
class ShellChangeFilter {
public:
    ShellChangeFilter(const IniObject& settings, QStringList skippedFolders);

    void setSkippedFolders(QStringList skippedFolders) { m_skippedFolders = std::move(skippedFolders); }
    bool ShouldStore(const QString& path, bool captureActive) const;

private:
    bool InSkippedFolder(const QString& path) const;

    const IniObject& m_settings;
    QStringList m_skippedFolders; // each ending with "/"
};

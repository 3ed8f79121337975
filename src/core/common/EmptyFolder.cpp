/*
 * Empties a folder in two passes: the walk removes files and links at once and only collects the
 * folders, which are removed afterwards. A failure is remembered in ok and the work goes on.
 */
#include "common/EmptyFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

bool EmptyFolder(const QString& folder, bool removeFolder) {
    if (!QFileInfo(folder).isDir() || QFileInfo(folder).isSymLink())
        return false;
    bool ok = true;
    QStringList folders;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // isDir() is also true for a link to a folder; such a link is removed like a file.
        if (info.isDir() && !info.isSymLink())
            folders.append(info.filePath());
        else if (!QFile::remove(info.filePath()))
            ok = false;
    }
    // Deepest first, so every folder is empty when its turn comes.
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // "d/a/b" (5 characters) goes before "d/a" (3).
    for (const QString& f : folders) {
        if (!QDir().rmdir(f))
            ok = false;
    }
    if (removeFolder && !QDir().rmdir(folder))
        ok = false;
    return ok;
}

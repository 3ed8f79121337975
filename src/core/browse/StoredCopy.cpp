#include "browse/StoredCopy.h"

#include "common/AppFolders.h"
#include "repository/ItemCopyPath.h"
#include "repository/ZipArchive.h"

#include <QDir>
#include <QFileInfo>

bool IsPlainItemName(const QString& caption) {
    return !caption.isEmpty() && !caption.contains(QLatin1Char('/')) && caption != QLatin1String(".") &&
           caption != QLatin1String("..") && !caption.contains(QChar(0));
}

StoredCopyResult MaterialiseStoredCopy(const Folders& folders, bool zipped, bool isFolder, const QString& caption,
                                       const QString& targetFolder, bool emptyTarget) {
    if (!IsPlainItemName(caption))
        return {{}, QStringLiteral("The item \"%1\" does not name a stored file.").arg(caption)};
    const QString plain = folders.WorkingFolder + caption;
    // Whichever form the copy is in on disk; a copy kept plain is handed over as it is.
    const ItemCopyPath copy = FindItemCopy(folders.WorkingFolder, caption, isFolder, zipped);
    if (!copy.found()) {
        const QString archive = plain + (isFolder ? QStringLiteral("-Folder.zip") : QStringLiteral("-File.zip"));
        return {{},
                QStringLiteral("The stored copy of \"%1\" is missing: %2 does not exist.")
                    .arg(caption, zipped ? archive : plain)};
    }
    if (!copy.zipped) return {plain, {}};
    const QString& archive = copy.path;

    // Extracted beside the target first, so that a damaged archive changes nothing there.
    const QString target = WithSlash(targetFolder);
    const QString stage = target.chopped(1) + QStringLiteral(".part/");
    EmptyFolder(stage, true);
    if (!QDir().mkpath(stage)) return {{}, QStringLiteral("Cannot create the folder %1.").arg(stage)};
    QString error;
    const bool extracted = isFolder ? ZipArchive::ExtractAll(archive, stage + caption + QLatin1Char('/'), &error)
                                    : ZipArchive::ExtractFirstFile(archive, stage + caption, &error);
    if (!extracted) {
        EmptyFolder(stage, true);
        return {{},
                QStringLiteral("The stored archive of \"%1\" cannot be read (%2): %3").arg(caption, archive, error)};
    }
    if (emptyTarget) EmptyFolder(target, false);
    QDir().mkpath(target);
    const QString path = target + caption;
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        QFile::remove(path);
    if (!QDir().rename(stage + caption, path)) {
        EmptyFolder(stage, true);
        return {{}, QStringLiteral("Cannot write %1.").arg(path)};
    }
    EmptyFolder(stage, true);
    return {path, {}};
}

#include "repository/ItemCopyPath.h"

#include <QFileInfo>

ItemCopyPath FindItemCopy(const QString& workingFolder, const QString& caption, bool isFolder, bool zippedFirst) {
    const QString plain = workingFolder + caption;
    const QString archive = plain + (isFolder ? QStringLiteral("-Folder.zip") : QStringLiteral("-File.zip"));
    const QFileInfo plainInfo(plain);
    const bool plainThere = isFolder ? plainInfo.isDir() : plainInfo.isFile() || plainInfo.isSymLink();
    const bool archiveThere = QFileInfo(archive).isFile();
    if (archiveThere && (zippedFirst || !plainThere)) return {archive, true};
    if (plainThere) return {plain, false};
    return {};
}

/*
 * Measures files and folder trees in whole KB, rounding each file before it is added to a sum.
 */
#include "common/FileSizes.h"

#include <QDirIterator>
#include <QFileInfo>

qint64 BytesToKB(qint64 bytes) {
    const qint64 whole = bytes / 1024, rest = bytes % 1024;
    // 1536 bytes are 1 KB and a half and become 2; 2560 bytes are 2 and a half and stay 2.
    if (rest > 512 || (rest == 512 && whole % 2 == 1)) return whole + 1;
    return whole;
}

qint64 FileSizeKB(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return -1;
    if (info.isDir()) return 0;
    return BytesToKB(info.size());
}

qint64 FolderSizeKB(const QString& folder, qint64 limitKB) {
    qint64 sum = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.exists()) // a dangling link cannot be read; it adds nothing
            continue;
        // A hundred files of 500 bytes add 0.
        sum += BytesToKB(info.size());
        if (limitKB > 0 && sum > limitKB) break;
    }
    return sum;
}

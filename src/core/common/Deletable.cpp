/*
 * Asks the file system whether a path could be removed, without changing anything. Removing an
 * entry is a right on the folder that holds it, so the parent is tested first, then the entry's
 * own inode flags, then whatever lies below it. The first obstacle ends the search and is returned
 * as a path.
 */
#include "common/Deletable.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace {
// The inode flags that forbid removing an entry, or removing entries from a folder.
bool HasLockingFlags(const QString& path) {
#ifdef __linux__
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // lstat looks at a link itself, not at its target. Only regular files and folders go on to be
    // opened, since opening a device or a pipe can have effects of its own.
    if (::lstat(native.constData(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
#else
    Q_UNUSED(path);
    return false;
#endif
}

// An entry can be removed from a folder the process may write into and that carries no locking flag.
bool FolderAcceptsRemoval(const QString& folder) {
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0 && !HasLockingFlags(folder);
}
} // namespace

QString FirstUndeletablePath(const QString& path) {
    const QFileInfo info(path);
    // exists() follows a link, so a link whose target is gone needs the second test to count as
    // present.
    if (!info.exists() && !info.isSymLink()) return {};
    if (!FolderAcceptsRemoval(info.absolutePath())) return info.absolutePath();
    if (HasLockingFlags(path)) return path;
    if (!info.isDir() || info.isSymLink()) return {};
    if (!FolderAcceptsRemoval(path)) return path;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        const QFileInfo entryInfo = it.fileInfo();
        if (HasLockingFlags(entry)) return entry;
        // A link to a folder goes as a single entry, so the rights inside its target do not
        // matter.
        if (entryInfo.isDir() && !entryInfo.isSymLink() && !FolderAcceptsRemoval(entry)) return entry;
    }
    return {};
}

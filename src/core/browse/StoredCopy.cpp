/*
 * Provides stored items as real files or folders, in two ways that share one pattern: the work is
 * done in a ".part" folder beside the target and then renamed into place, so a failed copy or
 * extraction leaves the target as it was. StageClipboardCopies makes a real copy of each item in a
 * batch, swaps the batch in as a whole and sets the folders' permission bits at the end.
 * MaterialiseStoredCopy handles one item and extracts it only if it is zipped; a plain copy is
 * returned as the stored path itself. Failures come back as error text in the results.
 */
#include "browse/StoredCopy.h"

#include "common/AppFolders.h"
#include "repository/ItemCopyPath.h"
#include "repository/StoredModes.h"
#include "repository/ZipArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sys/stat.h>

namespace {
// encodeName gives the bytes Qt itself uses for the path, so both libraries mean the same file.
std::filesystem::path FsPath(const QString& path) {
    return {QFile::encodeName(path).toStdString()};
}

// Removes a file or a tree, also below folders whose bits forbid writing (a handed-over copy keeps the bits
// its source had).
void RemoveTree(const QString& path) {
    const QFileInfo info(path);
    // A link to a folder is removed as a link; following it would empty the folder it points to.
    if (info.isDir() && !info.isSymLink()) {
        ::chmod(QFile::encodeName(path).constData(), 0700);
        // System is in the filter because Qt lists broken links only with it; one left behind
        // would make the rmdir below fail.
        for (const QString& name :
             QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            RemoveTree(path + QLatin1Char('/') + name);
        QDir().rmdir(path);
    } else if (info.exists() || info.isSymLink()) {
        // exists() follows links, so a dangling link gets here through isSymLink().
        QFile::remove(path);
    }
}

bool SetMode(const QString& path, quint32 mode, QString* error) {
    if (::chmod(QFile::encodeName(path).constData(), mode) == 0) return true;
    *error = QStringLiteral("Cannot set the permissions of %1: %2").arg(path, qt_error_string(errno));
    return false;
}

// A file copied with its modification time, as file managers copy one.
bool CopyFileTo(const QString& from, const QString& to, QString* error) {
    std::error_code code;
    // Without options copy_file refuses a target that exists, which is why the stage is cleared
    // before copying.
    std::filesystem::copy_file(FsPath(from), FsPath(to), code);
    if (!code) std::filesystem::last_write_time(FsPath(to), std::filesystem::last_write_time(FsPath(from)), code);
    if (code) *error = QStringLiteral("Cannot copy %1 to %2: %3").arg(from, to, QString::fromLocal8Bit(code.message()));
    return !code;
}

// The folders first, then the files on a few threads: a tree of many small files costs system calls more
// than bytes, and a copy handed to the clipboard is waited for.
bool CopyTreeTo(const QString& from, const QString& to, const StoredModes& modes, QString* error) {
    if (!QDir().mkpath(to)) {
        *error = QStringLiteral("Cannot create the folder %1.").arg(to);
        return false;
    }
    QStringList files;
    // Folder bits are left alone here: a read-only folder could not take its files.
    // StageClipboardCopies sets them after the move.
    for (const FolderTreeEntry& entry : ListFolderTree(from)) {
        if (!entry.isFolder) {
            files << entry.relativePath;
        } else if (!QDir().mkpath(to + QLatin1Char('/') + entry.relativePath)) {
            *error = QStringLiteral("Cannot create the folder %1.").arg(to + QLatin1Char('/') + entry.relativePath);
            return false;
        }
    }
    // One worker per 64 files, between 1 and 4: 50 files give 0, raised to 1; 200 give 3; 1000
    // give 15, cut to 4.
    const int workers = int(std::clamp<qsizetype>(files.size() / 64, 1, 4));
    std::atomic<bool> failed = false;
    QMutex lock;
    const auto copyShare = [&](int share) {
        // Shares interleave: with 3 workers, share 1 takes files 1, 4, 7 and so on, so no file is
        // copied twice. A failure in one share stops the others before their next file.
        for (qsizetype i = share; i < files.size() && !failed; i += workers) {
            QString why;
            const QString target = to + QLatin1Char('/') + files[i];
            if (CopyFileTo(from + QLatin1Char('/') + files[i], target, &why) &&
                SetMode(target, modes.modeOf(files[i], false), &why))
                continue;
            const QMutexLocker locked(&lock);
            // Several threads may fail together; the first to set the flag keeps its reason, the
            // others' are dropped.
            if (!failed.exchange(true)) *error = why;
        }
    };
    QThreadPool pool;
    pool.setMaxThreadCount(workers);
    for (int share = 1; share < workers; ++share)
        pool.start([&copyShare, share] { copyShare(share); });
    // The calling thread does a share itself, so a small tree starts no thread at all.
    copyShare(0);
    // The tasks refer to locals of this function, so they must have ended before it returns.
    pool.waitForDone();
    return !failed;
}

// A real copy of one stored item at dest: extracted from its archive in zipped mode, else copied, its files
// given their bits as they are copied (filesDone).
bool CopyStoredItem(const Folders& folders, bool zipped, const HandOverItem& item, const QString& dest,
                    const StoredModes& modes, bool* filesDone, QString* error) {
    // The caption is appended directly, so WorkingFolder has to end in a slash. A file "notes.txt"
    // has the archive "notes.txt-File.zip".
    const QString plain = folders.WorkingFolder + item.caption;
    const QString archive = plain + (item.isFolder ? QStringLiteral("-Folder.zip") : QStringLiteral("-File.zip"));
    *filesDone = false;
    if (!zipped || !QFileInfo::exists(archive)) {
        // A copy kept plain (stored before zipping was switched on) is copied as it is.
        if (item.isFolder ? QFileInfo(plain).isDir() : QFileInfo(plain).isFile()) {
            *filesDone = true;
            // The empty path given to modeOf stands for the item itself, as a single file has no
            // path within a tree.
            return item.isFolder ? CopyTreeTo(plain, dest, modes, error)
                                 : CopyFileTo(plain, dest, error) && SetMode(dest, modes.modeOf({}, false), error);
        }
        *error = QStringLiteral("The stored copy of \"%1\" is missing: %2 does not exist.")
                     .arg(item.caption, zipped ? archive : plain);
        return false;
    }
    // filesDone stays false for an extracted item: its files have not been given their recorded
    // bits yet, and the caller has to see to that.
    QString why;
    if (item.isFolder ? ZipArchive::ExtractAll(archive, dest + QLatin1Char('/'), &why)
                      : ZipArchive::ExtractFirstFile(archive, dest, &why))
        return true;
    *error = QStringLiteral("The stored archive of \"%1\" cannot be read (%2): %3").arg(item.caption, archive, why);
    return false;
}
// Empties folder at once: what it held is moved into a folder beside it, which a worker deletes (a large copy
// handed over before is not waited for). A folder set aside by a run that ended first goes with it.
void SetAsideAndRemove(const QString& folder) {
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The trailing slash is cut first, or fileName() would be empty: "/x/clip/" gives the parent
    // "/x/" and the prefix "clip.old-".
    const QString parent = QFileInfo(folder.chopped(1)).path() + QLatin1Char('/');
    const QString prefix = QFileInfo(folder.chopped(1)).fileName() + QStringLiteral(".old-");
    if (!entries.isEmpty()) {
        // The random part keeps the name apart from a folder that an earlier worker may still be
        // deleting.
        const QString aside =
            parent + prefix + QString::number(QRandomGenerator::global()->generate64(), 36) + QLatin1Char('/');
        if (QDir().mkpath(aside))
            for (const QString& entry : entries)
                if (!QDir().rename(folder + entry, aside + entry)) RemoveTree(folder + entry);
    }
    // Listing by prefix finds leftovers as well as the new folder. Two workers may get the same
    // one, which does no harm, as RemoveTree passes over what is already gone.
    const QStringList asides = QDir(parent).entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden);
    if (asides.isEmpty()) return;
    // Captured by value, since this function returns before the worker is done.
    QThreadPool::globalInstance()->start([parent, asides] {
        for (const QString& aside : asides)
            RemoveTree(parent + aside);
    });
}
} // namespace

// Stages all copies, clears the target, moves the copies in, then applies the recorded bits; the
// order matters, as each step relies on the one before. With no items the target is still emptied,
// and ok() is false because paths stays empty.
HandOverResult StageClipboardCopies(const Folders& folders, bool zipped, const QList<HandOverItem>& items,
                                    const QString& targetFolder) {
    HandOverResult result;
    const QString target = WithSlash(targetFolder);
    // "/x/clip/" is staged in "/x/clip.part/": under the same parent, so the final step can be a
    // rename instead of a second copy.
    const QString stage = target.chopped(1) + QStringLiteral(".part/");
    RemoveTree(stage.chopped(1));
    if (!QDir().mkpath(stage)) {
        result.error = QStringLiteral("Cannot create the folder %1.").arg(stage);
        return result;
    }
    // These three lists run parallel to items and are read by index at the end. An item that fails
    // ends the batch with an error, so they are complete whenever that loop is reached.
    QStringList relative;
    QList<StoredModes> modes;
    QList<bool> filesDone;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const HandOverItem& item = items[i];
        const QString& name = item.originalName;
        // Both names become part of a path, the caption in the working folder and the original
        // name in the stage; one like "../x" would lead out of them.
        if (!IsPlainItemName(item.caption) || !IsPlainItemName(name)) {
            result.error = QStringLiteral("The item \"%1\" does not name a stored file.").arg(item.caption);
            break;
        }
        // A single item gets no folder; three items go to "1/", "2/" and "3/".
        const QString folder = items.size() == 1 ? QString() : QString::number(i + 1) + QLatin1Char('/');
        if (!QDir().mkpath(stage + folder)) {
            result.error = QStringLiteral("Cannot create the folder %1.").arg(stage + folder);
            break;
        }
        modes << StoredModes::Load(folders.SettingsFolder, item.caption);
        bool done = false;
        if (!CopyStoredItem(folders, zipped, item, stage + folder + name, modes.last(), &done, &result.error)) break;
        relative << folder + name;
        filesDone << done;
    }
    // One failed item discards the whole batch, including the copies already made.
    if (!result.error.isEmpty()) {
        RemoveTree(stage.chopped(1));
        return result;
    }

    // From here on the former contents are gone, so a later failure cannot bring them back.
    SetAsideAndRemove(target);
    if (!MakeOwnerOnlyFolder(target)) {
        result.error = QStringLiteral("Cannot create the folder %1.").arg(target);
        RemoveTree(stage.chopped(1));
        return result;
    }
    for (const QString& top :
         QDir(stage).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!QDir().rename(stage + top, target + top)) {
            result.error = QStringLiteral("Cannot write %1.").arg(target + top);
            RemoveTree(stage.chopped(1));
            return result;
        }
    RemoveTree(stage.chopped(1));
    // The folders' bits last: a folder that may not be written was filled and moved first.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString path = target + relative[i];
        // The last argument asks for the files' bits too, needed for extracted items; plain copies
        // got theirs while being copied.
        if (!modes[i].apply(path, &result.error, !filesDone[i])) {
            // Paths of earlier items are already in the list; a failed result must not offer part
            // of a batch.
            result.paths.clear();
            return result;
        }
        result.paths << path;
    }
    return result;
}

// Dots within a name are fine (".profile", "a..b"); just the two whole names that mean folders are
// refused. A zero character would end the path early in system calls.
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
    // The caller gets the stored copy itself here, not a duplicate, and the target folder is not
    // touched, even with emptyTarget.
    if (!copy.zipped) return {plain, {}};
    const QString& archive = copy.path;

    // Extracted beside the target first, so that a damaged archive changes nothing there.
    const QString target = WithSlash(targetFolder);
    const QString stage = target.chopped(1) + QStringLiteral(".part/");
    EmptyFolder(stage, true);
    if (!QDir().mkpath(stage)) return {{}, QStringLiteral("Cannot create the folder %1.").arg(stage)};
    QString error;
    // Both kinds end up at stage + caption, a folder or a file, so the single rename below serves
    // either.
    const bool extracted = isFolder ? ZipArchive::ExtractAll(archive, stage + caption + QLatin1Char('/'), &error)
                                    : ZipArchive::ExtractFirstFile(archive, stage + caption, &error);
    if (!extracted) {
        EmptyFolder(stage, true);
        return {{},
                QStringLiteral("The stored archive of \"%1\" cannot be read (%2): %3").arg(caption, archive, error)};
    }
    // Without emptyTarget the other entries of the target stay, and just the one with this caption
    // is replaced.
    if (emptyTarget) EmptyFolder(target, false);
    QDir().mkpath(target);
    const QString path = target + caption;
    // QDir::rename does not replace an existing entry, so the old one has to go first. The
    // isSymLink() test also catches a dangling link, for which exists() is false.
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

#include "repository/FileItems.h"

#include "common/AppFolders.h"
#include "common/FileSizes.h"
#include "common/Folders.h"
#include "common/SafeWrite.h"
#include "repository/Repository.h"
#include "repository/StoredModes.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <filesystem>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

using Action = FileItemPlan::Action;

std::filesystem::path FsPath(const QString& path) {
    return {QFile::encodeName(path).toStdString()};
}

QString FolderOf(const QString& path) {
    return path.left(path.lastIndexOf('/') + 1);
}

QString SystemText(const std::error_code& code) {
    return QString::fromLocal8Bit(code.message().c_str());
}

// Moves a file or folder by renaming it, replacing a file of the same name at the target.
bool MoveReplacing(const QString& from, const QString& to, QString* error) {
    std::error_code code;
    std::filesystem::rename(FsPath(from), FsPath(to), code);
    if (code) *error = QStringLiteral("Cannot move %1 to %2: %3").arg(from, to, SystemText(code));
    return !code;
}

// A name that does not exist yet in folder, hidden, for content that is written before it is moved into
// place.
QString StagingPath(const QString& folder) {
    QString path;
    do
        path = folder + QLatin1String(StagingMark) + QString::number(QRandomGenerator::global()->generate64(), 36);
    while (QFileInfo::exists(path) || QFileInfo(path).isSymLink());
    return path;
}

void RemoveStaged(const QString& path) {
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        EmptyFolder(path, true);
    else
        QFile::remove(path);
}

// Counts the bytes one piece of work has read and passes them on to the caller's progress.
class ByteCounter {
public:
    explicit ByteCounter(const ByteProgress& progress) : m_progress(progress) {}
    bool add(qint64 bytes, QString* error) {
        m_done += bytes;
        return !m_progress || m_progress(m_done, error);
    }

private:
    const ByteProgress& m_progress;
    qint64 m_done = 0;
};

// Copies a file's bytes and modification time to a new file at to; a failed copy leaves no file there.
bool CopyFileTo(const QString& from, const QString& to, ByteCounter& counter, QString* error) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1: %2").arg(from, in.errorString());
        return false;
    }
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = QStringLiteral("Cannot write %1: %2").arg(to, out.errorString());
        return false;
    }
    // The copy is its owner's only, and never grants more than the source did.
    out.setPermissions(in.permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    auto fail = [&](const QString& text) {
        *error = text;
        out.close();
        out.remove();
        return false;
    };
    QByteArray buffer(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) return fail(QStringLiteral("Cannot read %1: %2").arg(from, in.errorString()));
        if (n == 0) break;
        if (out.write(buffer.constData(), n) != n)
            return fail(QStringLiteral("Cannot write %1: %2").arg(to, out.errorString()));
        QString stop;
        if (!counter.add(n, &stop)) return fail(stop);
    }
    if (!out.flush()) return fail(QStringLiteral("Cannot write %1: %2").arg(to, out.errorString()));
#ifdef Q_OS_UNIX
    if (::fsync(out.handle()) != 0)
        return fail(QStringLiteral("Cannot write %1: %2").arg(to, QString::fromLocal8Bit(strerror(errno))));
#endif
    out.setFileTime(in.fileTime(QFileDevice::FileModificationTime), QFileDevice::FileModificationTime);
    out.close();
    return true;
}

bool CopyTree(const QString& from, const QString& to, ByteCounter& counter, QString* error) {
    if (!MakeOwnerOnlyFolder(to)) {
        *error = QStringLiteral("Cannot create the folder %1").arg(to);
        return false;
    }
    for (const FolderTreeEntry& entry : ListFolderTree(from)) {
        const QString target = to + '/' + entry.relativePath;
        if (entry.isFolder ? !QDir().mkpath(target)
                           : !CopyFileTo(from + '/' + entry.relativePath, target, counter, error)) {
            if (entry.isFolder) *error = QStringLiteral("Cannot create the folder %1").arg(target);
            return false;
        }
    }
    return true;
}

// Puts a complete staged folder in place: renamed when the target does not exist, else merged into it
// (files of the same relative path replaced, the others kept).
bool MoveTreeOnto(const QString& staged, const QString& target, QString* error) {
    if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink()) return MoveReplacing(staged, target, error);
    if (!QFileInfo(target).isDir()) {
        *error = QStringLiteral("Cannot store the folder %1: a file of that name is in the way").arg(target);
        return false;
    }
    for (const FolderTreeEntry& entry : ListFolderTree(staged)) {
        const QString to = target + '/' + entry.relativePath;
        if (entry.isFolder && !QDir().mkpath(to)) {
            *error = QStringLiteral("Cannot create the folder %1").arg(to);
            return false;
        }
        if (!entry.isFolder && !MoveReplacing(staged + '/' + entry.relativePath, to, error)) return false;
    }
    EmptyFolder(staged, true);
    return true;
}

qint64 TotalBytes(const QString& path) {
    const QFileInfo info(path);
    if (info.isFile()) return info.size();
    qint64 total = 0;
    for (const FolderTreeEntry& entry : ListFolderTree(path))
        total += entry.size;
    return total;
}

// The file names in folder, lower case, to test numbered names the way a case-blind file system would.
QSet<QString> LowerCaseNames(const QString& folder) {
    QSet<QString> names;
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        names.insert(name.toLower());
    return names;
}

QString NumberedName(const FileItemPlan& plan) {
    const QSet<QString> taken = LowerCaseNames(plan.workingFolder);
    QString base = plan.name, extension;
    if (plan.source.isFile) {
        const qsizetype dot = plan.name.lastIndexOf('.');
        if (dot >= 0) {
            base = plan.name.left(dot);
            extension = plan.name.mid(dot);
        }
    }
    const QString archiveSuffix = plan.source.isFile ? QStringLiteral("-File.zip") : QStringLiteral("-Folder.zip");
    for (qint64 n = 1;; ++n) {
        const QString candidate = base + QString::number(n) + extension;
        if (!taken.contains((plan.settings.zip ? candidate + archiveSuffix : candidate).toLower())) return candidate;
    }
}

QString StoredPath(const FileItemPlan& plan, const QString& storedName, bool folder) {
    if (!plan.settings.zip) return plan.workingFolder + storedName;
    return plan.workingFolder + storedName + (folder ? QStringLiteral("-Folder.zip") : QStringLiteral("-File.zip"));
}

// A new copy of the source under storedName (plain or zipped), put in place only when complete.
bool StoreCopy(const FileItemPlan& plan, const QString& storedName, const ByteProgress& progress, QString* error) {
    const QString& path = plan.source.path;
    const bool folder = QFileInfo(path).isDir();
    const QString target = StoredPath(plan, storedName, folder);
    if (plan.settings.zip) // libzip writes beside the archive and renames only when complete
        return folder ? ZipArchive::ZipFolderContents(path, target, error, progress)
                      : ZipArchive::ZipFile(path, target, storedName, error, progress);
    ByteCounter counter(progress);
    const QString staged = StagingPath(plan.workingFolder);
    const bool ok = folder ? CopyTree(path, staged, counter, error) && MoveTreeOnto(staged, target, error)
                           : CopyFileTo(path, staged, counter, error) && MoveReplacing(staged, target, error);
    if (!ok) RemoveStaged(staged);
    return ok;
}

// Merges the folder's tree into its stored copy: files of the same relative path replaced, others added.
bool MergeFolder(const FileItemPlan& plan, const ByteProgress& progress, QString* error) {
    const QString& path = plan.source.path;
    if (plan.settings.zip) {
        const QString archive = StoredPath(plan, plan.storedName, true);
        return QFileInfo::exists(archive) ? ZipArchive::MergeFolderContents(path, archive, error, progress)
                                          : ZipArchive::ZipFolderContents(path, archive, error, progress);
    }
    ByteCounter counter(progress);
    const QString staged = StagingPath(plan.workingFolder);
    const bool ok =
        CopyTree(path, staged, counter, error) && MoveTreeOnto(staged, plan.workingFolder + plan.storedName, error);
    if (!ok) RemoveStaged(staged);
    return ok;
}

struct VersionFile {
    qint64 number;
    QString path;
};

// The files "v;name" directly in the versions folder, highest v first.
QList<VersionFile> VersionsOf(const QString& versionsFolder, const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d+);(.*)$"));
    QList<VersionFile> versions;
    for (const QString& file : QDir(versionsFolder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = pattern.match(file);
        if (match.hasMatch() && match.captured(2) == name) // file names: "Report.txt" is not "report.txt"
            versions.append({match.captured(1).toLongLong(), versionsFolder + file});
    }
    std::sort(versions.begin(), versions.end(), [](const auto& a, const auto& b) { return a.number > b.number; });
    return versions;
}

// The stored file renewed from the same folder: the new content is staged beside the stored copy and the
// earlier content beside the versions (a hard link to a plain copy, or the extracted archive entry); only
// then are the versions moved up and the staged files renamed into place.
bool RenewFile(const FileItemPlan& plan, const ByteProgress& progress, QString* error) {
    const QString& stored = plan.storedName;
    const QString target = StoredPath(plan, stored, false);
    const QString plainStored = plan.workingFolder + stored;
    const QString staged = StagingPath(plan.workingFolder);
    ByteCounter counter(progress);
    bool ok = plan.settings.zip ? ZipArchive::ZipFile(plan.source.path, staged, stored, error, progress)
                                : CopyFileTo(plan.source.path, staged, counter, error);
    const qint64 keep = plan.settings.versionsToKeep;
    QString previous; // the staged earlier content; none when the stored copy is missing
    if (ok && keep >= 2) {
        const QString archive = plainStored + QStringLiteral("-File.zip");
        if (plan.settings.zip && QFileInfo::exists(archive)) {
            previous = StagingPath(plan.versionsFolder);
            ok = ZipArchive::ExtractFirstFile(archive, previous, error);
        } else if (QFileInfo(plainStored).isFile()) {
            previous = StagingPath(plan.versionsFolder);
            std::error_code code;
            std::filesystem::create_hard_link(FsPath(plainStored), FsPath(previous), code);
            if (code) {
                ByteCounter quiet({});
                ok = CopyFileTo(plainStored, previous, quiet, error);
            }
        }
    }
    if (!ok) {
        QFile::remove(staged);
        if (!previous.isEmpty()) QFile::remove(previous);
        return false;
    }

    if (keep < 2) {
        FileItems::DeleteMatchingFiles(plan.versionsFolder, QStringLiteral("*;") + stored);
    } else {
        for (const VersionFile& version : VersionsOf(plan.versionsFolder, stored)) {
            if (version.number < keep - 2)
                ok = ok &&
                     MoveReplacing(version.path,
                                   plan.versionsFolder + QString::number(version.number + 1) + ';' + stored, error);
            else
                QFile::remove(version.path);
        }
        if (ok && !previous.isEmpty())
            ok = MoveReplacing(previous, plan.versionsFolder + QStringLiteral("0;") + stored, error);
    }
    ok = ok && MoveReplacing(staged, target, error);
    if (!ok) {
        QFile::remove(staged);
        QFile::remove(previous);
    }
    return ok;
}

void RemoveStoredCopy(const FileItemPlan& plan, const QString& storedName) {
    const bool folder = plan.source.isFolder;
    RemoveStaged(StoredPath(plan, storedName, folder));
    StoredModes::Remove(plan.settingsFolder, storedName);
}

// The permission bits of the source, recorded beside their place before the copy is made (a folder copied
// onto its stored copy keeps the bits of the entries it does not bring); committed once the copy is in place.
std::unique_ptr<SafeWriteStream> StageModes(const FileItemPlan& plan, const QString& storedName, bool merge,
                                            QString* error) {
    StoredModes modes = merge ? StoredModes::Load(plan.settingsFolder, storedName) : StoredModes();
    modes.merge(StoredModes::Measure(plan.source.path));
    return modes.stage(plan.settingsFolder, storedName, error);
}

} // namespace

FileItemSettings FileItemSettings::Read(const IniObject& settings) {
    FileItemSettings s;
    s.copyFiles = ::Read(settings, Keys::CopyFiles);
    s.copyFolders = ::Read(settings, Keys::CopyFolders);
    s.fileSizeKB = ::Read(settings, Keys::FileSize);
    s.folderSizeKB = ::Read(settings, Keys::FolderSize);
    s.warnLimitMB = ::Read(settings, Keys::WarnLimit);
    s.zip = ::Read(settings, Keys::ZipFolder);
    s.versionsToKeep = ::Read(settings, Keys::FileVersionsToKeep);
    return s;
}

FileItems::FileItems(Repository& repository, IniObject& settings) : m_repository(repository), m_settings(settings) {}

FileItemSource FileItems::Measure(const QString& path, const FileItemSettings& settings) {
    FileItemSource source;
    source.path = path.isEmpty() ? path : QDir::cleanPath(path);
    const QFileInfo info(source.path);
    source.isFile = info.isFile();
    source.isFolder = info.isDir();
    const qint64 warnKB = settings.warnLimitMB * 1024;
    if (source.isFile && settings.copyFiles) {
        source.limitSizeKB = source.warnSizeKB = FileSizeKB(source.path);
    } else if (source.isFolder && settings.copyFolders) {
        if (settings.folderSizeKB > 0)
            source.limitSizeKB = FolderSizeKB(source.path, 0);
        else
            source.warnSizeKB = FolderSizeKB(source.path, std::max<qint64>(warnKB, 1));
    }
    return source;
}

FileItemPlan FileItems::Decide(const FileItemSource& source, bool copyFromWithin, bool sizeAccepted) const {
    FileItemPlan plan;
    plan.source = source;
    plan.settings = settings();
    plan.workingFolder = m_repository.folders().WorkingFolder;
    plan.versionsFolder = m_repository.folders().VersionsFolder;
    plan.settingsFolder = m_repository.folders().SettingsFolder;
    plan.name = QFileInfo(source.path).fileName();
    const FileItemSettings& s = plan.settings;
    auto decided = [&plan](Action action) {
        plan.action = action;
        return plan;
    };

    if ((source.isFile && !s.copyFiles) || (source.isFolder && !s.copyFolders)) return decided(Action::Refuse);
    if (source.isFolder && s.folderSizeKB > 0 && source.limitSizeKB > s.folderSizeKB) return decided(Action::Refuse);
    if (source.isFile && s.fileSizeKB > 0 && source.limitSizeKB > s.fileSizeKB) return decided(Action::Refuse);
    if (plan.name.isEmpty() || plan.name.toLower() == QLatin1String("brimorasettings")) return decided(Action::Refuse);
    if (source.isFolder && WithSlash(source.path) == plan.workingFolder) return decided(Action::Refuse);
    // The program's own files: the copies it hands to the clipboard lie in its settings folder.
    if (source.path.startsWith(plan.settingsFolder))
        return decided(copyFromWithin ? Action::KeepOwnCopy : Action::Refuse);
    // An item's content is its path as lines: a path with a line break would name another file.
    if (source.path.contains(QLatin1Char('\n')) || source.path.contains(QLatin1Char('\r'))) {
        plan.refusal = QStringLiteral("%1 was not stored: its name holds a line break.").arg(source.path);
        return decided(Action::Refuse);
    }

    const qint64 warnKB = s.warnLimitMB * 1024;
    const bool big = (s.fileSizeKB == 0 && source.isFile && source.warnSizeKB > warnKB) ||
                     (s.folderSizeKB == 0 && source.isFolder && source.warnSizeKB > warnKB);
    // The program's own copy back of a stored item is never questioned: nothing is copied for it.
    if (big && !sizeAccepted && !copyFromWithin) {
        plan.question = SizeWarningText(plan.name, s.warnLimitMB);
        return decided(Action::AskSize);
    }

    const ItemTable& table = m_repository.table();
    const QString folder = FolderOf(source.path);
    bool nameTaken = false;
    // File and folder names are compared exactly: two names that differ in letter case are two files. The
    // rows' captions are compared as they are kept, in UTF-8, so no row is copied.
    const ItemRows& rows = table.rows();
    const QByteArray name = CutToField(plan.name, 255).toUtf8();
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.captionUtf8(row) != QByteArrayView(name) || rows.caption(row) != plan.name) continue;
        nameTaken = true;
        if (rows.copiedFrom(row) == folder && !plan.itemId) {
            plan.itemId = rows.at(row).id;
            plan.storedName = plan.name;
        }
    }
    if (!nameTaken) return decided(Action::NewItem);
    if (copyFromWithin) return decided(Action::KeepOwnCopy);
    if (folder == plan.workingFolder) return decided(Action::Refuse);
    return decided(plan.itemId ? Action::SameSource : Action::NumberedCopy);
}

bool FileItems::SetSizeLimitsFromWarning(QString* error) {
    const qint64 limit = Read(m_settings, Keys::WarnLimit) * 1024;
    Write(m_settings, Keys::FileSize, limit);
    Write(m_settings, Keys::FolderSize, limit);
    return SaveSettings(m_repository.folders().SettingsFolder, m_settings, error);
}

FileItemWork FileItems::Perform(const FileItemPlan& plan, const ByteProgress& progress,
                                const std::function<void(qint64)>& totalBytes) {
    FileItemWork work;
    const QFileInfo info(plan.source.path);
    if (!info.isFile() && !info.isDir()) {
        work.vanished = true;
        return work;
    }
    if (totalBytes) totalBytes(TotalBytes(plan.source.path));
    switch (plan.action) {
    case Action::NewItem:
    case Action::NumberedCopy:
    case Action::SameSource: {
        work.storedName = plan.action == Action::NewItem        ? plan.name
                          : plan.action == Action::NumberedCopy ? NumberedName(plan)
                                                                : plan.storedName;
        const bool renew = plan.action == Action::SameSource;
        const std::unique_ptr<SafeWriteStream> modes =
            StageModes(plan, work.storedName, renew && info.isDir(), &work.error);
        if (!modes) break;
        const bool stored = !renew          ? StoreCopy(plan, work.storedName, progress, &work.error)
                            : info.isFile() ? RenewFile(plan, progress, &work.error)
                                            : MergeFolder(plan, progress, &work.error);
        // A record that cannot be put in place after all takes a new copy with it.
        if (stored && !modes->commit(&work.error) && !renew) RemoveStoredCopy(plan, work.storedName);
        break;
    }
    default:
        break;
    }
    return work;
}

AddFileResult FileItems::Finish(const FileItemPlan& plan, const FileItemWork& work) {
    if (!work.error.isEmpty()) return {false, work.error};
    switch (plan.action) {
    case Action::KeepOwnCopy:
        return {true, {}};
    case Action::SameSource:
        m_repository.workingFolderChanged();
        if (m_repository.table().findById(plan.itemId)) m_repository.setCurrentId(plan.itemId);
        return {true, {}};
    case Action::NewItem:
    case Action::NumberedCopy: {
        if (work.vanished) return {true, {}};
        const QString& path = plan.source.path;
        const qint32 kind = plan.source.isFolder ? ContentKind::Folder : m_repository.icons().IconIndexForFile(path);
        // The content is the real source, also for a copy stored under a numbered name.
        const bool numbered = plan.action == Action::NumberedCopy;
        const Repository::AddResult added =
            m_repository.AddItem(path, kind, QString(), numbered ? work.storedName : QString());
        if (added.id == 0) {
            // No item: the copy made for it goes too, so nothing is left half stored.
            RemoveStoredCopy(plan, work.storedName);
            m_repository.workingFolderChanged();
            return {false, added.error.isEmpty() ? QStringLiteral("Cannot add the item of %1").arg(path) : added.error};
        }
        return {true, added.error};
    }
    default:
        return {false, {}};
    }
}

AddFileResult FileItems::AddFileItem(const QString& path, bool copyFromWithin,
                                     const std::function<SizeAnswer(const QString&)>& ask,
                                     const ByteProgress& progress) {
    const FileItemSource source = Measure(path, settings());
    FileItemPlan plan = Decide(source, copyFromWithin);
    if (plan.action == Action::AskSize) {
        const SizeAnswer answer = ask ? ask(plan.question) : SizeAnswer::Cancel;
        if (answer == SizeAnswer::No) {
            QString error;
            SetSizeLimitsFromWarning(&error);
            return {false, error};
        }
        if (answer == SizeAnswer::Cancel) return {false, {}};
        plan = Decide(source, copyFromWithin, true);
    }
    if (plan.action == Action::Refuse) return {false, plan.refusal};
    return Finish(plan, Perform(plan, progress));
}

QString FileItems::SizeWarningText(const QString& name, qint64 warnLimitMB) {
    return name + QStringLiteral(": ") + QStringLiteral("size is more than") + QStringLiteral(" ") +
           QString::number(warnLimitMB) + QStringLiteral("MB, store anyway") + QStringLiteral("?") +
           QStringLiteral("\r\n") + QStringLiteral("Clicking \"No\" will set this size as a limit from now on") +
           QStringLiteral("\r\n") +
           QStringLiteral("Clicking \"Cancel\" will cancel the operation without setting a limit");
}

void FileItems::DeleteMatchingFiles(const QString& folder, const QString& wildcard) {
    QString pattern;
    for (const QChar c : wildcard) {
        if (c == '*')
            pattern += QStringLiteral(".*");
        else if (c == '?')
            pattern += '.';
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression match(QRegularExpression::anchoredPattern(pattern));
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (match.match(it.fileName()).hasMatch()) QFile::remove(it.filePath());
    }
}

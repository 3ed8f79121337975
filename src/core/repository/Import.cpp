/*
 * Brings the items of another data folder into the one in use. Run reads the source's item table
 * in ID order, copies each item's file or folder into the working folder under a staging name,
 * renames it into place and collects the rows in batches. Its inner flush appends a batch to the
 * table on the table's thread, saves it, then writes the journal, so a later run from the same
 * source goes on after the last ID noted there. Run does not repeat the checks of CannotImport, so
 * the caller makes them first.
 */
#include "repository/Import.h"

#include "capture/Classify.h"
#include "common/AppFolders.h"
#include "common/SafeWrite.h"
#include "repository/ItemStorageConversion.h"
#include "repository/Repository.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace {

// Counts the file items of one batch, apart from the limit on the batch's rows; whichever limit is
// reached first flushes.
constexpr int IconsPerBatch = 50;

// Names are compared by case folding, so "Report.txt" and "report.txt" count as the same name in
// m_taken on every file system.
QString Fold(const QString& name) {
    return name.toCaseFolded();
}

// A folder with a pending storage conversion counts as zipped even when its setting is off.
bool Zipped(const QString& dataFolder) {
    Folders folders;
    folders.SwitchWorkingFolder(dataFolder);
    IniObject settings;
    settings.setLines(ReadSettingsFile(folders.SettingsFile(), false).lines); // read only, never set aside
    return Read(settings, Keys::ZipFolder) || ItemStorageConversion::Pending(folders);
}

// Copies a folder with everything in it; links are copied as links, never followed.
bool CopyFolder(const QString& from, const QString& to, QString* error) {
    // A failure leaves the part already copied in the target; Run clears it away.
    if (!QDir().mkpath(to)) {
        *error = QStringLiteral("Cannot create %1").arg(QDir::toNativeSeparators(to));
        return false;
    }
    const QDir source(from);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // The path below the source folder is kept: with from "/a/Photos" and to "/b/S",
        // "/a/Photos/2024/x.jpg" goes to "/b/S/2024/x.jpg".
        const QString target = to + u'/' + source.relativeFilePath(info.absoluteFilePath());
        bool ok;
        // Links are tested first, because isDir and QFile::copy look through a link at what it
        // points to.
        if (info.isSymLink())
            ok = QFile::link(info.symLinkTarget(), target);
        else if (info.isDir())
            ok = QDir().mkpath(target);
        else
            ok = QFile::copy(info.absoluteFilePath(), target);
        if (!ok) {
            *error = QStringLiteral("Cannot copy %1 to %2")
                         .arg(QDir::toNativeSeparators(info.absoluteFilePath()), QDir::toNativeSeparators(target));
            return false;
        }
    }
    return true;
}

// The journal of an import that did not finish: the source folder, then the highest source ID done.
struct Journal {
    // The canonical path, as flush writes it, so the same folder reached by another spelling still
    // matches.
    QString source;
    qint32 lastDone = 0;
};

// A missing or short journal gives an empty source and 0, which means nothing to resume.
// "/data/old", a line break and "120" give that source with lastDone 120.
Journal ReadJournal(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    return {lines.value(0), lines.value(1).toInt()};
}

} // namespace

// Returns the reason, or an empty string when the import can go ahead. silent stays true while the
// text is no Brimora data folder at all, and turns false from the point where it is one, with or
// without a reason.
QString Import::CannotImport(const Folders& current, const QString& source, bool* silent) {
    const QString folder = source.trimmed();
    if (silent) *silent = true;
    if (folder.isEmpty()) return QStringLiteral("No folder to import from was chosen.");
    if (!QFileInfo(folder).isDir()) return QStringLiteral("%1 is not a folder.").arg(folder);
    if (!QFileInfo(WithSlash(folder) + QStringLiteral("BrimoraSettings")).isDir())
        return QStringLiteral("%1 is not a Brimora data folder (it has no BrimoraSettings folder).").arg(folder);
    if (silent) *silent = false;
    // Canonical paths are compared, so a link to the folder in use or a path with ".." is
    // recognised as the same folder.
    if (QFileInfo(folder).canonicalFilePath() == QFileInfo(current.WorkingFolder).canonicalFilePath())
        return QStringLiteral("%1 is the data folder in use. Choose another data folder to import from.").arg(folder);
    // Run looks for each file or folder under its plain caption, which an archive does not have.
    if (Zipped(WithSlash(folder)))
        return QStringLiteral("The items of %1 are zipped. Unzip them there first (\"Zip items\" off), then import.")
            .arg(folder);
    if (Zipped(current.WorkingFolder))
        return QStringLiteral("The items of the data folder in use are zipped. Unzip them first (\"Zip items\" off), "
                              "then import.");
    return {};
}

Import::Import(Repository& repository, DataToolHooks hooks) : m_repository(repository), m_hooks(std::move(hooks)) {}

// The link test is needed beside exists, which is false for a link whose target is gone. The
// archive names count too, so a name stays free in both storage forms.
bool Import::Taken(const QString& name) const {
    const QString path = m_folders.WorkingFolder + name;
    return m_taken.contains(Fold(name)) || QFileInfo::exists(path) || QFileInfo(path).isSymLink() ||
           QFileInfo::exists(path + QStringLiteral("-File.zip")) ||
           QFileInfo::exists(path + QStringLiteral("-Folder.zip"));
}

// The number goes after the whole caption and the extension is repeated: a taken "report.txt"
// becomes "report.txt1.txt", then "report.txt2.txt"; a folder "Photos.old" becomes "Photos.old1".
// The result is reserved in m_taken at once, since its row reaches the table only with the batch.
QString Import::FreeName(const QString& caption, bool folder) {
    QString name = caption;
    if (Taken(name)) {
        const QString suffix = QFileInfo(caption).suffix();
        const QString extension = folder || suffix.isEmpty() ? QString() : u'.' + suffix;
        for (int n = 1;; ++n) {
            name = caption + QString::number(n) + extension;
            if (!Taken(name)) break;
        }
    }
    m_taken.insert(Fold(name));
    return name;
}

Import::Result Import::Run(const QString& sourceText) {
    Result result;
    const QString source = WithSlash(QFileInfo(sourceText.trimmed()).absoluteFilePath());
    const QString canonicalSource = QFileInfo(source).canonicalFilePath();
    // The repository is used only inside onTable. The call must have finished when it returns: the
    // lambdas write to locals and members that are read right after. m_folders is set here, before
    // the journal path and FreeName need it.
    m_hooks.onTable([&] {
        m_folders = m_repository.folders();
        const ItemTable& table = m_repository.table();
        m_taken.reserve(table.rowCount());
        for (int row = 0; row < table.rowCount(); ++row)
            m_taken.insert(Fold(table.rows().caption(row)));
    });
    ContainerLoadResult loaded = Repository::ReadItemTable(source + QStringLiteral("BrimoraSettings/"));
    if (loaded.status == ContainerLoadResult::Status::Damaged) {
        result.error = QStringLiteral("The item table of %1 is damaged, so nothing was imported: %2")
                           .arg(QDir::toNativeSeparators(source), loaded.error);
        return result;
    }
    // Ascending IDs let one number in the journal stand for everything done before it.
    std::sort(loaded.rows.begin(), loaded.rows.end(), [](const auto& a, const auto& b) { return a->ID < b->ID; });

    const QString journalPath = JournalPath(m_folders);
    const Journal earlier = ReadJournal(journalPath);
    // A journal of another source is ignored, and replaced by the first flush that has progress to
    // note.
    const qint32 resumeAfter = earlier.source == canonicalSource ? earlier.lastDone : 0;

    // An item whose file is in place but whose row is not in the table yet. The icon is read
    // beforehand and turned into a ContentType in flush; the line is logged once the row is saved.
    struct Pending {
        ItemRecord record;
        bool fileIcon = false;
        IconList::FileIcon icon;
        QString line;
    };
    std::vector<Pending> batch;
    qint32 lastSeen = resumeAfter; // the last source record handled (imported or skipped)
    bool saveFailed = false;
    // The table is saved before the journal. If the program ends between the two, the batch is
    // imported again next time; in the other order its rows would be skipped without having been
    // saved.
    auto flush = [&] {
        // After a failed save the last flush must not move the journal past rows that are not on
        // disk.
        if (saveFailed) return false;
        if (!batch.empty()) {
            QString error;
            m_hooks.onTable([&] {
                IconList& icons = m_repository.icons();
                TableStore& store = m_repository.store();
                // Icons and rows are each written once per batch instead of once per item.
                icons.holdSaves(true);
                store.setAutoSave(false);
                for (Pending& item : batch) {
                    if (item.fileIcon) item.record.ContentType = icons.IconIndexFor(item.icon);
                    m_repository.table().append(std::move(item.record));
                }
                store.setAutoSave(true);
                // Releasing writes the grown icon list before the table is saved, so the saved
                // rows do not refer to icons missing from the icon file.
                icons.holdSaves(false);
                saveFailed = !store.save(&error);
                m_repository.workingFolderChanged();
            });
            if (saveFailed) {
                // The rows stay in the table and are saved with its next save; the journal stays behind them.
                if (result.error.isEmpty()) result.error = error;
                batch.clear();
                return false;
            }
            result.imported += int(batch.size());
            for (const Pending& item : batch)
                m_hooks.log(item.line);
            batch.clear();
        }
        QString error;
        // Also reached with an empty batch, so a run of skipped items still moves the journal on.
        if (lastSeen > resumeAfter &&
            !SafeWrite(journalPath, (canonicalSource + u'\n' + QString::number(lastSeen) + u'\n').toUtf8(), &error)) {
            if (result.error.isEmpty()) result.error = error;
            return false;
        }
        return true;
    };

    const int total = int(loaded.rows.size());
    // Staging lies in the working folder itself, so the later rename stays on one file system.
    // Process 4711 and source ID 12 give a name ending in "import-4711-12".
    const QString staging = m_folders.WorkingFolder + QLatin1String(StagingMark) +
                            QStringLiteral("import-%1-").arg(QCoreApplication::applicationPid());
    bool ok = true;
    int fileIcons = 0; // in the batch
    for (int i = 0; i < total && ok; ++i) {
        // Asked between items, so a copy that has begun is completed.
        if (m_hooks.stop()) {
            result.cancelled = true;
            break;
        }
        ItemRecord record = *loaded.rows[std::size_t(i)];
        const qint32 sourceId = record.ID;
        // With 120 in the journal, IDs up to 120 count as resumed and 121 is the first one
        // handled.
        if (sourceId <= resumeAfter) {
            ++result.resumed;
            continue;
        }
        const QString caption = record.Caption;
        const qint32 kind = record.ContentType;
        const bool fileKind = ContentKind::IsFileKind(kind), folderKind = ContentKind::IsFolderKind(kind);
        Pending item;
        if (fileKind || folderKind) {
            const QString from = source + caption;
            const QFileInfo info(from);
            QString why;
            // The caption comes from the source's table and is used to build paths, so it is
            // checked before the file's presence decides.
            if (!Repository::IsItemFileName(caption))
                why = QStringLiteral("its name is not a name in the data folder");
            else if (fileKind ? !info.isFile() : !info.isDir() || info.isSymLink())
                why = fileKind ? QStringLiteral("its file is missing") : QStringLiteral("its folder is missing");
            if (!why.isEmpty()) {
                result.skipped << caption + QStringLiteral(": ") + why;
                m_hooks.log(QStringLiteral("Importing %1: not imported, %2").arg(caption, why));
                // A skipped item counts as handled: a resumed run does not try it again.
                lastSeen = sourceId;
                continue;
            }
            const QString name = FreeName(caption, folderKind);
            const QString staged = staging + QString::number(sourceId);
            const QString target = m_folders.WorkingFolder + name;
            QString error;
            // A leftover may be a folder or a file, hence both calls; QFile::copy fails when its
            // target exists.
            EmptyFolder(staged, true);
            QFile::remove(staged);
            bool copied;
            if (folderKind) {
                copied = CopyFolder(from, staged, &error);
            } else {
                copied = QFile::copy(from, staged);
                if (!copied)
                    error = QStringLiteral("Cannot copy %1 to %2")
                                .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(m_folders.WorkingFolder));
            }
            // Moved into place only when whole, and never over an entry that appeared meanwhile.
            const bool placed =
                copied && !QFileInfo::exists(target) && !QFileInfo(target).isSymLink() && QDir().rename(staged, target);
            if (!placed) {
                if (copied)
                    error = QStringLiteral("Cannot move the copy of %1 to %2")
                                .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(target));
                EmptyFolder(staged, true);
                QFile::remove(staged);
                result.error = error;
                // lastSeen is not moved, so the next run begins with this item again.
                ok = false;
                break;
            }
            if (name != caption) {
                // The content is brought in line with the new name at its first occurrence of the
                // caption; content without it stays as it is.
                const qsizetype at = record.TheContent.indexOf(caption, 0, Qt::CaseInsensitive);
                if (at >= 0) record.TheContent.replace(at, caption.size(), name);
                record.Caption = name;
            }
            if (fileKind) {
                item.fileIcon = true;
                item.icon = IconList::ReadFileIcon(target);
            }
            item.line = name == caption ? QStringLiteral("Importing %1: OK").arg(caption)
                                        : QStringLiteral("Importing %1: OK, as %2").arg(caption, name);
        } else {
            // Text and address items are classified anew from their caption; other kinds without a
            // file keep their ContentType.
            if (kind == ContentKind::Text || kind == ContentKind::UrlOrEmail)
                record.ContentType =
                    IsUrl(caption) || IsEmailAddress(caption) ? ContentKind::UrlOrEmail : ContentKind::Text;
            item.line = QStringLiteral("Importing %1: OK").arg(caption);
        }
        // The source's ID means nothing in this table; sourceId keeps it for the journal.
        record.ID = 0;
        item.record = std::move(record);
        const bool fileIcon = item.fileIcon;
        batch.push_back(std::move(item));
        lastSeen = sourceId;
        fileIcons += fileIcon ? 1 : 0;
        // Making an icon takes the table's thread a while: fewer of them per batch keep the window answering.
        if (int(batch.size()) >= DataTools::BatchSize || fileIcons >= IconsPerBatch) {
            fileIcons = 0;
            ok = flush();
            m_hooks.progress(i + 1, total);
        }
    }
    // What was copied before a stop or an error still gets its rows.
    const bool flushed = flush();
    m_hooks.progress(total, total);
    // After a stop, an error or a failed flush the journal stays, and the next run from this
    // source resumes from it.
    if (flushed && ok && !result.cancelled) QFile::remove(journalPath);
    return result;
}

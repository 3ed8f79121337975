#include "repository/DataCheck.h"

#include "common/AppFolders.h"
#include "common/Clock.h"
#include "common/SafeWrite.h"
#include "i18n/Translator.h"
#include "repository/Repository.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sys/stat.h>
#include <vector>

namespace {

// Timestamps of some file systems are coarse: entries changed this shortly before the start count as new.
constexpr qint64 StartMarginMs = 1000;

QString Fold(const QString& name) {
    return name.toCaseFolded();
}

// The program's own entries beside the items: never an item's, never deleted by the check.
bool IsOwnEntry(const QString& name) {
    return name.compare(QLatin1String("BrimoraSettings"), Qt::CaseInsensitive) == 0 ||
           name.startsWith(QLatin1String(StagingMark)) || name.contains(QLatin1String(SafeWriteTempMark));
}

// Whether the file or folder of an item is there, in either form the repository reads.
bool ItemPresent(const QString& workingFolder, bool zip, qint32 kind, const QString& caption) {
    if (!Repository::IsItemFileName(caption)) return false;
    const QString path = workingFolder + caption;
    const bool fileKind = ContentKind::IsFileKind(kind);
    if (zip && QFileInfo::exists(path + (fileKind ? QStringLiteral("-File.zip") : QStringLiteral("-Folder.zip"))))
        return true;
    const QFileInfo info(path);
    return fileKind ? info.isFile() || info.isSymLink() : info.isDir() && !info.isSymLink();
}

bool KeptInTable(qint32 kind) {
    return !ContentKind::IsFileKind(kind) && !ContentKind::IsFolderKind(kind);
}

// Folded captions of the rows appended since the check began (rows are in ID order: they are at the end).
QSet<QString> NewCaptions(const ItemTable& table, qint32 firstNewId) {
    QSet<QString> captions;
    for (int row = table.rowCount() - 1; row >= 0 && table.idAt(row) >= firstNewId; --row)
        captions.insert(Fold(table.rows().caption(row)));
    return captions;
}

} // namespace

struct DataCheck::Snapshot {
    struct Row {
        qint32 id;
        QString caption;
        qint32 kind;
    };
    std::vector<Row> rows;
    QSet<QString> captions; // folded, as the table stood at the start
    Folders folders;
    bool zip = false;
    qint64 versionsToKeep = 1;
    qint32 firstNewId = 1;
    qint32 currentId = 0;
};

DataCheck::DataCheck(Repository& repository, IniObject& settings, const Clock* newEntriesSince, DataToolHooks hooks)
    : m_repository(repository), m_settings(settings), m_clock(newEntriesSince), m_hooks(std::move(hooks)),
      m_checking(Tr("Checking")), m_ok(Tr("OK")), m_deleted(Tr("Deleted")), m_checkingImage(Tr("Checking image")) {}

QString DataCheck::ProblemsText(int problems) {
    return QString::number(problems) + u' ' + Tr("Problems were found and fixed");
}

QString DataCheck::Line(const QString& name, bool deleted) const {
    return m_checking + u' ' + name + QStringLiteral(": ") + (deleted ? m_deleted : m_ok);
}

bool DataCheck::ChangedSinceStart(const QString& path) const {
    if (!m_clock) return false;
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    const qint64 changedMs = qint64(info.st_ctim.tv_sec) * 1000 + info.st_ctim.tv_nsec / 1'000'000;
    const qint64 modifiedMs = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
    return std::max(changedMs, modifiedMs) >= m_started.toMSecsSinceEpoch() - StartMarginMs;
}

bool DataCheck::Delete(const QString& path, Result& result) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        EmptyFolder(path, true);
    else
        QFile::remove(path);
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        result.error = QStringLiteral("Cannot delete %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    ++result.problems;
    return true;
}

DataCheck::Result DataCheck::Run() {
    Result result;
    if (m_clock) m_started = m_clock->now();
    Snapshot snapshot;
    m_hooks.onTable([&] {
        const ItemTable& table = m_repository.table();
        snapshot.rows.reserve(std::size_t(table.rowCount()));
        for (int row = 0; row < table.rowCount(); ++row)
            snapshot.rows.push_back({table.idAt(row), table.rows().caption(row), table.rows().at(row).contentType});
        snapshot.folders = m_repository.folders();
        snapshot.zip = Read(m_settings, Keys::ZipFolder);
        snapshot.versionsToKeep = Read(m_settings, Keys::FileVersionsToKeep);
        snapshot.firstNewId = table.nextId();
        snapshot.currentId = m_repository.currentId();
    });
    snapshot.captions.reserve(qsizetype(snapshot.rows.size()));
    for (const Snapshot::Row& row : snapshot.rows)
        snapshot.captions.insert(Fold(row.caption));

    if (CheckRecords(snapshot, result) && CheckDataFolder(snapshot, result) && CheckVersions(snapshot, result))
        CheckIcons(result);

    // Also after a stop: back to the item that was current, save, and the folder's size is counted again.
    m_hooks.onTable([&] {
        ItemTable& table = m_repository.table();
        if (!table.findById(snapshot.currentId))
            m_repository.setCurrentId(table.isEmpty() ? 0 : table.idAt(0));
        else
            m_repository.setCurrentId(snapshot.currentId);
        QString error;
        if (!m_repository.SaveItemTable(&error) && result.error.isEmpty()) result.error = error;
        m_repository.workingFolderChanged();
    });
    return result;
}

bool DataCheck::CheckRecords(const Snapshot& snapshot, Result& result) {
    const QString& working = snapshot.folders.WorkingFolder;
    const int total = int(snapshot.rows.size());
    std::vector<int> batch; // indexes of the rows checked since the last flush
    QList<qint32> doomed;   // their IDs that lost their file or caption
    bool ok = true;
    auto flush = [&] {
        QSet<qint32> gone;
        if (!doomed.isEmpty()) {
            m_hooks.onTable([&] {
                ItemTable& table = m_repository.table();
                QList<qint32> ids;
                for (qint32 id : doomed) {
                    const auto row = table.findById(id);
                    if (!row) continue;
                    // A row changed meanwhile (its file came back, it was renamed) is checked again here.
                    const bool blank = row->Caption.trimmed().isEmpty();
                    if (!blank && (KeptInTable(row->ContentType) ||
                                   ItemPresent(working, snapshot.zip, row->ContentType, row->Caption)))
                        continue;
                    ids.append(id);
                }
                if (ids.isEmpty()) return;
                const bool currentGone = ids.contains(m_repository.currentId());
                TableStore& store = m_repository.store();
                if (qint64(ids.size()) * 20 >= table.rowCount()) store.requestRewrite();
                store.setAutoSave(false);
                table.removeIds(ids);
                store.setAutoSave(true);
                QString error;
                if (!store.save(&error)) {
                    result.error = error;
                    ok = false;
                }
                if (currentGone) m_repository.setCurrentId(table.isEmpty() ? 0 : table.idAt(0));
                for (qint32 id : ids)
                    gone.insert(id);
            });
        }
        result.problems += int(gone.size());
        for (int index : batch) {
            const Snapshot::Row& row = snapshot.rows[std::size_t(index)];
            m_hooks.log(Line(row.caption, gone.contains(row.id)));
        }
        batch.clear();
        doomed.clear();
    };
    for (int i = 0; i < total && ok; ++i) {
        if (m_hooks.stop()) {
            result.cancelled = true;
            break;
        }
        const Snapshot::Row& row = snapshot.rows[std::size_t(i)];
        const bool missing = row.caption.trimmed().isEmpty() ||
                             (!KeptInTable(row.kind) && !ItemPresent(working, snapshot.zip, row.kind, row.caption));
        batch.push_back(i);
        if (missing) doomed.append(row.id);
        if (int(batch.size()) >= DataTools::BatchSize) {
            flush();
            m_hooks.progress(i + 1, total);
        }
    }
    flush();
    m_hooks.progress(total, total);
    return ok && !result.cancelled;
}

bool DataCheck::CheckDataFolder(const Snapshot& snapshot, Result& result) {
    const QString& working = snapshot.folders.WorkingFolder;
    const QFileInfoList entries =
        QDir(working).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    struct Entry {
        QString path;
        QStringList names; // the item names that would own it, folded
        bool candidate = false;
    };
    std::vector<Entry> batch;
    bool ok = true;
    auto flush = [&] {
        QStringList candidates;
        for (const Entry& entry : batch)
            if (entry.candidate) candidates << entry.names;
        QSet<QString> added;
        if (!candidates.isEmpty())
            m_hooks.onTable([&] { added = NewCaptions(m_repository.table(), snapshot.firstNewId); });
        for (const Entry& entry : batch) {
            bool deleted = false;
            if (ok && entry.candidate && !ChangedSinceStart(entry.path)) {
                bool named = false;
                for (const QString& name : entry.names)
                    named = named || added.contains(name);
                if (!named) {
                    ok = Delete(entry.path, result);
                    deleted = ok;
                }
            }
            if (!ok) break;
            m_hooks.log(Line(QDir::toNativeSeparators(entry.path), deleted));
        }
        batch.clear();
    };
    int done = 0;
    for (const QFileInfo& info : entries) {
        if (!ok) break;
        if (m_hooks.stop()) {
            result.cancelled = true;
            break;
        }
        ++done;
        const QString name = info.fileName();
        if (IsOwnEntry(name)) continue;
        const bool folder = info.isDir() && !info.isSymLink();
        Entry entry{info.absoluteFilePath(), {Fold(name)}};
        if (snapshot.zip) {
            if (folder) continue; // zipped items are files; a folder there is no item's
            // Zipped items are "NAME-File.zip" or "NAME-Folder.zip"; one not converted yet keeps its own name.
            for (const QString& suffix : {QStringLiteral("-File.zip"), QStringLiteral("-Folder.zip")})
                if (name.endsWith(suffix, Qt::CaseInsensitive)) entry.names << Fold(name.chopped(suffix.size()));
        }
        bool named = false;
        for (const QString& owner : entry.names)
            named = named || snapshot.captions.contains(owner);
        entry.candidate = !named;
        batch.push_back(std::move(entry));
        if (int(batch.size()) >= DataTools::BatchSize) {
            flush();
            m_hooks.progress(done, int(entries.size()));
        }
    }
    flush();
    return ok && !result.cancelled;
}

bool DataCheck::CheckVersions(const Snapshot& snapshot, Result& result) {
    const QString& working = snapshot.folders.WorkingFolder;
    const qint64 keep = snapshot.versionsToKeep;
    const QFileInfoList entries =
        QDir(snapshot.folders.VersionsFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    int done = 0;
    for (const QFileInfo& info : entries) {
        if (m_hooks.stop()) {
            result.cancelled = true;
            return false;
        }
        ++done;
        const QString name = info.fileName();
        if (IsOwnEntry(name) || (info.isDir() && !info.isSymLink())) continue;
        const qsizetype semicolon = name.indexOf(u';');
        bool numbered = false;
        const qint64 number = semicolon > 0 ? name.left(semicolon).toLongLong(&numbered) : 0;
        const QString itemFile = semicolon > 0 ? name.mid(semicolon + 1) : QString();
        // The item's file, plain or zipped; a name that is no version of anything is not kept either.
        const bool itemThere = Repository::IsItemFileName(itemFile) &&
                               (QFileInfo::exists(working + itemFile) ||
                                (snapshot.zip && QFileInfo::exists(working + itemFile + QStringLiteral("-File.zip"))));
        const bool doomed = keep <= 1 || !numbered || !itemThere || number > keep - 2;
        bool deleted = false;
        if (doomed && !ChangedSinceStart(info.absoluteFilePath())) {
            if (!Delete(info.absoluteFilePath(), result)) return false;
            deleted = true;
        }
        m_hooks.log(Line(QDir::toNativeSeparators(info.absoluteFilePath()), deleted));
        if (done % DataTools::BatchSize == 0) m_hooks.progress(done, int(entries.size()));
    }
    return true;
}

void DataCheck::CheckIcons(Result& result) {
    QStringList lines;
    m_hooks.onTable([&] {
        // Icons being made again from the files at load would be renumbered under their feet: left for later.
        if (m_repository.fileIconRebuildPending()) return;
        IconList& icons = m_repository.icons();
        const int count = icons.count();
        if (count <= ContentKind::FirstOwnIcon) return;
        std::vector<bool> used(static_cast<std::size_t>(count), false);
        const ItemTable& table = m_repository.table();
        for (int row = 0; row < table.rowCount(); ++row) {
            const qint32 kind = table.rows().at(row).contentType;
            if (kind >= ContentKind::FirstOwnIcon && kind < count) used[std::size_t(kind)] = true;
        }
        std::vector<bool> keep(static_cast<std::size_t>(count), true);
        std::vector<qint32> moved(static_cast<std::size_t>(count), 0);
        qint32 next = 0;
        for (int index = 0; index < count; ++index) {
            if (index < ContentKind::FirstOwnIcon || used[std::size_t(index)]) {
                moved[std::size_t(index)] = next++;
                if (index >= ContentKind::FirstOwnIcon)
                    lines << m_checkingImage + QStringLiteral(": %1: ").arg(next - 1) + m_ok;
                continue;
            }
            // Removed: the next image moves into this place and is checked under the same number.
            keep[std::size_t(index)] = false;
            lines << m_checkingImage + QStringLiteral(": %1: ").arg(next) + m_deleted;
            ++result.problems;
        }
        if (next == count) return;
        QList<qint32> ids;
        for (int row = 0; row < table.rowCount(); ++row) {
            const qint32 kind = table.rows().at(row).contentType;
            if (kind >= ContentKind::FirstOwnIcon && kind < count && moved[std::size_t(kind)] != kind)
                ids.append(table.idAt(row));
        }
        icons.removeImages(keep);
        QString error;
        if (!icons.save(&error)) result.error = error;
        const bool ok = m_repository.UpdateItems(
            ids,
            [&moved, count](ItemRecord& record) {
                if (record.ContentType >= ContentKind::FirstOwnIcon && record.ContentType < count)
                    record.ContentType = moved[std::size_t(record.ContentType)];
            },
            &error);
        if (!ok && result.error.isEmpty()) result.error = error;
    });
    for (const QString& line : lines)
        m_hooks.log(line);
}

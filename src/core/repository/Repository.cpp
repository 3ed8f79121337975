#include "repository/Repository.h"

#include "capture/HtmlClipboardBlock.h"
#include "capture/HtmlText.h"
#include "capture/TextLines.h"
#include "common/AppFolders.h"
#include "common/Deletable.h"
#include "common/FileSizes.h"
#include "common/SafeWrite.h"
#include "repository/FileIconRebuild.h"
#include "repository/ItemCopyPath.h"
#include "repository/StoredModes.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

namespace {

// Under a size limit, dead bytes of the item log beyond this share of the limit are compacted away, so
// that the folder on disk stays close to what the limit counts.
constexpr qint64 DeadShareOfLimit = 16;
constexpr qint64 MinDeadKBToCompact = 64;
// After a start that replayed much of the log, its index is written this long after the start (the window is up).
constexpr int IndexWriteDelayMs = 3000;

QString FolderPart(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString NamePart(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

bool Repository::IsItemFileName(const QString& caption) {
    if (caption.isEmpty() || caption == QLatin1String(".") || caption == QLatin1String("..") ||
        caption.contains(QLatin1Char('/')) || caption.contains(QChar(0)) || caption.contains(QLatin1Char('\n')) ||
        caption.contains(QLatin1Char('\r')))
        return false;
    // The program's own entries of the working folder, in any letter case (a crafted or damaged table).
    if (caption.compare(QLatin1String("BrimoraSettings"), Qt::CaseInsensitive) == 0) return false;
    if (caption.startsWith(QLatin1String(StagingMark), Qt::CaseInsensitive)) return false;
    if (caption.contains(QLatin1String(SafeWriteTempMark), Qt::CaseInsensitive)) return false;
    return true;
}

Repository::Repository(Folders& folders, IniObject& settings, const Clock& clock, const ItemSourceInfo& source,
                       QObject* parent)
    : QObject(parent), m_folders(folders), m_settings(settings), m_clock(clock), m_source(source),
      m_writer(std::make_shared<ContainerWriter>()), m_folderSize(clock) {
    openContainer();
    connect(&m_table, &ItemTable::rowsInserted, this, &Repository::UpdateEmptyLabel);
    connect(&m_table, &ItemTable::rowsRemoved, this, &Repository::UpdateEmptyLabel);
    connect(&m_table, &ItemTable::modelReset, this, &Repository::UpdateEmptyLabel);
}

Repository::~Repository() = default;

void Repository::openContainer() {
    m_store.reset();
    m_file = std::make_unique<ContainerFile>(containerPath(), m_writer);
    m_store = std::make_unique<TableStore>(m_table, *m_file);
    connect(m_store.get(), &TableStore::fileSizeChanged, this, [this] { m_folderSize.containerChanged(); });
    connect(m_store.get(), &TableStore::saveFailed, this, &Repository::problem);
    m_icons.setFilePath(iconsPath());
    m_folderSize.setFolder(m_folders.WorkingFolder, containerPath());
    watchWorkingFolder();
}

void Repository::watchWorkingFolder() {
    // Entries added or removed by anyone (the icon list growing, other programs) make the running size stale.
    delete m_folderWatcher;
    m_folderWatcher = new QFileSystemWatcher(this);
    const QStringList folders{m_folders.WorkingFolder, m_folders.SettingsFolder};
    for (const QString& folder : folders)
        if (QFileInfo(folder).isDir()) m_folderWatcher->addPath(folder);
    connect(m_folderWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_folderSize.markStale(); });
}

void Repository::removeLeftovers() {
    // A copy or a write stopped half-way (the program was killed) leaves its staging or temporary entry (also
    // the zip library's temporary file beside an archive); it is never an item, would count against the size
    // limit, and a conversion would take it for one.
    for (const QString& folder : {m_folders.WorkingFolder, m_folders.SettingsFolder, m_folders.VersionsFolder}) {
        const QDir dir(folder);
        for (const QFileInfo& entry :
             dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString name = entry.fileName();
            if (!IsLeftoverName(name)) continue;
            if (entry.isDir() && !entry.isSymLink())
                EmptyFolder(entry.absoluteFilePath(), true);
            else
                QFile::remove(entry.absoluteFilePath());
        }
    }
}

bool Repository::SavePendingChanges(QString* error) {
    if (m_store->hasPending() && !m_store->save(error)) return false;
    // The next start reads the index instead of replaying the log: brought up to date at close.
    m_store->writeIndex();
    return true;
}

double Repository::recordKB(qint32 id) const {
    return static_cast<double>(m_table.storedRecordSize(id)) / 1024.0;
}

void Repository::setCurrentId(qint32 id) {
    if (id == m_currentId) return;
    m_currentId = id;
    emit currentChanged(id);
}

void Repository::UpdateEmptyLabel() {
    emit emptyLabelChanged(m_table.isEmpty());
}

bool Repository::LoadRepository(bool reload, QString* error) {
    loadSettingsFile();
    const QString settled = SettledWorkingFolder(m_folders);
    if (settled != m_folders.WorkingFolder) {
        m_folders.SwitchWorkingFolder(settled);
        // A folder prepared elsewhere may lack the scratch and versions folders.
        MakeOwnerOnlyFolder(m_folders.TempFolder);
        MakeOwnerOnlyFolder(m_folders.VersionsFolder);
        loadSettingsFile();
        reload = true;
        emit workingFolderSwitched(m_folders.WorkingFolder);
    }
    if (!reload) return true;
    removeLeftovers();
    const bool ok = LoadItemTable(error);
    LoadIcons();
    ConvertContent();
    UpdateEmptyLabel();
    return ok;
}

void Repository::loadSettingsFile() {
    // A damaged file has been set aside and reads as defaults: say so rather than start silently reset.
    const SettingsReadResult read = LoadSettings(m_folders.SettingsFile(), m_settings);
    if (!read.error.isEmpty())
        emit problem(read.error);
    else if (read.skippedLines > 0)
        emit problem(QStringLiteral("%1 damaged line(s) of the settings file %2 were skipped; those settings have "
                                    "their defaults.")
                         .arg(read.skippedLines)
                         .arg(m_folders.SettingsFile()));
}

ContainerLoadResult Repository::ReadItemTable(const QString& folder) {
    return ContainerFile(WithSlash(folder) + QStringLiteral("ClipboardContainer.stm")).load(true);
}

bool Repository::LoadItemTable(QString* error) {
    openContainer();
    ContainerLoadResult loaded = m_file->load(false, ContainerFile::LoadMode::RowsOnly);
    const auto status = loaded.status;
    const bool lineText = status == ContainerLoadResult::Status::Missing || loaded.lineText;
    m_store->setAutoSave(false);
    if (!loaded.rows.empty())
        m_table.reset(std::move(loaded.rows), loaded.nextId); // converted: written afresh below
    else
        m_table.reset(std::move(loaded.storedRows), loaded.nextId);
    m_store->clearPending();
    m_store->setLineText(lineText);
    m_store->setAutoSave(true);
    setCurrentId(m_table.isEmpty() ? 0 : m_table.idAt(0));

    bool ok = true;
    if (status == ContainerLoadResult::Status::Damaged) {
        ok = false;
        if (error) *error = loaded.error;
        emit problem(loaded.error);
    }
    // A log replayed far past its index gets a fresh one, once the window is up.
    if (loaded.indexDue) QTimer::singleShot(IndexWriteDelayMs, this, [this] { m_store->writeIndex(); });
    // A converted table, or what could be read of a damaged one, is written afresh.
    if (status == ContainerLoadResult::Status::Converted || status == ContainerLoadResult::Status::Damaged) {
        m_store->requestRewrite();
        QString why;
        if (!m_store->save(&why)) {
            ok = false;
            if (error) *error = error->isEmpty() ? why : *error + QLatin1Char(' ') + why;
        }
    }
    return ok;
}

void Repository::LoadIcons() {
    m_fileIcons.reset();
    m_fileIconsDue = false;
    m_icons.setFilePath(iconsPath());
    if (QFileInfo::exists(iconsPath()) && m_icons.load()) return;
    // The built-in icons now; the file items' icons are made from their files after the window is up.
    m_icons.clear();
    m_icons.IconIndexForFile();
    for (int row = 0; row < m_table.rowCount() && !m_fileIconsDue; ++row)
        m_fileIconsDue = ContentKind::IsFileKind(m_table.rows().at(row).contentType);
    if (m_fileIconsDue) QTimer::singleShot(0, this, &Repository::StartFileIconRebuild);
}

void Repository::StartFileIconRebuild() {
    if (!m_fileIconsDue) return;
    m_fileIconsDue = false;
    m_fileIcons = std::make_unique<FileIconRebuild>(m_table, m_icons);
    m_fileIcons->start(m_folders.WorkingFolder, Read(m_settings, Keys::ZipFolder),
                       [this](const std::vector<FileIconRebuild::NewIcon>& icons) {
                           QHash<qint32, qint32> codes;
                           QList<qint32> ids;
                           for (const auto& icon : icons) {
                               const auto row = m_table.findById(icon.id);
                               if (!row || row->Caption != icon.caption) continue; // changed meanwhile
                               codes.insert(icon.id, icon.code);
                               ids << icon.id;
                           }
                           UpdateItems(ids, [&codes](ItemRecord& row) { row.ContentType = codes.value(row.ID); });
                       });
}

bool Repository::fileIconRebuildPending() const {
    return m_fileIconsDue || (m_fileIcons && m_fileIcons->running());
}

void Repository::ConvertContent() {
    if (!Read(m_settings, Keys::FixedContent) && !m_store->lineText()) {
        // Tables of earlier versions kept content as comma text: one line per item.
        m_store->setAutoSave(false);
        for (int row = 0; row < m_table.rowCount(); ++row) {
            std::optional<ItemRecord> record = m_table.record(row);
            if (!record) continue; // unreadable: left as it is
            QString lines;
            for (const QString& item : SplitCommaText(record->TheContent))
                lines += item + QStringLiteral("\r\n");
            if (lines != record->TheContent) {
                record->TheContent = lines;
                m_table.postWithContent(*record);
            }
        }
        m_store->setAutoSave(true);
    }
    // The mark in the log makes sure that a table in line text is never split again, whatever the
    // settings file says later; it reaches the disk with the next save.
    m_store->setLineText(true);
    Write(m_settings, Keys::FixedContent, true);
}

bool Repository::ContentExists(const QString& content) {
    const qint32 id = m_table.firstIdWithContent(content);
    if (id == 0) return false;
    setCurrentId(id);
    return true;
}

void Repository::TouchCurrentItem(bool showLastCopied) {
    const auto current = m_table.findById(m_currentId);
    if (!current) return;
    ItemRecord record = *current;
    if (showLastCopied) emit lastCopiedChanged(record.Caption, record.ContentType);
    record.LastUsed = m_clock.now();
    record.TimesUsed += 1;
    m_table.post(record);
}

void Repository::HoldSaves() {
    m_store->setAutoSave(false);
}

bool Repository::SaveHeld(QString* error) {
    m_store->setAutoSave(true);
    return m_store->save(error);
}

Repository::AddResult Repository::AddItem(const QString& content, qint32 kind, const QString& captionOrPath,
                                          const QString& storedName) {
    AddResult result;
    if (!ApplyLimits(&result.error)) return result;

    // Only the first line is looked at (an HTML item's caption reads its lines): a large text is not split.
    // A text is stored as copied, blank lines and indentation included; its caption is its first line of text.
    const QString firstLine = FirstLine(content);
    const QString captionLine = FirstTextLine(content);
    if (captionLine.isEmpty()) return result;

    ItemRecord record;
    record.LastUsed = m_clock.now();
    record.TheContent = content;
    const double textSizeKB = static_cast<double>(NormalisedLength(content)) / 1024.0;
    auto foregroundTitle = [&] { return CutToLength(m_source.ForegroundWindowTitle(), 255); };
    switch (kind) {
    case ContentKind::Text:
    case ContentKind::UrlOrEmail:
        record.Caption = CutToLength(captionLine, 255);
        record.CopiedFrom = foregroundTitle();
        record.ItemSize = textSizeKB;
        break;
    case ContentKind::Html: {
        const QStringList lines = SplitLines(content);
        record.Caption = HtmlCaption(lines);
        if (record.Caption.isEmpty()) return result; // no readable text: not stored
        const QString source = HtmlSourceUrl(lines);
        record.CopiedFrom = source.isEmpty() ? foregroundTitle() : CutToLength(source, 255);
        record.ItemSize = textSizeKB;
        break;
    }
    case ContentKind::RichText:
        record.Caption = CutToLength(captionOrPath, 255);
        record.CopiedFrom = foregroundTitle();
        record.ItemSize = textSizeKB;
        break;
    default: {
        record.Caption = CutToLength(storedName.isEmpty() ? NamePart(firstLine) : storedName, 255);
        QString path = captionOrPath.isEmpty() ? firstLine : captionOrPath;
        if (FolderPart(path).isEmpty()) path = m_folders.WorkingFolder + path;
        const QString folder = FolderPart(firstLine);
        record.CopiedFrom = folder.isEmpty() ? foregroundTitle() : CutToLength(folder, 255);
        const qint64 kb = kind == ContentKind::Folder ? FolderSizeKB(path, 0) : FileSizeKB(path);
        record.ItemSize = static_cast<double>(kb);
        // The copy was made below the working folder just before: count it in the running size.
        if (QFileInfo(path).absoluteFilePath().startsWith(QDir(m_folders.WorkingFolder).absolutePath() + '/'))
            m_folderSize.add(std::max<qint64>(0, kb));
        else
            m_folderSize.markStale();
        break;
    }
    }
    record.ApplicationName = CutToLength(m_source.ClipboardOwnerAppName(), 100);
    record.ContentType = kind;

    result.id = m_table.append(std::move(record));
    if (result.id == 0) {
        result.error = QStringLiteral("The item table has used every item number; the item was not stored.");
        return result;
    }
    // Saved at once (not held): a refused save is this item's failure.
    if (m_store->autoSave() && !m_store->lastError().isEmpty() && m_store->hasPending())
        result.error = m_store->lastError();
    setCurrentId(result.id);
    return result;
}

QString Repository::OwnedPath(qint32 kind, const QString& caption) const {
    const bool fileKind = ContentKind::IsFileKind(kind), folderKind = ContentKind::IsFolderKind(kind);
    if ((!fileKind && !folderKind) || !IsItemFileName(caption)) return {};
    // Whichever form the copy is in: a purge or a delete never leaves an archive behind.
    return FindItemCopy(m_folders.WorkingFolder, caption, folderKind, Read(m_settings, Keys::ZipFolder)).path;
}

bool Repository::DeleteItemFiles(qint32 kind, const QString& caption, QString* error) {
    const QString target = OwnedPath(kind, caption);
    if (target.isEmpty()) return true;
    const QString path = m_folders.WorkingFolder + caption;

    const bool folder = target == path && ContentKind::IsFolderKind(kind) && !QFileInfo(path).isSymLink();
    const qint64 kb = folder ? FolderSizeKB(target, 0) : std::max<qint64>(0, FileSizeKB(target));
    if (folder)
        EmptyFolder(target, true);
    else
        QFile::remove(target);
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        m_folderSize.markStale();
        if (error) *error = QStringLiteral("Cannot delete %1").arg(target);
        return false;
    }
    m_folderSize.add(-kb);
    StoredModes::Remove(m_folders.SettingsFolder, caption); // a later item of that name has bits of its own
    return true;
}

Repository::DeleteOutcome Repository::DeleteItems(const QList<qint32>& ids) {
    DeleteOutcome outcome;
    QList<qint32> doomed;
    QSet<qint32> seen;
    for (qint32 id : ids) {
        const auto row = m_table.findById(id);
        if (!row || seen.contains(id)) continue;
        seen.insert(id);
        if (row->Protected)
            ++outcome.keptProtected;
        else
            doomed.append(id);
    }
    // Every file and folder the batch owns must be deletable before the first one goes.
    for (qint32 id : doomed) {
        const auto row = m_table.findById(id);
        const QString owned = OwnedPath(row->ContentType, row->Caption);
        if (owned.isEmpty()) continue;
        const QString refusing = FirstUndeletablePath(owned);
        if (!refusing.isEmpty()) {
            outcome.error = QStringLiteral("%1 cannot be deleted; nothing was deleted.").arg(refusing);
            return outcome;
        }
    }
    QList<qint32> gone;
    gone.reserve(doomed.size());
    for (qint32 id : doomed) {
        const auto row = m_table.findById(id);
        QString error;
        if (!DeleteItemFiles(row->ContentType, row->Caption, &error)) {
            outcome.error = error; // refused after the check (changed meanwhile): stop; rows whose files went go
            break;
        }
        gone.append(id);
    }
    const int rowsBefore = m_table.rowCount();
    // A large batch leaves a fresh file rather than a log of deletions to replay at every start.
    if (gone.size() > 1 && qint64(gone.size()) * 20 >= rowsBefore) m_store->requestRewrite();
    QString saveError;
    if (!DeleteRows(gone, &saveError) && outcome.error.isEmpty()) outcome.error = saveError;
    outcome.deleted = int(rowsBefore - m_table.rowCount());
    return outcome;
}

bool Repository::UpdateItems(const QList<qint32>& ids, const std::function<void(ItemRecord&)>& change, QString* error) {
    const bool autoSave = m_store->autoSave();
    m_store->setAutoSave(false);
    for (qint32 id : ids) {
        const auto row = m_table.findById(id);
        if (!row) continue;
        ItemRecord changed = *row;
        change(changed);
        if (!(changed == *row)) m_table.post(changed);
    }
    m_store->setAutoSave(autoSave);
    return m_store->save(error);
}

bool Repository::DeleteRows(const QList<qint32>& ids, QString* error) {
    if (ids.isEmpty()) return true;
    const bool wasCurrentDeleted = ids.contains(m_currentId);
    const int currentRow = m_table.rowOfId(m_currentId);
    m_store->setAutoSave(false);
    m_table.removeIds(ids);
    m_store->setAutoSave(true);
    if (wasCurrentDeleted) {
        const int row = std::min(currentRow, m_table.rowCount() - 1);
        setCurrentId(row >= 0 && currentRow >= 0 ? m_table.idAt(row) : 0);
    }
    return m_store->save(error);
}

bool Repository::ApplyLimits(QString* error) {
    const qint64 limitItems = Read(m_settings, Keys::LimitItems), limitKB = Read(m_settings, Keys::LimitKB);
    if (limitItems <= 0 && limitKB <= 0) return true;
    QList<qint32> doomed;
    // What each deleted row frees: its file or folder (DeleteItemFiles lowers the running size) and its
    // record in the item log, which the log keeps as dead bytes until it is compacted. The log is counted
    // at its compacted size, and is compacted below once the dead bytes are worth it.
    double freedRecordKB = 0;
    auto sizeKB = [&] {
        return static_cast<double>(m_folderSize.totalKB()) - static_cast<double>(m_file->deadBytes(m_table.storedRecordBytes())) / 1024.0 -
               freedRecordKB;
    };
    auto within = [&] {
        return (limitItems <= 0 || m_table.rowCount() - doomed.size() < limitItems) &&
               (limitKB <= 0 || sizeKB() <= static_cast<double>(limitKB));
    };
    bool ok = true;
    const auto& order = m_table.lastUsedOrder();
    for (auto it = order.begin(); it != order.end(); ++it) {
        if (within()) break;
        const auto row = m_table.findById(it->id);
        if (row->Protected) continue;
        if (!DeleteItemFiles(row->ContentType, row->Caption, error)) {
            ok = false;
            break;
        }
        doomed.append(it->id);
        freedRecordKB += recordKB(it->id);
    }
    // Rows whose files are gone are deleted even when a later deletion failed.
    QString saveError;
    if (!DeleteRows(doomed, &saveError) && ok) {
        ok = false;
        if (error) *error = saveError;
    }
    const qint64 deadKB = m_file->deadBytes(m_table.storedRecordBytes()) / 1024;
    if (ok && limitKB > 0 && !doomed.isEmpty() && deadKB > std::max(MinDeadKBToCompact, limitKB / DeadShareOfLimit))
        m_store->compact(); // a failed compaction leaves the longer log, which is still whole
    return ok;
}

int Repository::PurgeByAge(QString* error) {
    const qint64 days = Read(m_settings, Keys::OlderThanDays);
    if (days <= 0) return 0;
    const qint64 cutoff = ItemTable::DateKey(QDateTime(m_clock.now().date().addDays(-days), QTime(0, 0)));
    QList<qint32> doomed;
    for (const ItemTable::IndexKey& key : m_table.lastUsedOrder()) {
        if (key.key >= cutoff) break;
        const auto row = m_table.findById(key.id);
        if (row->Protected) continue;
        if (!DeleteItemFiles(row->ContentType, row->Caption, error)) break;
        doomed.append(key.id);
    }
    DeleteRows(doomed, doomed.isEmpty() ? nullptr : error);
    return static_cast<int>(doomed.size());
}

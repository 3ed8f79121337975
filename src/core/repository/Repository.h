#pragma once

#include "common/Clock.h"
#include "common/Folders.h"
#include "repository/ContainerFile.h"
#include "repository/IconList.h"
#include "repository/ItemSourceInfo.h"
#include "repository/ItemTable.h"
#include "repository/TableStore.h"
#include "repository/WorkingFolderSize.h"
#include "settings/IniObject.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <functional>
#include <memory>

class FileIconRebuild;

// The item repository of one working folder: the item table with its log, the icon list, the way new
// items enter (AddItem with the limits), the duplicate test, uses, deletion of item files and the purge
// by age. It keeps the "current row" as an ID, which the grid follows and sets.
class Repository : public QObject {
    Q_OBJECT
public:
    struct AddResult {
        qint32 id = 0; // the new row, 0 when nothing was stored
        QString error; // why AddItem failed, or why the new row did not reach the disk
    };

    Repository(Folders& folders, IniObject& settings, const Clock& clock, const ItemSourceInfo& source,
               QObject* parent = nullptr);
    ~Repository() override;

    // Where the log is written; tests pass a writer that fails. Takes effect at the next LoadItemTable.
    void setContainerWriter(std::shared_ptr<ContainerWriter> writer) { m_writer = std::move(writer); }

    ItemTable& table() { return m_table; }
    const ItemTable& table() const { return m_table; }
    IconList& icons() { return m_icons; }
    TableStore& store() { return *m_store; }
    const Folders& folders() const { return m_folders; }

    QString containerPath() const { return m_folders.SettingsFolder + QStringLiteral("ClipboardContainer.stm"); }
    QString layoutPath() const { return m_folders.SettingsFolder + QStringLiteral("DataLayout.stm"); }
    QString iconsPath() const { return m_folders.SettingsFolder + QStringLiteral("Icons.stm"); }

    // Reads the settings, switches to the recorded working folder when it differs and is usable, and with
    // reload (or after a switch) loads the table, the icons and runs the content conversion.
    bool LoadRepository(bool reload, QString* error = nullptr);
    // Loads "ClipboardContainer.stm" of the settings folder into the table. A damaged file is kept aside,
    // the rows before the damage are loaded and written as a fresh file; another field list is converted.
    bool LoadItemTable(QString* error = nullptr);
    // Reads the table of another folder without changing anything there (import, tools).
    static ContainerLoadResult ReadItemTable(const QString& folder);
    bool SaveItemTable(QString* error = nullptr) { return m_store->save(error); }
    // Writes every change still waiting (an icon rebuild, a content conversion, a save that failed); run
    // at close. True when nothing waits any more.
    bool SavePendingChanges(QString* error = nullptr);

    // storedName: the name a file or folder item's copy is stored under when it is not the name in content
    // (a copy numbered because its name was taken); it becomes the Caption.
    AddResult AddItem(const QString& content, qint32 kind, const QString& captionOrPath = {},
                      const QString& storedName = {});
    // True when some row holds exactly this content; that row becomes current.
    bool ContentExists(const QString& content);
    // When the icon list was missing at load, the file items' icons are made again from their files: read on
    // a worker once events run again (the window is up), and saved with the items when all are read.
    // Started by the load itself; nothing when nothing is due.
    void StartFileIconRebuild();
    bool fileIconRebuildPending() const;
    // Marks the current row as used; with showLastCopied the "Last copied:" box shows it.
    void TouchCurrentItem(bool showLastCopied);
    // The changes of the table after HoldSaves wait, and SaveHeld writes them in one save: a new item and
    // its use mark take one write. SaveHeld is false with the reason when the disk refused them; they then
    // wait for the next save.
    void HoldSaves();
    bool SaveHeld(QString* error = nullptr);
    // Deletes what an item owns in the working folder.
    bool DeleteItemFiles(qint32 kind, const QString& caption, QString* error = nullptr);
    // The file, folder or zip an item owns in the working folder; empty when it owns none (or it is gone).
    QString OwnedPath(qint32 kind, const QString& caption) const;

    struct DeleteOutcome {
        int deleted = 0;       // rows deleted
        int keptProtected = 0; // rows asked for but kept because they are protected
        QString error;         // why nothing (or not everything) was deleted
    };
    // Deletes the unprotected items among ids with their files, as one batch: every owned file and folder
    // is checked first and, when one cannot be deleted, nothing is deleted and the error names it; the
    // rows then go in one change of the table and one save (a fresh file when many rows went).
    DeleteOutcome DeleteItems(const QList<qint32>& ids);
    // Changes many rows with one save of the table; rows the change leaves as they were are not written.
    bool UpdateItems(const QList<qint32>& ids, const std::function<void(ItemRecord&)>& change,
                     QString* error = nullptr);
    // Deletes the least recently used unprotected rows until the limits hold.
    bool ApplyLimits(QString* error = nullptr);
    // Deletes unprotected rows not used for OlderThanDays days; saves once. Returns how many.
    int PurgeByAge(QString* error = nullptr);
    // Shows "There are no items in the repository" exactly when the table is empty.
    void UpdateEmptyLabel();

    qint32 currentId() const { return m_currentId; }
    void setCurrentId(qint32 id);
    // Something outside the repository wrote or deleted files below the working folder.
    void workingFolderChanged() { m_folderSize.markStale(); }
    WorkingFolderSize& folderSize() { return m_folderSize; }

    // True when a caption can name an item's copy in the working folder: one plain name, and none of the
    // program's own ("BrimoraSettings", staging and temporary files), so no deletion reaches those.
    static bool IsItemFileName(const QString& caption);

signals:
    void currentChanged(qint32 id);
    void emptyLabelChanged(bool visible);
    // The "Last copied:" box shows this item.
    void lastCopiedChanged(const QString& caption, qint32 contentType);
    // The working folder was switched; the folder globals have changed.
    void workingFolderSwitched(const QString& workingFolder);
    // A problem worth telling the user (damaged file kept aside, write refused).
    void problem(const QString& message);

private:
    void loadSettingsFile();
    void watchWorkingFolder();
    void removeLeftovers();
    // KB that deleting the row frees once its record is dropped from the log (its file is counted apart).
    double recordKB(qint32 id) const;
    void openContainer();
    void LoadIcons();
    void ConvertContent();
    bool DeleteRows(const QList<qint32>& ids, QString* error);

    Folders& m_folders;
    IniObject& m_settings;
    const Clock& m_clock;
    const ItemSourceInfo& m_source;
    ItemTable m_table;
    IconList m_icons;
    bool m_fileIconsDue = false;
    std::unique_ptr<FileIconRebuild> m_fileIcons;
    std::shared_ptr<ContainerWriter> m_writer;
    std::unique_ptr<ContainerFile> m_file;
    std::unique_ptr<TableStore> m_store;
    WorkingFolderSize m_folderSize;
    QFileSystemWatcher* m_folderWatcher = nullptr;
    qint32 m_currentId = 0;
};

#pragma once

#include "repository/ZipArchive.h"
#include "settings/IniObject.h"

#include <QString>
#include <functional>

class Repository;

// The settings that decide how copied files and folders are stored (section "General Settings").
struct FileItemSettings {
    bool copyFiles = true;
    bool copyFolders = true;
    qint64 fileSizeKB = 0; // 0: no limit
    qint64 folderSizeKB = 0;
    qint64 warnLimitMB = 10;
    bool zip = false;
    qint64 versionsToKeep = 1;

    static FileItemSettings Read(const IniObject& settings);
};

// What a path is and how big it is; measuring may walk a large folder, so it runs off the table's thread.
struct FileItemSource {
    QString path; // without a trailing slash
    bool isFile = false;
    bool isFolder = false;
    qint64 limitSizeKB = -1; // a file's FileSizeKB, or a folder's whole FolderSizeKB when FolderSize is set
    qint64 warnSizeKB = -1;  // the size the warning compares (a folder's sum stops once past the warning)
};

// What AddFileItem does with one path, decided from the item table.
struct FileItemPlan {
    enum class Action {
        Refuse,       // a setting, a limit or an exclusion: nothing stored, the result is false
        AskSize,      // the size warning must be answered first
        KeepOwnCopy,  // the program's own copy back on the clipboard: the result is true, nothing happens
        NewItem,      // no item has this name: copy and add an item
        SameSource,   // copied again from the folder it came from: new content, earlier one as version 0
        NumberedCopy, // same name from another folder: copy under the next free numbered name, add an item
    };
    Action action = Action::Refuse;
    FileItemSource source;
    FileItemSettings settings;
    QString workingFolder;
    QString versionsFolder;
    QString settingsFolder; // where the permission bits of the sources are recorded
    QString name;           // the file or folder name of the path
    qint32 itemId = 0;      // SameSource: the item whose copy is renewed
    QString storedName;     // SameSource: its stored name (its Caption)
    QString question;       // AskSize: the warning text
    QString refusal;        // Refuse: why, when the user must be told (empty for a refusal by setting)
};

// What the file work did.
struct FileItemWork {
    bool vanished = false; // the path was neither file nor folder any more: nothing was written
    QString storedName;    // the name the copy was stored under
    QString error;         // empty on success; otherwise nothing was changed
};

struct AddFileResult {
    bool handled = false; // the path was stored, stored as a new version, or recognised as our own copy
    QString error;        // the reason when storing failed; no item was added and no stored file changed
};

enum class SizeAnswer { Yes, No, Cancel };

// File and folder items: AddFileItem stores a copy of a file or folder in the working folder (zipped
// with ZipFolder on) and adds an item named after it; a file copied again from the same folder renews the
// stored copy and keeps up to FileVersionsToKeep - 1 earlier contents as "v;name" in the versions folder;
// the same name from another folder is stored under the next free numbered name. The stored copy is its
// owner's only; the permission bits the source had are recorded with StoredModes.
//
// The steps are separate so that the caller can run the slow ones (measuring, copying, zipping) on a worker
// thread while the item table is read and changed on its own thread only:
//   Measure (any thread) -> Decide (table thread) -> [size question] -> Perform (any thread) -> Finish.
//
// The file work is all or nothing: new content is written beside its target first and moved into place
// only when complete, so a source that vanishes or cannot be read, a full disk or a stop leaves every
// stored file and version as it was and adds no item.
class FileItems {
public:
    FileItems(Repository& repository, IniObject& settings);

    // All the steps in turn on this thread. ask answers the size warning.
    AddFileResult AddFileItem(const QString& path, bool copyFromWithin,
                              const std::function<SizeAnswer(const QString& question)>& ask,
                              const ByteProgress& progress = {});

    FileItemSettings settings() const { return FileItemSettings::Read(m_settings); }
    static FileItemSource Measure(const QString& path, const FileItemSettings& settings);
    // With sizeAccepted the size warning counts as answered Yes.
    FileItemPlan Decide(const FileItemSource& source, bool copyFromWithin, bool sizeAccepted = false) const;
    // The answer No to the size warning: FileSize and FolderSize become the warning limit, and the settings
    // are saved. False with the reason when the settings file could not be written.
    bool SetSizeLimitsFromWarning(QString* error = nullptr);
    // totalBytes, when given, learns how many bytes the work reads before the first progress report.
    static FileItemWork Perform(const FileItemPlan& plan, const ByteProgress& progress = {},
                                const std::function<void(qint64 totalBytes)>& totalBytes = {});
    // Adds the item of a new copy, or makes the renewed item current.
    AddFileResult Finish(const FileItemPlan& plan, const FileItemWork& work);

    static QString SizeWarningText(const QString& name, qint64 warnLimitMB);
    // Deletes every file matching the wildcard (* and ?; letter case counts, as in file names) in folder and
    // all its subfolders.
    static void DeleteMatchingFiles(const QString& folder, const QString& wildcard);

private:
    Repository& m_repository;
    IniObject& m_settings;
};

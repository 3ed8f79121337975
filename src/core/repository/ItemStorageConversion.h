#pragma once

#include "common/Folders.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Converts the item files and folders of a working folder between plain and zipped storage (ZipFolder)
// without ever losing one. Each item is packed into, or unpacked from, a staging area in the settings
// folder, read back and compared, and only then moved into place; the original goes last. A journal in the
// settings folder names the items and the direction, so a conversion stopped by a crash is finished at
// the next start (Resume), and one that is cancelled or meets an error is rolled back: the working folder
// is always wholly in one form, the form that the result reports.
class ItemStorageConversion {
public:
    enum class Outcome {
        Done,       // every item is in the new form
        Cancelled,  // stopped by the user; every item is back in its former form
        Failed,     // stopped by an error (see error); every item is back in its former form
        Unfinished, // the rollback itself failed; the journal stays and Resume tries again
    };
    struct Result {
        Outcome outcome = Outcome::Done;
        bool zipped = false; // the form the working folder is in now (what ZipFolder must say)
        QString error;       // why it stopped; also set when leftovers could not be deleted
    };
    // Called between steps with the items done so far, their count and the item at work. Returning false
    // asks to stop (Cancel); the items done so far are then converted back.
    using Progress = std::function<bool(int done, int total, const QString& name)>;
    // Test hook: called after each durable step; a test throws from it to stop the run as a crash would.
    using StepHook = std::function<void(const QString& step)>;

    explicit ItemStorageConversion(const Folders& folders);

    static QString JournalPath(const Folders& folders);
    static QString StagingFolder(const Folders& folders);
    // Whether an earlier conversion of this working folder was stopped before it ended.
    static bool Pending(const Folders& folders);

    // Whether a name is that of an item's archive ("name-File.zip", "name-Folder.zip").
    static bool IsItemArchiveName(const QString& name);
    // Whether a file is an item's archive: named like one, readable, and (for a file) holding the one file
    // named like the item.
    static bool IsItemArchive(const QString& path);
    // What the working folder holds: items' archives and items kept plain (leftovers and the settings
    // folder are not counted). The form of the folder lives there, not only in the settings file.
    struct FolderForm {
        int archives = 0;
        int plain = 0;
    };
    static FolderForm FormOf(const Folders& folders);

    // Converts every item of the working folder to the zipped (zip) or plain form.
    Result Convert(bool zip, const Progress& progress = {});
    // Finishes the conversion the journal names, in the direction it was going (on to the new form, or
    // back to the former one after a cancel or an error), then writes ZipFolder into the folder's
    // settings file. Without a journal it does nothing and returns Done with zipped as the settings say.
    Result Resume(const Progress& progress = {});

    void setStepHook(StepHook hook) { m_hook = std::move(hook); }

private:
    // One item: its archive name and the names its plain form takes in the working folder. A folder
    // item's plain form is the folder (plain holds its one name); a file item's the files the archive
    // holds at its top level (normally the one file named like the item).
    struct Entry {
        QString archive;
        bool folder = false;
        QStringList plain;
    };
    struct Journal {
        bool zip = false;    // the form the conversion goes to
        bool forward = true; // false once it is being rolled back
        QString error;       // why it is rolled back
        QList<Entry> entries;
    };

    bool Plan(bool zip, QList<Entry>* entries, QString* error) const;
    bool WriteJournal(const Journal& journal, QString* error) const;
    bool ReadJournal(Journal* journal, QString* error) const;
    // Runs the journal's phase to its end. False with error when an item failed or progress said stop
    // (cancelled set).
    bool RunPhase(const Journal& journal, const Progress& progress, bool* cancelled, QString* error);
    Result Finish(Journal journal, const Progress& progress, bool cancelled, QString error);

    bool Pack(int index, const Entry& entry, const std::function<bool()>& stop, QString* error);
    bool Unpack(int index, const Entry& entry, const std::function<bool()>& stop, QString* error);

    QString Staged(const QString& name) const { return m_staging + name; }
    // Room kept back on the disk while items are converted, freed when the conversion ends or turns back.
    static QString ReserveName() { return QStringLiteral("reserve"); }
    static constexpr qint64 ReserveBytes = 256 * 1024;
    bool WriteReserve(QString* error) const;
    void Step(const QString& name);

    Folders m_folders;
    QString m_staging;
    StepHook m_hook;
};

// What the start says when the working folder's items are not in the form ZipFolder names (the settings
// file was reset or replaced, or an earlier version stored items in the other form): the folder is
// trusted over the setting, and the conversion that matches is offered.
struct ItemStorageFormNotice {
    bool changeSetting = false; // ZipFolder must become zippedNow: the folder is wholly in that form
    bool zippedNow = false;
    bool offerZip = false; // the conversion offered: to zipped (true) or to plain
    QString question;      // the message, ending with the offer
};
// Nothing when the folder is empty or in the form the setting names.
std::optional<ItemStorageFormNotice> NoticeItemStorageForm(const ItemStorageConversion::FolderForm& form,
                                                           bool zipFolderSetting);

// Writes ZipFolder into the settings file of a working folder, keeping every other key.
bool WriteZipFolderSetting(const Folders& folders, bool zipped, QString* error);

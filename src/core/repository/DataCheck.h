#pragma once

#include "repository/DataTools.h"

#include <QDateTime>
#include <QString>

class Clock;
class IniObject;
class Repository;

// "Check Data": brings the item table and the data folder back in step. Records with a blank caption or
// whose file or folder is gone are deleted; so are the files and folders of the data folder that no item
// names, the stored versions that are no longer kept, and the item icons no item uses (the kinds above a
// removed icon move down). Each object checked gives one log line, "Checking NAME: OK" or "... Deleted".
//
// Run works on a worker thread: it looks at the disk and deletes files there, and hands the table's reads
// and changes to the table's thread in batches (one save per batch). What belongs to the program is never
// touched: "BrimoraSettings", the staging entries of copies in progress, and anything added to the table
// or the data folder after the check started (capture goes on meanwhile).
class DataCheck {
public:
    struct Result {
        int problems = 0; // everything deleted
        bool cancelled = false;
        QString error; // why it stopped early (names the file)
    };

    // With a clock, files and folders changed since its "now" at the start (less a second for coarse file
    // times) are left alone: they may be items being added. Without, nothing else writes the folder
    // meanwhile (the command-line tool holds its lock).
    DataCheck(Repository& repository, IniObject& settings, const Clock* newEntriesSince, DataToolHooks hooks = {});

    Result Run();
    // "N Problems were found and fixed".
    static QString ProblemsText(int problems);

private:
    struct Snapshot;
    bool CheckRecords(const Snapshot& snapshot, Result& result);
    bool CheckDataFolder(const Snapshot& snapshot, Result& result);
    bool CheckVersions(const Snapshot& snapshot, Result& result);
    void CheckIcons(Result& result);
    // Deletes a file or a folder with what it holds (a link itself, never what it points to).
    bool Delete(const QString& path, Result& result);
    // Entries changed after the check began may belong to an item being added: they are left alone.
    bool ChangedSinceStart(const QString& path) const;
    QString Line(const QString& name, bool deleted) const;

    Repository& m_repository;
    IniObject& m_settings;
    const Clock* m_clock;
    DataToolHooks m_hooks;
    QDateTime m_started;
    QString m_checking, m_ok, m_deleted, m_checkingImage;
};

#pragma once

#include "common/Folders.h"
#include "repository/DataTools.h"

#include <QSet>
#include <QString>
#include <QStringList>

class Repository;

// "Import Data": appends the items of another data folder to the one in use. File and folder items bring
// a copy of their file or folder, under a numbered name when the name is taken ("photo.jpg" becomes
// "photo.jpg1.jpg", a folder "Photos" becomes "Photos1"; the first mention of the old name in the content
// follows); every other item keeps its kind (HTML and rich text stay as they are; text is told apart from
// URLs and e-mail addresses by its caption).
//
// Run works on a worker thread: each copy is made under a staging name and moved into place when whole,
// and the new rows are appended on the table's thread in batches with one save each, so no row is ever
// without its file. The source records done are written to a journal in the settings folder after each
// batch: an import stopped by an error or a cancel, started again from the same folder, goes on where it
// stopped instead of copying the same files a second time. A finished import removes the journal (a second
// import of the same folder then imports everything again).
class Import {
public:
    struct Result {
        int imported = 0;
        int resumed = 0;     // records an earlier, interrupted import had done
        QStringList skipped; // records not imported, each with the reason
        bool cancelled = false;
        QString error; // why it stopped (names the file)
    };

    // Why source cannot be imported into the data folder in use; empty when it can. silent is set for the
    // cases that need no message (no folder given, no data folder there).
    static QString CannotImport(const Folders& current, const QString& source, bool* silent = nullptr);

    Import(Repository& repository, DataToolHooks hooks = {});

    Result Run(const QString& source);

    static QString JournalPath(const Folders& folders) {
        return folders.SettingsFolder + QStringLiteral("ImportJournal.txt");
    }

private:
    // A name in the working folder that neither the disk nor the table uses yet.
    QString FreeName(const QString& caption, bool folder);
    bool Taken(const QString& name) const;

    Repository& m_repository;
    DataToolHooks m_hooks;
    Folders m_folders;
    QSet<QString> m_taken; // folded captions of the table and the names this import gave
};

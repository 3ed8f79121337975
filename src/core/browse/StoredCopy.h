#pragma once

#include "common/Folders.h"

#include <QList>
#include <QString>
#include <QStringList>

// The stored copy of a file, picture or folder item as a real file or folder, for the commands that hand it
// to other programs (clipboard, open, save). In plain mode that is the copy in the working folder; in zipped
// mode the archive (Caption + "-File.zip" or "-Folder.zip") is extracted into a target folder first.
struct StoredCopyResult {
    QString path;  // the file or folder; empty on failure
    QString error; // why there is none: the copy vanished, the archive is damaged, the target is not writable
    bool ok() const { return !path.isEmpty(); }
};

// isFolder: the item is a folder item. In zipped mode the archive is extracted into targetFolder +
// Caption; with emptyTarget the rest of targetFolder is emptied once the extraction succeeded (the folder
// "unziptoclip" holds one copy at a time). A failed extraction leaves targetFolder as it was. The stored
// copy itself is only read.
StoredCopyResult MaterialiseStoredCopy(const Folders& folders, bool zipped, bool isFolder, const QString& caption,
                                       const QString& targetFolder, bool emptyTarget);

// One stored file, picture or folder item to be handed to another program.
struct HandOverItem {
    QString caption;      // the stored name
    QString originalName; // the name it had where it was copied from (OriginalName)
    bool isFolder = false;
};

struct HandOverResult {
    QStringList paths; // the copies, one per item in the order given; empty on failure
    QString error;
    bool ok() const { return error.isEmpty() && !paths.isEmpty(); }
};

// Copies of stored items for the clipboard, in targetFolder (the folder "unziptoclip"): each under the name it
// had where it was copied from and with the permission bits recorded for it (StoredModes), as other programs
// would have seen it there; the stored copies stay their owner's only and are only read. One item lies
// directly in targetFolder, several each in a numbered folder of its own (two may have the same name). The
// copies are made beside targetFolder and replace what it held only once all are complete, so a missing or
// damaged stored copy leaves it as it was.
HandOverResult StageClipboardCopies(const Folders& folders, bool zipped, const QList<HandOverItem>& items,
                                    const QString& targetFolder);

// Whether a caption can name an item file: not empty, no "/", not "." or "..".
bool IsPlainItemName(const QString& caption);

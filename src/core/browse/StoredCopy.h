#pragma once

#include "common/Folders.h"

#include <QString>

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

// Whether a caption can name an item file: not empty, no "/", not "." or "..".
bool IsPlainItemName(const QString& caption);

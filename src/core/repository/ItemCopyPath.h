#pragma once

#include <QString>

// Where the copy of a file or folder item lies in the working folder, in whichever form it is on disk: the
// form ZipFolder names first, then the other. So a folder whose settings file was reset, or whose
// conversion stopped half-way, still reaches every item.
struct ItemCopyPath {
    QString path;        // the plain file or folder, or the archive; empty when neither is there
    bool zipped = false; // path is the archive ("-File.zip" or "-Folder.zip")
    bool found() const { return !path.isEmpty(); }
};

// caption must name an item file (one plain name); isFolder: the item is a folder item.
ItemCopyPath FindItemCopy(const QString& workingFolder, const QString& caption, bool isFolder, bool zippedFirst);

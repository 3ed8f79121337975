#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Reports how many bytes of source data a long file operation has read so far. Returning false stops the
// operation; the callback sets the error text that the operation then reports.
using ByteProgress = std::function<bool(qint64 bytesDone, QString* error)>;

// One entry of a folder tree that a stored copy holds: regular files (also through a link) and real
// folders. Links to folders, dangling links, sockets, pipes and devices are not part of it: a copy never
// follows a link into another tree, and reading a pipe would wait for ever. An archive keeps every link
// inside a folder as a link (withLinks).
struct FolderTreeEntry {
    QString relativePath; // with "/" separators
    bool isFolder = false;
    qint64 size = 0;     // bytes of a file
    bool isLink = false; // withLinks: a symbolic link, not followed
    QString linkTarget;  // what the link says, as written
};

// The entries below folder, parents before their contents, in name order. With withLinks every symbolic
// link is an entry of its own (isLink) instead of the file it points to.
QList<FolderTreeEntry> ListFolderTree(const QString& folder, bool withLinks = false);

// ZIP archives of stored items, deflate method, written through libzip. An archive is written under a
// hidden staging name beside it (readable by its owner only), flushed to the disk and renamed over the old
// one only when everything was written, and the folder is flushed too: a failed write leaves the earlier
// archive as it was, and once a write returns the archive survives a power cut. Links inside a folder are
// kept as links; each entry keeps its mode (the owner's part) and modification time.
namespace ZipArchive {

// Writes archive holding the one entry entryName with the content of sourceFile, replacing any archive
// of that name.
bool ZipFile(const QString& sourceFile, const QString& archive, const QString& entryName, QString* error,
             const ByteProgress& progress = {});

// Writes archive with the contents of folder, paths relative to it ("sub/file.txt", folders as "sub/"),
// replacing any archive of that name. Symbolic links are stored as links; sockets, pipes and devices are
// not stored.
bool ZipFolderContents(const QString& folder, const QString& archive, QString* error,
                       const ByteProgress& progress = {});

// Adds the contents of folder to the existing archive: entries of the same path are replaced, the others
// kept.
bool MergeFolderContents(const QString& folder, const QString& archive, QString* error,
                         const ByteProgress& progress = {});

// The entries of a part of root that an archive holds: the named top-level files and folders (with their
// trees), or the whole tree of root when topNames is empty. Paths are relative to root.
QList<FolderTreeEntry> TreeOf(const QString& root, const QStringList& topNames);

// Writes archive with the named top-level files and folders of root (their paths relative to root),
// replacing any archive of that name.
bool ZipEntries(const QString& root, const QStringList& topNames, const QString& archive, QString* error,
                const ByteProgress& progress = {});

// Reads the archive back and compares it with the files on disk: the same file paths as TreeOf(root,
// topNames), each with the same bytes, and each folder entry present as a folder. False with the first
// difference in error.
bool SameContent(const QString& archive, const QString& root, const QStringList& topNames, QString* error,
                 const ByteProgress& progress = {});

// Whether an entry name stays inside the folder it is extracted to: relative, without ".." parts,
// without a drive letter. Backslashes count as separators.
bool IsSafeEntryName(const QString& name);

// The names of the archive's entries in stored order.
bool EntryNames(const QString& archive, QStringList* names, QString* error);

// Extracts every entry into targetFolder, creating folders as needed and replacing files of the same
// path, with their modes (the owner's part) and modification times; links come back as links. The whole
// archive is refused, before anything is written, when one entry name is not safe, and nothing is ever
// written through a link.
bool ExtractAll(const QString& archive, const QString& targetFolder, QString* error);

// Writes the content of the archive's first file entry to targetFile (atomically).
bool ExtractFirstFile(const QString& archive, const QString& targetFile, QString* error);

} // namespace ZipArchive

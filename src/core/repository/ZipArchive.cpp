/*
 * Writes, compares and unpacks zip archives through libzip, reading and writing the plain files
 * through Qt. To write, the folder tree is listed, each folder and file is queued on an
 * ArchiveWriter, and its close makes libzip pull the bytes through FileSourceCallback, which
 * reports progress and records the first failure in the WriteJob that all sources share. Reading
 * goes through an ArchiveReader, whose open must succeed before its other methods are called.
 * ExtractAll tests every entry name before it writes, and SameContent compares an archive with the
 * disk byte by byte.
 */
#include "repository/ZipArchive.h"

#include "common/Folders.h"
#include "common/SafeWrite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <cstring>
#include <memory>
#include <zip.h>

namespace {

// Appends a folder before its contents, by recursion, with paths relative to root. A link to a
// folder is neither followed nor listed, so a link back to a parent cannot make the recursion
// endless. A link to a file is listed as a file.
void ListInto(const QString& root, const QString& relative, QList<FolderTreeEntry>& out) {
    const QDir dir(relative.isEmpty() ? root : root + '/' + relative);
    const QFileInfoList infos =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : infos) {
        const QString path = relative.isEmpty() ? info.fileName() : relative + '/' + info.fileName();
        if (info.isDir() && !info.isSymLink()) {
            out.append({path, true, 0});
            ListInto(root, path, out);
        } else if (info.isFile()) {
            out.append({path, false, info.size()});
        }
    }
}

// The text belongs to the open archive handle, so it has to be fetched before the handle is closed
// or discarded.
QString ZipErrorText(zip_t* za) {
    return QString::fromUtf8(zip_error_strerror(zip_get_error(za)));
}

// A failed zip_open gives only a code and no handle to ask. The text is copied before
// zip_error_fini because the error object owns the string.
QString OpenErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

void SetError(QString* error, const QString& text) {
    if (error) *error = text;
}

// What all sources of one archive write share: the progress callback and the first failure, named after
// the file it concerns (libzip's own error text does not say which file failed).
struct WriteJob {
    // Gets the bytes read so far; returning false stops the write, with the reason in its second
    // argument.
    ByteProgress progress;
    // Counts over the whole archive, not per file: after files of 100 and 50 bytes it is 150.
    qint64 done = 0;
    QString failure;
};

// A libzip source that reads a file through QFile, reports progress and can be stopped.
struct FileSource {
    QString path;
    QFile file;
    zip_error_t error;
    // Not owned. The job has to outlive the source, because libzip may still call it while the
    // archive is closed or discarded.
    WriteJob* job;

    FileSource(const QString& p, WriteJob* j) : path(p), file(p), job(j) { zip_error_init(&error); }
    ~FileSource() { zip_error_fini(&error); }

    // Sets the code that libzip fetches through ZIP_SOURCE_ERROR and keeps the readable text in
    // the job. A later failure does not overwrite the first text. The result is the -1 that libzip
    // takes as failure, so callers return it directly.
    zip_int64_t fail(int code, const QString& text) {
        zip_error_set(&error, code, 0);
        if (job->failure.isEmpty()) job->failure = text;
        return -1;
    }
};

zip_int64_t FileSourceCallback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* s = static_cast<FileSource*>(userdata);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        if (!s->file.open(QIODevice::ReadOnly))
            return s->fail(ZIP_ER_OPEN, QStringLiteral("Cannot read %1: %2").arg(s->path, s->file.errorString()));
        return 0;
    case ZIP_SOURCE_READ: {
        // A result of 0 is the end of the file and tells libzip to stop reading; the progress
        // callback is still asked then, with an unchanged count.
        const qint64 n = s->file.read(static_cast<char*>(data), static_cast<qint64>(length));
        if (n < 0)
            return s->fail(ZIP_ER_READ, QStringLiteral("Cannot read %1: %2").arg(s->path, s->file.errorString()));
        s->job->done += n;
        QString stop;
        if (s->job->progress && !s->job->progress(s->job->done, &stop)) return s->fail(ZIP_ER_CANCELLED, stop);
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        s->file.close();
        return 0;
    case ZIP_SOURCE_STAT: {
        // Checks that libzip's buffer is large enough for the structure; when it is not, the macro
        // sets the error and gives null.
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &s->error);
        if (!st) return -1;
        // Looks at the path afresh instead of using the size from the listing, so a file deleted
        // since then is reported by its name.
        const QFileInfo info(s->path);
        if (!info.isFile())
            return s->fail(ZIP_ER_READ, QStringLiteral("Cannot read %1: the file no longer exists").arg(s->path));
        zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(info.size());
        st->mtime = static_cast<time_t>(info.lastModified().toSecsSinceEpoch());
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, length);
    case ZIP_SOURCE_FREE:
        // libzip sends this command when it drops the source, on success as on failure. It is the
        // one place that deletes the state once zip_source_function has accepted it.
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The -1 ends the argument list. Seeking is not offered, so libzip reads each file from
        // start to end.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// An archive being written. Nothing reaches the disk before close(); a failed or abandoned writer
// leaves the file as it was.
class ArchiveWriter {
public:
    ArchiveWriter(const QString& archive, const ByteProgress& progress) : m_archive(archive) {
        m_job.progress = progress;
    }
    // After a successful close the handle is null and nothing happens. Otherwise the queued
    // changes are dropped, and their sources freed, while m_job still exists.
    ~ArchiveWriter() {
        if (m_zip) zip_discard(m_zip);
    }

    bool open(bool replace, QString* error) {
        int code = 0;
        // With replace, the new archive starts without the old entries. Without it the archive
        // must already exist, and its entries are kept for additions.
        m_zip = zip_open(QFile::encodeName(m_archive).constData(), replace ? ZIP_CREATE | ZIP_TRUNCATE : 0, &code);
        if (!m_zip)
            SetError(error, QStringLiteral("Cannot open the archive %1: %2").arg(m_archive, OpenErrorText(code)));
        return m_zip != nullptr;
    }

    bool addFile(const QString& sourceFile, const QString& entryName, QString* error) {
        auto* state = new FileSource(sourceFile, &m_job);
        zip_source_t* source = zip_source_function(m_zip, FileSourceCallback, state);
        if (!source) {
            // libzip did not take the state over, so no ZIP_SOURCE_FREE command will delete it.
            delete state;
            return failed(error);
        }
        const QByteArray name = entryName.toUtf8();
        // With ZIP_FL_OVERWRITE an entry of the same name is replaced instead of causing an error,
        // which merging depends on. The archive takes the source over only when this succeeds.
        const zip_int64_t index = zip_file_add(m_zip, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // The source is still ours here. Freeing it makes libzip send ZIP_SOURCE_FREE, which
            // deletes the state, so deleting that here too would free it twice.
            zip_source_free(source);
            return failed(error);
        }
        if (zip_set_file_compression(m_zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) < 0)
            return failed(error);
        return true;
    }

    bool addFolder(const QString& entryName, QString* error) {
        const QByteArray name = entryName.toUtf8();
        // Folder entries are stored with a trailing slash, so "docs" is looked up as "docs/".
        // zip_dir_add would fail on a folder that a merged archive already holds.
        if (zip_name_locate(m_zip, (name + '/').constData(), ZIP_FL_ENC_UTF_8) >= 0) return true;
        return zip_dir_add(m_zip, name.constData(), ZIP_FL_ENC_UTF_8) >= 0 || failed(error);
    }

    bool close(QString* error) {
        // libzip removes an archive left without entries; an empty folder still gets its (empty) archive.
        if (zip_get_num_entries(m_zip, 0) == 0) {
            zip_discard(m_zip);
            m_zip = nullptr;
            static const char emptyArchive[22] = {'P', 'K', 5, 6};
            return SafeWrite(m_archive, QByteArray(emptyArchive, sizeof emptyArchive), error);
        }
        // The file contents are read and compressed in this call. When it fails the handle stays
        // valid: failed reads the error text from it and the destructor discards it.
        if (zip_close(m_zip) < 0) return failed(error);
        // zip_close has freed the handle, so the destructor must not see it again.
        m_zip = nullptr;
        // libzip gives a new archive the permissions of the process's umask; an item's copy is its owner's.
        QFile::setPermissions(m_archive, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    }

private:
    // Returns false in every case, so callers can return its result. The job's text wins over
    // libzip's; a stop for which the progress callback gave no text falls back to libzip's
    // wording.
    bool failed(QString* error) {
        SetError(error, m_job.failure.isEmpty()
                            ? QStringLiteral("Cannot write the archive %1: %2").arg(m_archive, ZipErrorText(m_zip))
                            : QStringLiteral("Cannot write the archive %1: %2").arg(m_archive, m_job.failure));
        return false;
    }

    QString m_archive;
    zip_t* m_zip = nullptr;
    WriteJob m_job;
};

bool WriteFolder(const QString& folder, const QString& archive, bool replace, QString* error,
                 const ByteProgress& progress) {
    // A missing folder would list as empty and, with replace, put an empty archive in place of the
    // old one.
    if (!QFileInfo(folder).isDir()) {
        SetError(error, QStringLiteral("Cannot read the folder %1: it no longer exists").arg(folder));
        return false;
    }
    ArchiveWriter writer(archive, progress);
    if (!writer.open(replace, error)) return false;
    const QString root = QDir(folder).absolutePath();
    for (const FolderTreeEntry& entry : ListFolderTree(root)) {
        const bool ok = entry.isFolder ? writer.addFolder(entry.relativePath, error)
                                       : writer.addFile(root + '/' + entry.relativePath, entry.relativePath, error);
        if (!ok) return false;
    }
    return writer.close(error);
}

// An archive opened for reading.
class ArchiveReader {
public:
    explicit ArchiveReader(const QString& archive) : m_archive(archive) {}
    ~ArchiveReader() {
        // Discarding is enough to close the archive, since nothing is changed through a reader.
        if (m_zip) zip_discard(m_zip);
    }
    bool open(QString* error) {
        int code = 0;
        m_zip = zip_open(QFile::encodeName(m_archive).constData(), ZIP_RDONLY, &code);
        if (!m_zip)
            SetError(error, QStringLiteral("Cannot open the archive %1: %2").arg(m_archive, OpenErrorText(code)));
        return m_zip != nullptr;
    }
    qint64 count() const { return zip_get_num_entries(m_zip, 0); }
    QString name(qint64 index) const {
        // libzip converts names that are not marked as UTF-8, so the result can be decoded as
        // UTF-8. A name that cannot be read becomes empty, which IsSafeEntryName refuses.
        const char* n = zip_get_name(m_zip, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
        return n ? QString::fromUtf8(n) : QString();
    }

    // Streams one entry into a file that replaces target only when complete.
    bool extract(qint64 index, const QString& target, QString* error) {
        zip_file_t* entry = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0);
        if (!entry) {
            SetError(error, QStringLiteral("Cannot read %1 from the archive %2: %3")
                                .arg(name(index), m_archive, ZipErrorText(m_zip)));
            return false;
        }
        QSaveFile out(target);
        bool ok = out.open(QIODevice::WriteOnly);
        // Done before the first byte is written, so the contents are readable by the owner alone
        // from the start.
        if (ok) out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QByteArray buffer(256 * 1024, Qt::Uninitialized);
        while (ok) {
            const zip_int64_t n = zip_fread(entry, buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
            // Damage may show only at the end of the entry, when its CRC is checked and all its
            // bytes are already written. Cancelling then keeps the previous target file.
            if (n < 0) {
                SetError(error, QStringLiteral("Cannot read %1 from the archive %2: %3")
                                    .arg(name(index), m_archive,
                                         QString::fromUtf8(zip_error_strerror(zip_file_get_error(entry)))));
                zip_fclose(entry);
                out.cancelWriting();
                return false;
            }
            if (n == 0) break;
            // A short write ends the loop and is reported below as a write error.
            ok = out.write(buffer.constData(), n) == n;
        }
        zip_fclose(entry);
        // commit() may report success after its own flush failed (a full disk): flush first and check.
        if (!ok || !out.flush() || !out.commit()) {
            SetError(error, QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
            out.cancelWriting();
            return false;
        }
        return true;
    }

private:
    QString m_archive;
    zip_t* m_zip = nullptr;
};

// The entry's path below the target folder, "/" separated and without "." parts; empty for the folder
// itself.
QString CleanEntryPath(const QString& name) {
    // For example, "a\.\b/" becomes "a/b". cleanPath also folds "..", turning "a/../b" into "b",
    // so names have to be tested in their raw form, not after this step.
    QString path = QDir::cleanPath(QString(name).replace('\\', '/'));
    return path == QLatin1String(".") ? QString() : path;
}

} // namespace

// A missing folder gives an empty list, the same as an empty folder; callers that need the
// difference test for it first.
QList<FolderTreeEntry> ListFolderTree(const QString& folder) {
    QList<FolderTreeEntry> entries;
    ListInto(QDir(folder).absolutePath(), {}, entries);
    return entries;
}

namespace ZipArchive {

bool ZipFile(const QString& sourceFile, const QString& archive, const QString& entryName, QString* error,
             const ByteProgress& progress) {
    ArchiveWriter writer(archive, progress);
    return writer.open(true, error) && writer.addFile(sourceFile, entryName, error) && writer.close(error);
}

bool ZipFolderContents(const QString& folder, const QString& archive, QString* error, const ByteProgress& progress) {
    return WriteFolder(folder, archive, true, error, progress);
}

// Files of the folder replace entries of the same name and other entries stay: an archive with a
// and b, merged with a folder holding b and c, ends with a, b and c, where b comes from the
// folder.
bool MergeFolderContents(const QString& folder, const QString& archive, QString* error, const ByteProgress& progress) {
    return WriteFolder(folder, archive, false, error, progress);
}

// No names means the whole tree below root. A name that does not exist is left out without an
// error.
QList<FolderTreeEntry> TreeOf(const QString& root, const QStringList& topNames) {
    if (topNames.isEmpty()) return ListFolderTree(root);
    const QString base = QDir(root).absolutePath() + '/';
    QList<FolderTreeEntry> entries;
    for (const QString& name : topNames) {
        const QFileInfo info(base + name);
        if (info.isDir() && !info.isSymLink()) {
            entries.append({name, true, 0});
            for (FolderTreeEntry e : ListFolderTree(base + name)) {
                // Puts the top name back in front, since the inner listing is relative to that
                // folder: "a.txt" below "docs" becomes "docs/a.txt".
                e.relativePath = name + '/' + e.relativePath;
                entries.append(e);
            }
        } else if (info.isFile()) {
            entries.append({name, false, info.size()});
        }
    }
    return entries;
}

bool ZipEntries(const QString& root, const QStringList& topNames, const QString& archive, QString* error,
                const ByteProgress& progress) {
    const QString base = QDir(root).absolutePath() + '/';
    // Tested before the archive is opened, because TreeOf would pass over a missing name and the
    // archive would lack it without any error.
    for (const QString& name : topNames) {
        if (!QFileInfo::exists(base + name)) {
            SetError(error, QStringLiteral("Cannot read %1: it no longer exists").arg(base + name));
            return false;
        }
    }
    ArchiveWriter writer(archive, progress);
    if (!writer.open(true, error)) return false;
    for (const FolderTreeEntry& entry : TreeOf(root, topNames)) {
        const bool ok = entry.isFolder ? writer.addFolder(entry.relativePath, error)
                                       : writer.addFile(base + entry.relativePath, entry.relativePath, error);
        if (!ok) return false;
    }
    return writer.close(error);
}

// Collects the files expected on disk, strikes out one for each file entry and compares their
// bytes; whatever remains is missing from the archive. Folder entries need only an existing
// folder, and a folder on disk without an entry is not a difference.
bool SameContent(const QString& archive, const QString& root, const QStringList& topNames, QString* error,
                 const ByteProgress& progress) {
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) {
        SetError(error, QStringLiteral("Cannot open the archive %1: %2").arg(archive, OpenErrorText(code)));
        return false;
    }
    // Closes the archive on every return below; entries opened from it still need their own
    // zip_fclose.
    std::unique_ptr<zip_t, decltype(&zip_discard)> keep(za, &zip_discard);
    const QString base = QDir(root).absolutePath() + '/';
    QSet<QString> expectedFiles;
    for (const FolderTreeEntry& e : TreeOf(root, topNames))
        if (!e.isFolder) expectedFiles.insert(e.relativePath);
    const auto differ = [&](const QString& why) {
        SetError(error, QStringLiteral("The archive %1 does not match %2: %3").arg(archive, root, why));
        return false;
    };
    QByteArray fromZip(256 * 1024, Qt::Uninitialized);
    QByteArray fromDisk(256 * 1024, Qt::Uninitialized);
    qint64 done = 0;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        const QString path = CleanEntryPath(name);
        if (!IsSafeEntryName(name)) return differ(QStringLiteral("the entry \"%1\" is not a safe name").arg(name));
        if (name.endsWith('/') || name.endsWith('\\')) {
            if (!path.isEmpty() && !QFileInfo(base + path).isDir())
                return differ(QStringLiteral("the folder %1 is missing").arg(path));
            continue;
        }
        // A second entry with the same path fails here too, because the first one has already
        // removed it from the set.
        if (!expectedFiles.remove(path)) return differ(QStringLiteral("%1 is not on disk").arg(path));
        QFile file(base + path);
        if (!file.open(QIODevice::ReadOnly)) return differ(QStringLiteral("cannot read %1").arg(path));
        zip_file_t* entry = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        if (!entry) return differ(QStringLiteral("cannot read the entry %1: %2").arg(path, ZipErrorText(za)));
        bool same = true;
        for (;;) {
            // zip_fread checks the entry's CRC when it reaches the end
            const zip_int64_t n = zip_fread(entry, fromZip.data(), static_cast<zip_uint64_t>(fromZip.size()));
            if (n < 0) {
                same = false;
                break;
            }
            // At the end of the entry one more byte is requested from the disk file, to notice a
            // longer file. With 5 bytes in the entry and 6 on disk, the first round matches, then
            // this read returns 1 and the two differ.
            const qint64 m = n == 0 ? file.read(fromDisk.data(), 1) : file.read(fromDisk.data(), n);
            if (n == 0) {
                same = m == 0;
                break;
            }
            // A file that is shorter, or that fails while being read, gives another count than n
            // and so counts as different. The count is tested first, so memcmp sees only bytes
            // that were really read.
            if (m != n || std::memcmp(fromZip.constData(), fromDisk.constData(), static_cast<size_t>(n)) != 0) {
                same = false;
                break;
            }
            done += n;
            QString stop;
            if (progress && !progress(done, &stop)) {
                zip_fclose(entry);
                // A stop passes on the callback's own text, so it is not reported as a mismatch.
                SetError(error, stop);
                return false;
            }
        }
        zip_fclose(entry);
        if (!same) return differ(QStringLiteral("%1 differs").arg(path));
    }
    if (!expectedFiles.isEmpty()) return differ(QStringLiteral("%1 is not in the archive").arg(*expectedFiles.begin()));
    return true;
}

// Accepts relative names that stay below the folder they are joined to. Backslashes count as
// separators on every platform. Only a whole ".." part is refused: "a..b" passes, while "a/../b"
// does not, although it would end up inside.
bool IsSafeEntryName(const QString& name) {
    if (name.isEmpty() || name.contains(QChar(0))) return false;
    const QString path = QString(name).replace('\\', '/');
    if (path.startsWith('/')) return false;
    // Refuses drive names, both "C:/x" and the drive-relative "C:x", which has no leading slash to
    // catch.
    if (path.size() >= 2 && path[1] == ':' && path[0].isLetter()) return false;
    const QStringList parts = path.split('/');
    return !parts.contains(QStringLiteral(".."));
}

bool EntryNames(const QString& archive, QStringList* names, QString* error) {
    ArchiveReader reader(archive);
    if (!reader.open(error)) return false;
    // Cleared only after the archive has opened, so a failed call leaves the caller's list as it
    // was.
    names->clear();
    for (qint64 i = 0; i < reader.count(); ++i)
        names->append(reader.name(i));
    return true;
}

bool ExtractAll(const QString& archive, const QString& targetFolder, QString* error) {
    ArchiveReader reader(archive);
    if (!reader.open(error)) return false;
    // Every name is checked before the first byte is written, so a refused archive leaves nothing behind.
    for (qint64 i = 0; i < reader.count(); ++i) {
        const QString name = reader.name(i);
        const bool folderEntry = name.endsWith('/') || name.endsWith('\\');
        // A file entry that cleans to nothing, such as ".", names the target folder itself and
        // leaves no file name to write to. For a folder entry the same path is harmless and is
        // skipped later.
        if (!IsSafeEntryName(name) || (!folderEntry && CleanEntryPath(name).isEmpty())) {
            SetError(error, QStringLiteral("Refused the archive %1: the entry \"%2\" would be written outside "
                                           "the folder it is extracted to")
                                .arg(archive, name));
            return false;
        }
    }
    const QString root = WithSlash(QDir(targetFolder).absolutePath());
    for (qint64 i = 0; i < reader.count(); ++i) {
        const QString name = reader.name(i);
        const QString relative = CleanEntryPath(name);
        if (relative.isEmpty()) continue;
        const QString target = root + relative;
        const bool folderEntry = name.endsWith('/') || name.endsWith('\\');
        // An archive need not hold entries for its folders, so a file's parent folder is created
        // as well. Entries may thus come in any order, and mkpath accepts a folder that already
        // exists.
        const QString folder = folderEntry ? target : QFileInfo(target).path();
        if (!QDir().mkpath(folder)) {
            SetError(error, QStringLiteral("Cannot create the folder %1").arg(folder));
            return false;
        }
        // Stops at the first failure; files extracted before it stay in the target folder.
        if (!folderEntry && !reader.extract(i, target, error)) return false;
    }
    return true;
}

// Takes the first entry in archive order that is not a folder and ignores the rest. The entry's
// own name does not affect where the content goes: that is targetFile, whose folder is not created
// here.
bool ExtractFirstFile(const QString& archive, const QString& targetFile, QString* error) {
    ArchiveReader reader(archive);
    if (!reader.open(error)) return false;
    for (qint64 i = 0; i < reader.count(); ++i) {
        const QString name = reader.name(i);
        if (!name.endsWith('/') && !name.endsWith('\\')) return reader.extract(i, targetFile, error);
    }
    SetError(error, QStringLiteral("The archive %1 holds no file").arg(archive));
    return false;
}

} // namespace ZipArchive

/*
 * Packs files and folder trees into zip archives with libzip, and lists, compares and unpacks
 * them. A write goes through one ArchiveWriter: open prepares a staging file, the add calls
 * register entries, and close lets libzip read the sources and then moves the result to the
 * archive's name. Modes, links and times that the writer stores with each entry are read back by
 * EntryMetaOf when an archive is compared or unpacked. ExtractAll checks the entry names of the
 * whole archive before it writes anything. Failures come back as false with a text in the optional
 * error string.
 */
#include "repository/ZipArchive.h"

#include "common/AppFolders.h"
#include "common/Folders.h"
#include "common/SafeWrite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

// readlink puts no zero at the end, so the count it returns marks where the target stops. Empty
// when the path is not a link or cannot be read.
QString LinkTarget(const QString& path) {
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target.data(), size_t(target.size()));
    return n < 0 ? QString() : QFile::decodeName(target.left(n));
}

// Lists depth first, each folder ahead of its contents: "a", "a/b", "a/b/c.txt".
// StoredModes::apply walks the result backwards and depends on this order.
void ListInto(const QString& root, const QString& relative, bool withLinks, QList<FolderTreeEntry>& out) {
    const QDir dir(relative.isEmpty() ? root : root + '/' + relative);
    // QDir::System is needed to list links whose target is missing. It also lets in sockets and
    // devices, which match no branch below and are left out.
    const QFileInfoList infos =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : infos) {
        const QString path = relative.isEmpty() ? info.fileName() : relative + '/' + info.fileName();
        // Without withLinks, a link to a file is listed as a plain file with the size of its
        // target, and a link to a folder is left out. In neither case is a linked folder entered,
        // so links that form a circle cannot make the recursion endless.
        if (withLinks && info.isSymLink()) {
            out.append({path, false, 0, true, LinkTarget(info.absoluteFilePath())});
        } else if (info.isDir() && !info.isSymLink()) {
            out.append({path, true, 0, false, {}});
            ListInto(root, path, withLinks, out);
        } else if (info.isFile()) {
            out.append({path, false, info.size(), false, {}});
        }
    }
}

// The mode and modification time of a path itself (a link's own, not its target's).
struct PathMeta {
    // These defaults stand for a path that could not be read: owner-only bits and an unknown time.
    mode_t mode = 0600;
    time_t mtime = 0;
};

// With follow the target of a link is described. addFile asks for that because the bytes it packs
// are read through the link as well.
PathMeta MetaOf(const QString& path, bool follow = false) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if ((follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0) return {};
    return {st.st_mode, st.st_mtime};
}

// The "extended timestamp" extra field: the modification time to the second (the DOS time of an entry
// has two-second steps and no time zone).
constexpr zip_uint16_t TimestampField = 0x5455;

// A hidden name beside path that does not exist yet.
QString StagedNameBeside(const QString& path) {
    // The staging file lies in the archive's own folder, so the rename in close stays on one file
    // system and swaps the archive in one step.
    const QFileInfo info(path);
    QString staged;
    // exists() answers false for a link whose target is missing, so such a name is ruled out by
    // isSymLink.
    do
        staged = info.absolutePath() + '/' + QLatin1String(StagingMark) +
                 QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral(".zip");
    while (QFileInfo::exists(staged) || QFileInfo(staged).isSymLink());
    return staged;
}

QString ZipErrorText(zip_t* za) {
    return QString::fromUtf8(zip_error_strerror(zip_get_error(za)));
}

// When zip_open fails there is no archive handle to ask, just a code; the text is made from a
// temporary error object.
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
    ByteProgress progress;
    // Bytes read so far over all files of the archive, not per file: after files of 100 and 50
    // bytes it stands at 150.
    qint64 done = 0;
    // Set once by FileSource::fail and then kept; ArchiveWriter::failed prefers it to libzip's
    // text.
    QString failure;
};

// A libzip source that reads a file through QFile, reports progress and can be stopped.
struct FileSource {
    QString path;
    QFile file;
    zip_error_t error;
    // Belongs to the ArchiveWriter. Its destructor discards an open archive, and the sources with
    // it, while the job still exists.
    WriteJob* job;

    FileSource(const QString& p, WriteJob* j) : path(p), file(p), job(j) { zip_error_init(&error); }
    ~FileSource() { zip_error_fini(&error); }

    // Records the failure for libzip and for the job, and returns the -1 by which a source
    // callback reports an error.
    zip_int64_t fail(int code, const QString& text) {
        zip_error_set(&error, code, 0);
        if (job->failure.isEmpty()) job->failure = text;
        return -1;
    }
};

// libzip drives the source through this function, mostly while zip_close runs and long after
// addFile returned. The state therefore lives on the heap until ZIP_SOURCE_FREE deletes it.
zip_int64_t FileSourceCallback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* s = static_cast<FileSource*>(userdata);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        if (!s->file.open(QIODevice::ReadOnly))
            return s->fail(ZIP_ER_OPEN, QStringLiteral("Cannot read %1: %2").arg(s->path, s->file.errorString()));
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 n = s->file.read(static_cast<char*>(data), static_cast<qint64>(length));
        if (n < 0)
            return s->fail(ZIP_ER_READ, QStringLiteral("Cannot read %1: %2").arg(s->path, s->file.errorString()));
        s->job->done += n;
        QString stop;
        // The callback is asked after each block. When it answers false, the read fails as
        // cancelled, zip_close fails in turn, and the text in stop becomes the error of the whole
        // write.
        if (s->job->progress && !s->job->progress(s->job->done, &stop)) return s->fail(ZIP_ER_CANCELLED, stop);
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        s->file.close();
        return 0;
    case ZIP_SOURCE_STAT: {
        // Gives null and sets the error when the buffer libzip passed is too small for a
        // zip_stat_t.
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &s->error);
        if (!st) return -1;
        const QFileInfo info(s->path);
        // QFileInfo gives size 0 for a missing file, which would otherwise be reported as the size
        // of an empty one.
        if (!info.isFile())
            return s->fail(ZIP_ER_READ, QStringLiteral("Cannot read %1: the file no longer exists").arg(s->path));
        zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(info.size());
        st->mtime = static_cast<time_t>(info.lastModified().toSecsSinceEpoch());
        // libzip regards just the fields flagged in valid, and zip_stat_init has cleared the
        // flags.
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, length);
    case ZIP_SOURCE_FREE:
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The -1 ends the argument list. Seeking is not offered, so the file is read from front to
        // back.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// An archive being written. Nothing reaches the archive's name before close(); a failed or abandoned
// writer leaves the file as it was. libzip writes into a hidden staging name beside the archive (its own
// temporary file is named after that, so a kill leaves only names the start-up removes), which is
// created first readable by its owner only: libzip gives its temporary file the mode of the file it
// replaces.
class ArchiveWriter {
public:
    ArchiveWriter(const QString& archive, const ByteProgress& progress) : m_archive(archive) {
        m_job.progress = progress;
    }
    // m_zip is still set when close was not reached or failed, and zip_discard then drops the
    // entries without writing. m_staged is empty once the rename is done, so a finished archive is
    // not touched here.
    ~ArchiveWriter() {
        if (m_zip) zip_discard(m_zip);
        if (!m_staged.isEmpty()) QFile::remove(m_staged);
    }

    // With replace false and an archive present, its copy becomes the starting point: merging a
    // folder of b and c into an archive of a and b keeps a, replaces b and adds c. With no archive
    // yet, a merge starts a new one.
    bool open(bool replace, QString* error) {
        m_staged = StagedNameBeside(m_archive);
        const bool merge = !replace && QFileInfo::exists(m_archive);
        if (merge ? !QFile::copy(m_archive, m_staged) : !CreateOwnerOnlyFile(m_staged)) {
            SetError(error, QStringLiteral("Cannot write the archive %1: %2")
                                .arg(m_archive, QString::fromLocal8Bit(std::strerror(errno))));
            QFile::remove(m_staged);
            // Cleared so that the destructor does not try to remove the name again.
            m_staged.clear();
            return false;
        }
        // QFile::copy gives the copy the permissions of the archive, which may be wider than the
        // owner's.
        QFile::setPermissions(m_staged, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        int code = 0;
        // A merge opens the copied entries; otherwise ZIP_TRUNCATE starts from nothing, whatever
        // the staging file holds.
        m_zip = zip_open(QFile::encodeName(m_staged).constData(), merge ? 0 : ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!m_zip)
            SetError(error, QStringLiteral("Cannot open the archive %1: %2").arg(m_archive, OpenErrorText(code)));
        return m_zip != nullptr;
    }

    // The entry must exist before its mode and time can be set, so describe runs second, on the
    // index that addFileEntry left in m_lastIndex.
    bool addFile(const QString& sourceFile, const QString& entryName, QString* error) {
        if (!addFileEntry(sourceFile, entryName, error)) return false;
        return describe(zip_int64_t(m_lastIndex), S_IFREG, MetaOf(sourceFile, true), error);
    }

    bool addLink(const QString& linkPath, const QString& entryName, const QString& target, QString* error) {
        m_linkTargets.append(QFile::encodeName(target));
        // libzip gets a pointer and makes no copy (the last argument 0 also means it will not free
        // the bytes). When the list grows it may move its QByteArray objects, but the bytes they
        // point to stay in place.
        const QByteArray& bytes = m_linkTargets.last();
        zip_source_t* source = zip_source_buffer(m_zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!source) return failed(error);
        const QByteArray name = entryName.toUtf8();
        const zip_int64_t index = zip_file_add(m_zip, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // zip_file_add takes over the source only when it succeeds, so after a failure it is
            // freed here.
            zip_source_free(source);
            return failed(error);
        }
        // A link's content is its target path, a few bytes, so it is stored without compression.
        if (zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_STORE, 0) < 0) return failed(error);
        return describe(index, S_IFLNK, MetaOf(linkPath), error);
    }

private:
    // The entry's Unix mode and its modification time to the second.
    bool describe(zip_int64_t index, mode_t type, const PathMeta& meta, QString* error) {
        const zip_uint64_t i = zip_uint64_t(index);
        const zip_uint32_t mode = zip_uint32_t(type | (meta.mode & 07777));
        // The upper 16 bits hold the Unix mode: a file with 0644 has mode 0100644, or 0x81A4, and
        // gets the attributes 0x81A40000.
        zip_uint32_t attributes = mode << 16;
        if (type == S_IFDIR) attributes |= 0x10; // the DOS folder bit, for other tools
        const quint32 seconds = quint32(meta.mtime);
        // The leading 1 says that a modification time follows; its four bytes come lowest first,
        // so 0x01020304 is stored as 4, 3, 2, 1.
        const zip_uint8_t stamp[5] = {1, zip_uint8_t(seconds), zip_uint8_t(seconds >> 8), zip_uint8_t(seconds >> 16),
                                      zip_uint8_t(seconds >> 24)};
        // The timestamp goes into both the central and the local header; EntryMetaOf looks in the
        // central one first.
        if (zip_file_set_external_attributes(m_zip, i, 0, ZIP_OPSYS_UNIX, attributes) < 0 ||
            zip_file_set_mtime(m_zip, i, meta.mtime, 0) < 0 ||
            zip_file_extra_field_set(m_zip, i, TimestampField, ZIP_EXTRA_FIELD_NEW, stamp, sizeof stamp,
                                     ZIP_FL_LOCAL | ZIP_FL_CENTRAL) < 0)
            return failed(error);
        return true;
    }

    bool addFileEntry(const QString& sourceFile, const QString& entryName, QString* error) {
        auto* state = new FileSource(sourceFile, &m_job);
        zip_source_t* source = zip_source_function(m_zip, FileSourceCallback, state);
        if (!source) {
            // No source exists yet to own the state, so it is deleted by hand. After
            // zip_source_function succeeds, freeing the source deletes it through ZIP_SOURCE_FREE,
            // and a second delete would be an error.
            delete state;
            return failed(error);
        }
        const QByteArray name = entryName.toUtf8();
        // ZIP_FL_OVERWRITE replaces an entry of the same name, which a merge needs; without it the
        // add would fail.
        const zip_int64_t index = zip_file_add(m_zip, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            return failed(error);
        }
        // Level 0 stands for the default level of the method.
        if (zip_set_file_compression(m_zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) < 0)
            return failed(error);
        m_lastIndex = index;
        return true;
    }

public:
    bool addFolder(const QString& folderPath, const QString& entryName, QString* error) {
        const QByteArray name = entryName.toUtf8();
        // Folder names end in "/" inside an archive, and zip_dir_add appends it by itself, so
        // "sub" is looked up as "sub/". A folder already there counts as success and keeps the
        // mode and time it was stored with.
        if (zip_name_locate(m_zip, (name + '/').constData(), ZIP_FL_ENC_UTF_8) >= 0) return true;
        const zip_int64_t index = zip_dir_add(m_zip, name.constData(), ZIP_FL_ENC_UTF_8);
        if (index < 0) return failed(error);
        return describe(index, S_IFDIR, MetaOf(folderPath), error);
    }

    bool close(QString* error) {
        // libzip removes an archive left without entries; an empty folder still gets its (empty) archive.
        if (zip_get_num_entries(m_zip, 0) == 0) {
            // Here the archive is written directly by SafeWrite. m_staged stays set, so the
            // destructor removes the unused staging file.
            zip_discard(m_zip);
            m_zip = nullptr;
            // The bytes not listed are zero, as in any partly initialised array.
            static const char emptyArchive[22] = {'P', 'K', 5, 6};
            return SafeWrite(m_archive, QByteArray(emptyArchive, sizeof emptyArchive), error);
        }
        // The sources are read and the progress callback runs inside this call. On failure libzip
        // leaves the archive open, so m_zip stays set for failed to read its error and for the
        // destructor to discard.
        if (zip_close(m_zip) < 0) return failed(error);
        m_zip = nullptr;
        // On the disk before it takes the archive's name, and the name on the disk before the caller deletes
        // what the archive replaces.
        QString why;
        if (!SyncPath(m_staged, &why) ||
            std::rename(QFile::encodeName(m_staged).constData(), QFile::encodeName(m_archive).constData()) != 0) {
            // An empty text means that the sync went well and the rename failed, so errno tells
            // the reason.
            if (why.isEmpty()) why = QString::fromLocal8Bit(std::strerror(errno));
            SetError(error, QStringLiteral("Cannot write the archive %1: %2").arg(m_archive, why));
            return false;
        }
        // The staging name is gone after the rename, and the destructor has nothing left to
        // remove.
        m_staged.clear();
        if (!SyncPath(QFileInfo(m_archive).absolutePath(), &why)) {
            SetError(error, QStringLiteral("Cannot write the archive %1: %2").arg(m_archive, why));
            return false;
        }
        return true;
    }

private:
    static bool CreateOwnerOnlyFile(const QString& path) {
        // O_EXCL refuses a name that already exists, even a link, so the descriptor is that of a
        // file created here with mode 0600 from its first moment.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        ::close(fd);
        return true;
    }

    // Reads the error from m_zip, so it must be called while the archive is still open. Returns
    // false so that callers can return its result.
    bool failed(QString* error) {
        SetError(error, m_job.failure.isEmpty()
                            ? QStringLiteral("Cannot write the archive %1: %2").arg(m_archive, ZipErrorText(m_zip))
                            : QStringLiteral("Cannot write the archive %1: %2").arg(m_archive, m_job.failure));
        return false;
    }

    QString m_archive;
    QString m_staged;
    zip_t* m_zip = nullptr;
    WriteJob m_job;
    zip_int64_t m_lastIndex = -1;
    QList<QByteArray> m_linkTargets; // read by libzip when the archive is closed
};

// base must end in "/". The relative path serves as the entry's name too, so the archive shows the
// tree as seen from the base folder.
bool AddTreeEntry(ArchiveWriter& writer, const QString& base, const FolderTreeEntry& entry, QString* error) {
    const QString path = base + entry.relativePath;
    if (entry.isLink) return writer.addLink(path, entry.relativePath, entry.linkTarget, error);
    if (entry.isFolder) return writer.addFolder(path, entry.relativePath, error);
    return writer.addFile(path, entry.relativePath, error);
}

bool WriteFolder(const QString& folder, const QString& archive, bool replace, QString* error,
                 const ByteProgress& progress) {
    if (!QFileInfo(folder).isDir()) {
        SetError(error, QStringLiteral("Cannot read the folder %1: it no longer exists").arg(folder));
        return false;
    }
    // Every early return below destroys the writer, which throws away the staging file and leaves
    // an existing archive as it was.
    ArchiveWriter writer(archive, progress);
    if (!writer.open(replace, error)) return false;
    const QString root = QDir(folder).absolutePath();
    for (const FolderTreeEntry& entry : ListFolderTree(root, true))
        if (!AddTreeEntry(writer, root + '/', entry, error)) return false;
    return writer.close(error);
}

// What an entry says of itself beside its bytes.
struct EntryMeta {
    mode_t unixMode = 0; // 0 when the archive was not made on Unix
    bool isLink = false;
    time_t mtime = 0; // 0 when unknown
};

// Reads back what describe stored. The attributes 0x81A40000 give the mode 0100644, a regular
// file; for an archive from another system the mode stays 0 and the entry does not count as a
// link.
EntryMeta EntryMetaOf(zip_t* za, qint64 index) {
    EntryMeta meta;
    const zip_uint64_t i = zip_uint64_t(index);
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
        meta.unixMode = mode_t(attributes >> 16);
        meta.isLink = S_ISLNK(meta.unixMode);
    }
    zip_uint16_t length = 0;
    const zip_uint8_t* stamp = zip_file_extra_field_get_by_id(za, i, TimestampField, 0, &length, ZIP_FL_CENTRAL);
    // A field needs 5 bytes, the flag byte and four of time; when the central header has none that
    // long, the local one is tried.
    if (!stamp || length < 5) stamp = zip_file_extra_field_get_by_id(za, i, TimestampField, 0, &length, ZIP_FL_LOCAL);
    // Bit 0 of the flag byte says that a modification time is present.
    if (stamp && length >= 5 && (stamp[0] & 1)) {
        // Each byte is widened to quint32 before the shift; as a plain int, a top byte of 0x80 or
        // more would not fit when shifted by 24.
        meta.mtime =
            time_t(quint32(stamp[1]) | quint32(stamp[2]) << 8 | quint32(stamp[3]) << 16 | quint32(stamp[4]) << 24);
    } else {
        // Without a usable timestamp field the time libzip reports for the entry is taken.
        zip_stat_t st;
        if (zip_stat_index(za, i, 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME)) meta.mtime = st.mtime;
    }
    return meta;
}

// Sets the modification time of a path itself (a link's own).
void SetTime(const QString& path, time_t mtime) {
    // 0 means the archive gave no time, and the path then keeps the one it got when it was
    // written.
    if (mtime <= 0) return;
    // The first element is the access time, which is left alone; the second is the modification
    // time.
    const timespec times[2] = {{0, UTIME_OMIT}, {mtime, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

// The target a link entry holds (its bytes); false when it cannot be read.
bool ReadLinkTarget(zip_t* za, qint64 index, QByteArray* target) {
    zip_file_t* entry = zip_fopen_index(za, zip_uint64_t(index), 0);
    if (!entry) return false;
    // One byte more than the longest target accepted: a read that fills all 4097 bytes shows that
    // the target is too long.
    QByteArray bytes(4097, Qt::Uninitialized);
    const zip_int64_t n = zip_fread(entry, bytes.data(), zip_uint64_t(bytes.size()));
    zip_fclose(entry);
    if (n <= 0 || n > 4096) return false;
    *target = bytes.left(n);
    // symlink would stop at a zero byte and create a link to a shorter path than the entry holds.
    return !target->contains('\0');
}

// An archive opened for reading.
class ArchiveReader {
public:
    explicit ArchiveReader(const QString& archive) : m_archive(archive) {}
    ~ArchiveReader() {
        if (m_zip) zip_discard(m_zip);
    }
    // The other methods use m_zip without a check, so they may be called only after this returned
    // true.
    bool open(QString* error) {
        int code = 0;
        m_zip = zip_open(QFile::encodeName(m_archive).constData(), ZIP_RDONLY, &code);
        if (!m_zip)
            SetError(error, QStringLiteral("Cannot open the archive %1: %2").arg(m_archive, OpenErrorText(code)));
        return m_zip != nullptr;
    }
    qint64 count() const { return zip_get_num_entries(m_zip, 0); }
    // A name that cannot be read comes back empty, and IsSafeEntryName refuses an empty name.
    QString name(qint64 index) const {
        const char* n = zip_get_name(m_zip, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
        return n ? QString::fromUtf8(n) : QString();
    }
    zip_t* handle() const { return m_zip; }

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
        // Narrowed before the first byte is written, so the content is at no time readable by
        // others.
        if (ok) out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QByteArray buffer(256 * 1024, Qt::Uninitialized);
        while (ok) {
            const zip_int64_t n = zip_fread(entry, buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
            // The error text belongs to the open entry, so it is fetched before zip_fclose.
            if (n < 0) {
                SetError(error, QStringLiteral("Cannot read %1 from the archive %2: %3")
                                    .arg(name(index), m_archive,
                                         QString::fromUtf8(zip_error_strerror(zip_file_get_error(entry)))));
                zip_fclose(entry);
                out.cancelWriting();
                return false;
            }
            if (n == 0) break;
            // A short write ends the loop with ok false, and the check after it reports the
            // failure.
            ok = out.write(buffer.constData(), n) == n;
        }
        zip_fclose(entry);
        // commit() may report success after its own flush failed (a full disk): flush first and check.
        if (!ok || !out.flush() || !out.commit()) {
            SetError(error, QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
            out.cancelWriting();
            return false;
        }
        const EntryMeta meta = EntryMetaOf(m_zip, index);
        // The owner's part of the mode the file had; nobody else's.
        const mode_t mode = meta.unixMode & 0700;
        ::chmod(QFile::encodeName(target).constData(), mode ? mode : 0600);
        // After the commit and the chmod, since writing the content would set the time anew.
        SetTime(target, meta.mtime);
        return true;
    }

private:
    QString m_archive;
    zip_t* m_zip = nullptr;
};

// The entry's path below the target folder, "/" separated and without "." parts; empty for the folder
// itself.
QString CleanEntryPath(const QString& name) {
    // Backslashes count as separators, so ".\a\b/" becomes "a/b"; cleanPath also drops the slash
    // at the end. Callers that must tell folders from files therefore look at the raw name.
    QString path = QDir::cleanPath(QString(name).replace('\\', '/'));
    return path == QLatin1String(".") ? QString() : path;
}

} // namespace

QList<FolderTreeEntry> ListFolderTree(const QString& folder, bool withLinks) {
    QList<FolderTreeEntry> entries;
    ListInto(QDir(folder).absolutePath(), {}, withLinks, entries);
    return entries;
}

namespace ZipArchive {

bool ZipFile(const QString& sourceFile, const QString& archive, const QString& entryName, QString* error,
             const ByteProgress& progress) {
    // Each step runs only when the one before it succeeded, and an existing archive keeps its
    // content until close.
    ArchiveWriter writer(archive, progress);
    return writer.open(true, error) && writer.addFile(sourceFile, entryName, error) && writer.close(error);
}

bool ZipFolderContents(const QString& folder, const QString& archive, QString* error, const ByteProgress& progress) {
    return WriteFolder(folder, archive, true, error, progress);
}

bool MergeFolderContents(const QString& folder, const QString& archive, QString* error, const ByteProgress& progress) {
    // The false makes the writer start from the existing archive, so entries that the folder does
    // not have stay in it.
    return WriteFolder(folder, archive, false, error, progress);
}

// ZipEntries packs this list and SameContent compares against it, so both work from the same
// choice of entries. With no top names it is the whole tree below root.
QList<FolderTreeEntry> TreeOf(const QString& root, const QStringList& topNames) {
    if (topNames.isEmpty()) return ListFolderTree(root, true);
    const QString base = QDir(root).absolutePath() + '/';
    QList<FolderTreeEntry> entries;
    for (const QString& name : topNames) {
        const QFileInfo info(base + name);
        if (info.isDir() && !info.isSymLink()) {
            entries.append({name, true, 0, false, {}});
            for (FolderTreeEntry e : ListFolderTree(base + name, true)) {
                // The inner list is relative to the named folder: "a.txt" found in "docs" becomes
                // "docs/a.txt", relative to root like the rest.
                e.relativePath = name + '/' + e.relativePath;
                entries.append(e);
            }
        } else if (info.isFile()) {
            // A top name that is a link to a file is listed as a plain file and packed with its
            // target's content, while links below a named folder stay links.
            entries.append({name, false, info.size(), false, {}});
        }
    }
    return entries;
}

bool ZipEntries(const QString& root, const QStringList& topNames, const QString& archive, QString* error,
                const ByteProgress& progress) {
    const QString base = QDir(root).absolutePath() + '/';
    // TreeOf passes over a name that does not exist, so missing names are caught here, before a
    // staging file is made.
    for (const QString& name : topNames) {
        if (!QFileInfo::exists(base + name)) {
            SetError(error, QStringLiteral("Cannot read %1: it no longer exists").arg(base + name));
            return false;
        }
    }
    ArchiveWriter writer(archive, progress);
    if (!writer.open(true, error)) return false;
    for (const FolderTreeEntry& entry : TreeOf(root, topNames))
        if (!AddTreeEntry(writer, base, entry, error)) return false;
    return writer.close(error);
}

// Walks the archive's entries and ticks each one off against the tree on disk; what remains at the
// end is missing from the archive. False means a difference, a read failure or a stop by the
// progress callback, and the error text tells which.
bool SameContent(const QString& archive, const QString& root, const QStringList& topNames, QString* error,
                 const ByteProgress& progress) {
    int code = 0;
    // ZIP_CHECKCONS makes libzip run stricter consistency checks on the archive as it opens it.
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) {
        SetError(error, QStringLiteral("Cannot open the archive %1: %2").arg(archive, OpenErrorText(code)));
        return false;
    }
    // Closes the archive on every return below.
    std::unique_ptr<zip_t, decltype(&zip_discard)> keep(za, &zip_discard);
    const QString base = QDir(root).absolutePath() + '/';
    // Folders are not collected; they are checked from the archive's side, by whether each folder
    // entry is a folder on disk.
    QSet<QString> expectedFiles;
    QHash<QString, QString> expectedLinks;
    for (const FolderTreeEntry& e : TreeOf(root, topNames)) {
        if (e.isLink)
            expectedLinks.insert(e.relativePath, e.linkTarget);
        else if (!e.isFolder)
            expectedFiles.insert(e.relativePath);
    }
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
        if (EntryMetaOf(za, i).isLink) {
            QByteArray target;
            const auto link = expectedLinks.constFind(path);
            if (link == expectedLinks.constEnd() || !ReadLinkTarget(za, i, &target) ||
                QFile::decodeName(target) != link.value())
                return differ(QStringLiteral("the link %1 differs").arg(path));
            // A link is taken out once matched, so a second entry of the same path is reported as
            // a difference.
            expectedLinks.remove(path);
            continue;
        }
        // remove answers false for a path that is not expected or was already matched, so an
        // unknown file and a duplicate entry both end here.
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
            // When the entry has ended, one more byte is asked of the file. With an entry of 10
            // bytes and a file of 12 whose first 10 agree, this read returns 1 instead of 0 and
            // the two differ.
            const qint64 m = n == 0 ? file.read(fromDisk.data(), 1) : file.read(fromDisk.data(), n);
            if (n == 0) {
                same = m == 0;
                break;
            }
            // A file shorter than its entry shows as m below n.
            if (m != n || std::memcmp(fromZip.constData(), fromDisk.constData(), static_cast<size_t>(n)) != 0) {
                same = false;
                break;
            }
            done += n;
            QString stop;
            if (progress && !progress(done, &stop)) {
                zip_fclose(entry);
                SetError(error, stop);
                return false;
            }
        }
        zip_fclose(entry);
        if (!same) return differ(QStringLiteral("%1 differs").arg(path));
    }
    if (!expectedFiles.isEmpty()) return differ(QStringLiteral("%1 is not in the archive").arg(*expectedFiles.begin()));
    if (!expectedLinks.isEmpty())
        return differ(QStringLiteral("the link %1 is not in the archive").arg(expectedLinks.begin().key()));
    return true;
}

// Judges the name as text, without looking at the disk. Backslashes are treated as separators
// because CleanEntryPath does the same when the name becomes a path.
bool IsSafeEntryName(const QString& name) {
    if (name.isEmpty() || name.contains(QChar(0))) return false;
    const QString path = QString(name).replace('\\', '/');
    if (path.startsWith('/')) return false;
    // Refuses names that begin like a drive, such as "C:x" or "C:/x".
    if (path.size() >= 2 && path[1] == ':' && path[0].isLetter()) return false;
    const QStringList parts = path.split('/');
    // Whole parts are compared: "a/../b" is refused, while "a..b" passes.
    return !parts.contains(QStringLiteral(".."));
}

// Gives the names as the archive holds them, folders with their ending slash. When the archive
// cannot be opened, names keeps its earlier content.
bool EntryNames(const QString& archive, QStringList* names, QString* error) {
    ArchiveReader reader(archive);
    if (!reader.open(error)) return false;
    names->clear();
    for (qint64 i = 0; i < reader.count(); ++i)
        names->append(reader.name(i));
    return true;
}

// Goes through the archive three times: names are checked and links collected, then paths that
// lead through a link are refused, then entries are written. A failure in the third pass leaves in
// place what was already extracted.
bool ExtractAll(const QString& archive, const QString& targetFolder, QString* error) {
    ArchiveReader reader(archive);
    if (!reader.open(error)) return false;
    const auto refuse = [&](const QString& name, const QString& why) {
        SetError(error, QStringLiteral("Refused the archive %1: the entry \"%2\" %3").arg(archive, name, why));
        return false;
    };
    // Every name is checked before the first byte is written, so a refused archive leaves nothing behind.
    QSet<QString> links;
    for (qint64 i = 0; i < reader.count(); ++i) {
        const QString name = reader.name(i);
        // A folder entry such as "./" may stand for the target folder itself and is passed over
        // later; a file entry that cleans to nothing has no name to be written under and is
        // refused.
        const bool folderEntry = name.endsWith('/') || name.endsWith('\\');
        if (!IsSafeEntryName(name) || (!folderEntry && CleanEntryPath(name).isEmpty()))
            return refuse(name, QStringLiteral("would be written outside the folder it is extracted to"));
        if (!folderEntry && EntryMetaOf(reader.handle(), i).isLink) links.insert(CleanEntryPath(name));
    }
    // A link comes back as a link, and nothing is ever written through one.
    for (qint64 i = 0; i < reader.count(); ++i) {
        // This needs a pass of its own, because a link may come later in the archive than the
        // entries below it.
        const QString relative = CleanEntryPath(reader.name(i));
        // Tries each leading folder but not the full path: for "a/b/c" these are "a" and "a/b".
        for (qsizetype slash = relative.indexOf('/'); slash > 0; slash = relative.indexOf('/', slash + 1))
            if (links.contains(relative.left(slash)))
                return refuse(reader.name(i), QStringLiteral("would be written through a link"));
    }
    const QString root = WithSlash(QDir(targetFolder).absolutePath());
    if (!QFileInfo(root).isDir() && !MakeOwnerOnlyFolder(root)) {
        SetError(error, QStringLiteral("Cannot create the folder %1").arg(root));
        return false;
    }
    // Folders created one level at a time, each its owner's only; one that is a link is never entered.
    const auto makeFolders = [&](const QString& relative) {
        QString path = root;
        // An empty path gives no parts, so a file at the top level needs no folder and the result
        // is true.
        for (const QString& part : relative.split('/', Qt::SkipEmptyParts)) {
            path += part;
            const QFileInfo info(path);
            // The earlier passes know the links in the archive; this one finds those that were
            // already on the disk.
            if (info.isSymLink()) return refuse(relative, QStringLiteral("would be written through a link"));
            if (!info.exists() && ::mkdir(QFile::encodeName(path).constData(), 0700) != 0) {
                SetError(error, QStringLiteral("Cannot create the folder %1").arg(path));
                return false;
            }
            // Asked with a new QFileInfo, since info was filled before mkdir ran and may still say
            // that the folder is missing.
            if (!QFileInfo(path).isDir()) {
                SetError(error,
                         QStringLiteral("Cannot create the folder %1: a file of that name is in the way").arg(path));
                return false;
            }
            path += '/';
        }
        return true;
    };
    QList<QPair<QString, time_t>> folderTimes;
    for (qint64 i = 0; i < reader.count(); ++i) {
        const QString name = reader.name(i);
        const QString relative = CleanEntryPath(name);
        if (relative.isEmpty()) continue;
        const QString target = root + relative;
        const EntryMeta meta = EntryMetaOf(reader.handle(), i);
        if (name.endsWith('/') || name.endsWith('\\')) {
            if (!makeFolders(relative)) return false;
            // Noted for the end, as entries still to come may be written into this folder.
            folderTimes.append({target, meta.mtime});
            continue;
        }
        // The path without its last part, "a/b" for "a/b/c.txt" and empty for "c.txt". An archive
        // need not have entries for its folders, so they are created from the file paths too.
        if (!makeFolders(relative.section('/', 0, -2))) return false;
        // A link already at the target is replaced, not written through.
        if (QFileInfo(target).isSymLink()) QFile::remove(target);
        if (!meta.isLink) {
            if (!reader.extract(i, target, error)) return false;
            continue;
        }
        QByteArray linkTarget;
        if (!ReadLinkTarget(reader.handle(), i, &linkTarget)) return refuse(name, QStringLiteral("is a damaged link"));
        // symlink does not replace an existing name, so a file there is removed first.
        if (QFileInfo::exists(target)) QFile::remove(target);
        if (::symlink(linkTarget.constData(), QFile::encodeName(target).constData()) != 0) {
            SetError(error, QStringLiteral("Cannot create the link %1: %2")
                                .arg(target, QString::fromLocal8Bit(std::strerror(errno))));
            return false;
        }
        SetTime(target, meta.mtime);
    }
    // Last, deepest first: writing into a folder changes its time.
    for (auto it = folderTimes.crbegin(); it != folderTimes.crend(); ++it)
        SetTime(it->first, it->second);
    return true;
}

// Takes the first entry, in archive order, that is neither a folder nor a link, and ignores the
// rest. The entry's own name plays no part in where it is written, as the caller gives the full
// target path.
bool ExtractFirstFile(const QString& archive, const QString& targetFile, QString* error) {
    ArchiveReader reader(archive);
    if (!reader.open(error)) return false;
    for (qint64 i = 0; i < reader.count(); ++i) {
        const QString name = reader.name(i);
        if (!name.endsWith('/') && !name.endsWith('\\') && !EntryMetaOf(reader.handle(), i).isLink)
            return reader.extract(i, targetFile, error);
    }
    SetError(error, QStringLiteral("The archive %1 holds no file").arg(archive));
    return false;
}

} // namespace ZipArchive

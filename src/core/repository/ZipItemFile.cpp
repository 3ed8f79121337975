/*
 * Packs one file into a single-entry archive and reads the first entry of an archive back into
 * memory. On the way out, ZipItemFile reads the whole file, BuildArchive compresses it through a
 * libzip source held in memory, SafeWrite puts the result on disk, and the original is deleted
 * last. On the way in, ReadFirstZipEntry checks the declared size before and during reading. The
 * calls share no state, and each reports failure as false with a text in error.
 */
#include "repository/ZipItemFile.h"

#include "common/SafeWrite.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <zip.h>

namespace {

QString ZipErrorText(zip_error_t* error) {
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// Builds an archive in memory holding one entry.
bool BuildArchive(const QString& entryName, const QByteArray& content, QByteArray* archive, QString* error) {
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerror);
    if (!buffer) {
        if (error) *error = ZipErrorText(&zerror);
        zip_error_fini(&zerror);
        return false;
    }
    zip_source_keep(buffer); // the archive frees its reference at close; we read the result afterwards
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(buffer, &zip_source_free);

    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &zerror);
    if (!zip) {
        if (error) *error = ZipErrorText(&zerror);
        zip_error_fini(&zerror);
        return false;
    }
    zip_error_fini(&zerror);
    const QByteArray name = entryName.toUtf8();
    // The last argument 0 leaves content owned by the caller. libzip reads it during zip_close, so
    // content has to stay alive and unchanged until then.
    zip_source_t* data = zip_source_buffer(zip, content.constData(), zip_uint64_t(content.size()), 0);
    zip_int64_t index = data ? zip_file_add(zip, name.constData(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
        // A successful zip_file_add hands data over to the archive; after a failed one it is still
        // ours to free.
        if (data) zip_source_free(data);
        if (error) *error = QString::fromLocal8Bit(zip_strerror(zip));
        zip_discard(zip);
        return false;
    }
    zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    // Compression and writing into buffer happen here. A successful close frees zip, while a
    // failed one leaves it allocated, so that path has to discard it.
    if (zip_close(zip) != 0) {
        if (error) *error = QString::fromLocal8Bit(zip_strerror(zip));
        zip_discard(zip);
        return false;
    }

    // From here on zip is gone and buffer lives through the extra reference taken above. The stat
    // gives the size of the finished archive, which sizes the output.
    zip_stat_t st;
    if (zip_source_stat(buffer, &st) != 0 || zip_source_open(buffer) != 0) {
        if (error) *error = QStringLiteral("cannot read the archive built in memory");
        return false;
    }
    archive->resize(qsizetype(st.size));
    const zip_int64_t read = zip_source_read(buffer, archive->data(), st.size);
    zip_source_close(buffer);
    if (read != zip_int64_t(st.size)) {
        if (error) *error = QStringLiteral("cannot read the archive built in memory");
        return false;
    }
    return true;
}

} // namespace

bool ZipItemFile(const QString& workingFolder, const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray content = file.readAll();
    file.close();
    // The name without its folder serves both as entry name and as start of the archive name:
    // "note.txt" becomes "note.txt-File.zip". workingFolder is joined as it stands, so it must end
    // with a separator.
    const QString name = QFileInfo(path).fileName();
    QByteArray archive;
    QString why;
    if (!BuildArchive(name, content, &archive, &why)) {
        if (error) *error = QStringLiteral("Cannot zip %1: %2").arg(path, why);
        return false;
    }
    if (!SafeWrite(workingFolder + name + QStringLiteral("-File.zip"), archive, error)) return false;
    // When the delete fails, the archive is already in place and the original remains beside it,
    // yet the result is false.
    if (!QFile::remove(path)) {
        if (error) *error = QStringLiteral("Cannot delete %1 after zipping it").arg(path);
        return false;
    }
    return true;
}

bool ReadFirstZipEntry(const QString& archivePath, QString* entryName, QByteArray* bytes, QString* error) {
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    if (!zip) {
        // zip_open reports a bare code instead of an error object, so one is built from it to get
        // the text.
        zip_error_t zerror;
        zip_error_init_with_code(&zerror, code);
        if (error) *error = QStringLiteral("Cannot open the archive %1: %2").arg(archivePath, ZipErrorText(&zerror));
        zip_error_fini(&zerror);
        return false;
    }
    zip_stat_t st;
    zip_file_t* entry = nullptr;
    // The order matters: st is filled by zip_stat_index, and its size and name may be used only
    // when their valid bits are set. An archive without entries stops at the first test.
    bool ok = zip_get_num_entries(zip, 0) > 0 && zip_stat_index(zip, 0, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
              (st.valid & ZIP_STAT_NAME);
    // The declared size is the archive's word only: an entry larger than its compressed bytes could ever
    // give (deflate packs at most about 1,032 to 1) is damaged, and the content is read in bounded chunks,
    // so memory grows only with bytes really read.
    const quint64 possible = quint64(QFileInfo(archivePath).size()) * 1100 + (1 << 20);
    QString refusal;
    // For an archive file of 1,000 bytes the limit is 1,000 * 1100 + 1,048,576 = 2,148,576 bytes;
    // the added megabyte leaves room for very small archives.
    if (ok && st.size > possible) {
        ok = false;
        refusal = QStringLiteral("the entry declares %1 bytes, more than the archive can hold").arg(st.size);
    }
    if (ok) ok = (entry = zip_fopen_index(zip, 0, 0)) != nullptr;
    if (ok) {
        bytes->clear();
        QByteArray chunk(256 * 1024, Qt::Uninitialized);
        for (;;) {
            const zip_int64_t n = zip_fread(entry, chunk.data(), zip_uint64_t(chunk.size()));
            // Zero is the regular end of the entry and a negative count is a read error, so only
            // zero keeps ok true.
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            // Tested before appending, so bytes never grows past the declared size.
            if (quint64(bytes->size()) + quint64(n) > st.size) {
                ok = false;
                refusal = QStringLiteral("the entry holds more bytes than it declares");
                break;
            }
            bytes->append(chunk.constData(), n);
        }
        // An entry that ends early fails as well: the total must match the declared size exactly.
        // The name is copied below while the archive is still open, because st.name points into
        // memory that libzip owns.
        ok = ok && quint64(bytes->size()) == st.size;
        zip_fclose(entry);
        *entryName = QString::fromUtf8(st.name);
    }
    if (!ok) {
        bytes->clear();
        if (error)
            *error = QStringLiteral("Cannot read the archive %1: %2")
                         .arg(archivePath, refusal.isEmpty() ? QString::fromUtf8(zip_strerror(zip)) : refusal);
    }
    zip_discard(zip);
    return ok;
}

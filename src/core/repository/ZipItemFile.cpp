#include "repository/ZipItemFile.h"

#include "common/SafeWrite.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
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
    zip_source_t* data = zip_source_buffer(zip, content.constData(), zip_uint64_t(content.size()), 0);
    zip_int64_t index = data ? zip_file_add(zip, name.constData(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
        if (data) zip_source_free(data);
        if (error) *error = QString::fromLocal8Bit(zip_strerror(zip));
        zip_discard(zip);
        return false;
    }
    zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    if (zip_close(zip) != 0) {
        if (error) *error = QString::fromLocal8Bit(zip_strerror(zip));
        zip_discard(zip);
        return false;
    }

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
    const QString name = QFileInfo(path).fileName();
    QByteArray archive;
    QString why;
    if (!BuildArchive(name, content, &archive, &why)) {
        if (error) *error = QStringLiteral("Cannot zip %1: %2").arg(path, why);
        return false;
    }
    if (!SafeWrite(workingFolder + name + QStringLiteral("-File.zip"), archive, error)) return false;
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
        zip_error_t zerror;
        zip_error_init_with_code(&zerror, code);
        if (error) *error = QStringLiteral("Cannot open the archive %1: %2").arg(archivePath, ZipErrorText(&zerror));
        zip_error_fini(&zerror);
        return false;
    }
    zip_stat_t st;
    zip_file_t* entry = nullptr;
    bool ok = zip_get_num_entries(zip, 0) > 0 && zip_stat_index(zip, 0, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
              (st.valid & ZIP_STAT_NAME) && (entry = zip_fopen_index(zip, 0, 0));
    // The declared sizes are only what the archive says: a compressed size past the archive's own cannot be
    // true, and the bytes are read in bounded chunks so a false uncompressed size allocates nothing.
    const qint64 archiveSize = QFileInfo(archivePath).size();
    if (ok && (st.valid & ZIP_STAT_COMP_SIZE) && st.comp_size > zip_uint64_t(archiveSize)) ok = false;
    if (ok) {
        bytes->clear();
        constexpr qsizetype Chunk = 1 << 20;
        zip_int64_t n = 0;
        do {
            const qsizetype at = bytes->size();
            bytes->resize(at + Chunk);
            n = zip_fread(entry, bytes->data() + at, Chunk);
            bytes->resize(at + std::max<zip_int64_t>(n, 0));
        } while (n > 0 && zip_uint64_t(bytes->size()) <= st.size);
        ok = n == 0 && zip_uint64_t(bytes->size()) == st.size;
        *entryName = QString::fromUtf8(st.name);
    }
    if (entry) zip_fclose(entry);
    if (!ok && error) *error = QStringLiteral("Cannot read the archive %1: %2").arg(archivePath, zip_strerror(zip));
    zip_discard(zip);
    return ok;
}

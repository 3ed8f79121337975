#include "repository/ImageItems.h"

#include "common/SafeWrite.h"
#include "repository/Repository.h"
#include "repository/ZipItemFile.h"
#include "settings/SettingsKeys.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSet>
#include <QThread>

namespace {

const QString ZipSuffix = QStringLiteral("-File.zip");

QByteArray Hash(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

QByteArray ReadAll(const QString& path, bool* ok) {
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? file.readAll() : QByteArray();
}

bool HasJpgExtension(const QString& name) {
    return QFileInfo(name).suffix().toLower() == QLatin1String("jpg");
}

QString ImageName(int n) {
    return QStringLiteral("image%1.jpg").arg(n);
}

} // namespace

ImageItems::ImageItems(Repository& repository, const IniObject& settings)
    : m_repository(repository), m_settings(settings) {}

QByteArray ImageItems::EncodeJpeg(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    // JPEG has no alpha: a transparent picture is drawn on white, as pasting it into a document shows it.
    QImage opaque = picture;
    if (picture.hasAlphaChannel()) {
        opaque = QImage(picture.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, picture);
    }
    if (!writer.write(opaque)) return {};
    return bytes;
}

int ImageItems::FreeImageNumber(const QString& workingFolder) {
    // Both forms are looked for in both modes: a plain picture left from before zipping was switched on
    // (or an archive from before it was switched off) must not be overwritten.
    int n = 1;
    while (QFileInfo::exists(workingFolder + ImageName(n)) ||
           QFileInfo::exists(workingFolder + ImageName(n) + ZipSuffix))
        ++n;
    return n;
}

bool ImageItems::AddImageItem(const QImage& picture, QString* error) {
    const QByteArray jpeg = EncodeJpeg(picture);
    if (jpeg.isEmpty()) {
        if (error) *error = QStringLiteral("The picture could not be encoded as JPEG");
        return false;
    }
    if (FindStoredImage(jpeg)) return true;

    const Folders& folders = m_repository.folders();
    const bool zipped = Read(m_settings, Keys::ZipFolder);
    const QString name = ImageName(FreeImageNumber(folders.WorkingFolder));
    const QString path = folders.WorkingFolder + name;
    if (!SafeWrite(path, jpeg, error)) return false;
    const int icon = m_repository.icons().IconIndexForImage(picture);

    QString sizePath;
    if (zipped) {
        sizePath = folders.TempFolder + name;
        QFile::remove(sizePath);
        if (!QFile::copy(path, sizePath)) {
            if (error) *error = QStringLiteral("Cannot copy %1 to %2").arg(path, sizePath);
            return false;
        }
        if (!ZipItemFile(folders.WorkingFolder, path, error)) return false;
    }
    const QString stored = zipped ? name + ZipSuffix : name;
    if (folders.WorkingFolder == m_folder && zipped == m_zipped) {
        const QFileInfo info(folders.WorkingFolder + stored);
        remember({stored, info.size(), info.lastModified(), name, Hash(jpeg)});
    }

    const Repository::AddResult added = m_repository.AddItem(name, icon, sizePath);
    if (!added.error.isEmpty()) {
        if (error) *error = added.error;
        return false;
    }
    return true;
}

namespace {
// The hash of one stored picture file, with the size and time it had when read; no hash when unreadable.
StoredPicture ReadStoredPicture(const QString& folder, const QString& name, bool zipped) {
    const QFileInfo info(folder + name);
    StoredPicture picture{name, info.size(), info.lastModified(), name, {}};
    bool ok = false;
    QByteArray bytes;
    if (zipped) {
        QString entryName;
        ok = ReadFirstZipEntry(folder + name, &entryName, &bytes);
        picture.candidateName = QFileInfo(entryName).fileName();
    } else {
        bytes = ReadAll(folder + name, &ok);
    }
    if (ok) picture.hash = Hash(bytes);
    return picture;
}

// Every stored picture of a working folder, by file name; runs on a worker.
ImageHashScan ScanPictures(const QString& folder, bool zipped, std::shared_ptr<std::atomic<bool>> cancelled) {
    // Background work: it runs when the window's thread and the other programs leave a core free.
    QThread::currentThread()->setPriority(QThread::IdlePriority);
    ImageHashScan scan;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : names) {
        if (*cancelled) return {};
        if (IsStoredPictureName(name, zipped)) scan.insert(name, ReadStoredPicture(folder, name, zipped));
    }
    return scan;
}
} // namespace

bool IsStoredPictureName(const QString& fileName, bool zipped) {
    if (zipped) return fileName.endsWith(ZipSuffix) && HasJpgExtension(fileName.chopped(ZipSuffix.size()));
    return HasJpgExtension(fileName);
}

ImageItems::~ImageItems() {
    *m_cancelScan = true;
    if (m_scan.valid()) m_scan.wait(); // the worker reads the folder: it ends before the folder may go
}

void ImageItems::startIndexing() {
    const QString folder = m_repository.folders().WorkingFolder;
    const bool zipped = Read(m_settings, Keys::ZipFolder);
    if (folder == m_folder && zipped == m_zipped && (m_scan.valid() || m_indexReady)) return;
    if (m_scan.valid()) {
        *m_cancelScan = true;
        m_scan.wait();
    }
    m_cancelScan = std::make_shared<std::atomic<bool>>(false);
    m_folder = folder;
    m_zipped = zipped;
    m_pictures.clear();
    m_byHash.clear();
    m_indexReady = false;
    m_checkedUpToId = m_repository.table().nextId() - 1; // items after it are looked at when met
    m_scan = std::async(std::launch::async, ScanPictures, folder, zipped, m_cancelScan);
}

void ImageItems::remember(const StoredPicture& picture) {
    forgetPicture(picture.fileName);
    m_pictures.insert(picture.fileName, picture);
    if (!picture.hash.isEmpty()) m_byHash.insert(picture.hash, picture.fileName);
}

void ImageItems::forgetPicture(const QString& fileName) {
    const auto it = m_pictures.find(fileName);
    if (it == m_pictures.end()) return;
    m_byHash.remove(it->hash, fileName);
    m_pictures.erase(it);
}

bool ImageItems::indexReady() {
    if (m_indexReady) return true;
    if (!m_scan.valid() || m_scan.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    // What was stored while the worker ran is known already; the scan adds the rest.
    const ImageHashScan scanned = m_scan.get();
    for (const StoredPicture& picture : scanned) {
        if (!m_pictures.contains(picture.fileName)) remember(picture);
    }
    m_indexReady = true;
    return true;
}

void ImageItems::refreshIndex() {
    // Pictures changed or deleted since they were read (edited in another program) are read again or go:
    // a look at each file's size and time, no reading.
    QStringList gone;
    QList<QString> changed;
    for (const StoredPicture& picture : std::as_const(m_pictures)) {
        const QFileInfo info(m_folder + picture.fileName);
        if (!info.exists())
            gone.append(picture.fileName);
        else if (info.size() != picture.size || info.lastModified() != picture.modified)
            changed.append(picture.fileName);
    }
    for (const QString& name : gone)
        forgetPicture(name);
    for (const QString& name : changed)
        remember(ReadStoredPicture(m_folder, name, m_zipped));
    // Items stored since the index was made (file items holding a picture) join it.
    const ItemTable& table = m_repository.table();
    int row = table.rowCount();
    while (row > 0 && table.idAt(row - 1) > m_checkedUpToId)
        --row;
    for (; row < table.rowCount(); ++row) {
        const QString name = m_zipped ? table.rows().caption(row) + ZipSuffix : table.rows().caption(row);
        if (IsStoredPictureName(name, m_zipped) && !m_pictures.contains(name) && QFileInfo::exists(m_folder + name))
            remember(ReadStoredPicture(m_folder, name, m_zipped));
    }
    if (table.rowCount() > 0) m_checkedUpToId = std::max(m_checkedUpToId, table.idAt(table.rowCount() - 1));
}

bool ImageItems::FindStoredImage(const QByteArray& jpeg) {
    startIndexing(); // nothing when the index of this folder is made or being made
    if (!indexReady()) {
        // The index is still being made: only stored files of the picture's exact size can hold it (an
        // archive's size says nothing of its picture, so zipped folders wait for the index).
        if (!m_zipped) return findBySize(jpeg);
        m_scan.wait();
        indexReady();
    }
    refreshIndex();
    const QStringList candidates = m_byHash.values(Hash(jpeg));
    for (const QString& name : candidates) {
        if (!sameContent(name, m_zipped, jpeg)) continue;
        // A picture whose item was deleted while its file stayed is passed over, so that a later copy of
        // it still finds the item it was stored under anew.
        if (makeCurrentByCaption(m_pictures.value(name).candidateName)) return true;
    }
    return false;
}

bool ImageItems::findBySize(const QByteArray& jpeg) {
    const QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : names) {
        if (!IsStoredPictureName(name, false) || QFileInfo(m_folder + name).size() != jpeg.size()) continue;
        if (sameContent(name, false, jpeg) && makeCurrentByCaption(name)) return true;
    }
    return false;
}

bool ImageItems::sameContent(const QString& fileName, bool zipped, const QByteArray& jpeg) const {
    bool ok = false;
    QByteArray bytes;
    if (zipped) {
        QString entryName;
        ok = ReadFirstZipEntry(m_folder + fileName, &entryName, &bytes);
    } else {
        bytes = ReadAll(m_folder + fileName, &ok);
    }
    return ok && bytes == jpeg;
}

bool ImageItems::makeCurrentByCaption(const QString& caption) {
    // Compared as the rows keep their captions, in UTF-8: no row is copied.
    const ItemRows& rows = m_repository.table().rows();
    const QByteArray wanted = caption.toUtf8();
    for (int row = 0; row < rows.size(); ++row)
        if (rows.captionUtf8(row) == QByteArrayView(wanted) && rows.caption(row) == caption) {
            m_repository.setCurrentId(rows.at(row).id);
            return true;
        }
    return false;
}

bool SameFileContent(const QString& a, const QString& b) {
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size()) return false;
    constexpr qint64 Chunk = 1 << 16;
    while (!fa.atEnd()) {
        if (fa.read(Chunk) != fb.read(Chunk)) return false;
    }
    return true;
}

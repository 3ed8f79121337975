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
    const int icon = m_repository.icons().IconIndexForFile(path);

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
    const QFileInfo info(folders.WorkingFolder + stored);
    m_known.insert(stored, {info.size(), info.lastModified(), name, Hash(jpeg)});

    const Repository::AddResult added = m_repository.AddItem(name, icon, sizePath);
    if (!added.error.isEmpty()) {
        if (error) *error = added.error;
        return false;
    }
    return true;
}

bool ImageItems::FindStoredImage(const QByteArray& jpeg) {
    const QString folder = m_repository.folders().WorkingFolder;
    if (folder != m_folder) {
        m_known.clear();
        m_folder = folder;
    }
    const bool zipped = Read(m_settings, Keys::ZipFolder);
    const QByteArray hash = Hash(jpeg);
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    const QSet<QString> present(names.begin(), names.end());
    for (auto it = m_known.begin(); it != m_known.end();)
        it = present.contains(it.key()) ? std::next(it) : m_known.erase(it);

    for (const QString& name : names) {
        const StoredPicture* stored = storedPicture(name, zipped);
        if (!stored || stored->hash != hash || !sameContent(name, zipped, jpeg)) continue;
        // A picture whose item was deleted while its file stayed is passed over, so that a later copy of
        // it still finds the item it was stored under anew.
        if (makeCurrentByCaption(stored->candidateName)) return true;
    }
    return false;
}

const ImageItems::StoredPicture* ImageItems::storedPicture(const QString& fileName, bool zipped) {
    if (zipped) {
        if (!fileName.endsWith(ZipSuffix) || !HasJpgExtension(fileName.chopped(ZipSuffix.size()))) return nullptr;
    } else if (!HasJpgExtension(fileName)) {
        return nullptr;
    }
    const QFileInfo info(m_folder + fileName);
    auto it = m_known.find(fileName);
    if (it != m_known.end() && it->size == info.size() && it->modified == info.lastModified()) return &*it;

    StoredPicture picture{info.size(), info.lastModified(), fileName, {}};
    bool ok = false;
    QByteArray bytes;
    if (zipped) {
        QString entryName;
        ok = ReadFirstZipEntry(info.filePath(), &entryName, &bytes);
        picture.candidateName = QFileInfo(entryName).fileName();
    } else {
        bytes = ReadAll(info.filePath(), &ok);
    }
    if (ok) picture.hash = Hash(bytes);
    return &*m_known.insert(fileName, picture);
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
    const ItemTable& table = m_repository.table();
    for (int row = 0; row < table.rowCount(); ++row)
        if (table.row(row).Caption == caption) {
            m_repository.setCurrentId(table.row(row).ID);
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

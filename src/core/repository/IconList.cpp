#include "repository/IconList.h"

#include "capture/Classify.h"
#include "common/PictureReading.h"
#include "common/SafeWrite.h"
#include "repository/BuiltInIcons.h"
#include "repository/ItemRecord.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QtEndian>
#include <cstring>

namespace {

constexpr char Magic[8] = {'B', 'R', 'M', 'I', 'C', 'O', 'N', 'S'};
constexpr quint16 Version = 1;

// Where the desktop's icon themes keep small pictures of MIME types; the first match wins.
QString FindThemeIcon(const QString& name) {
    static const char* const themes[] = {"hicolor", "Adwaita", "breeze", "oxygen", "gnome", "Tango"};
    static const char* const sizes[] = {"24x24", "22x22", "32x32", "16x16", "48x48"};
    static const char* const kinds[] = {"mimetypes", "legacy"};
    for (const char* theme : themes) {
        const QString base = QStringLiteral("/usr/share/icons/") + QLatin1String(theme) + QLatin1Char('/');
        for (const char* size : sizes) {
            for (const char* kind : kinds) {
                const QString path = base + QLatin1String(size) + QLatin1Char('/') + QLatin1String(kind) +
                                     QLatin1Char('/') + name + QStringLiteral(".png");
                if (QFileInfo::exists(path)) return path;
            }
        }
    }
    return {};
}

QByteArray EncodePng(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A thumbnail needs few pixels: a large picture is brought down to 1024 pixels a side first.
constexpr int MaxThumbnailSource = 1024;

QImage ToIcon(const QImage& image) {
    QImage icon(IconList::IconSize, IconList::IconSize, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    if (image.isNull()) return icon;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(IconList::IconSize, IconList::IconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

IconList::IconList(QObject* parent) : QObject(parent) {}

void IconList::clear() {
    m_images.clear();
    m_png.clear();
    emit cleared();
}

int IconList::append(const QImage& image) {
    if (image.isNull()) return -1;
    m_images.push_back(ToIcon(image));
    m_png.push_back(EncodePng(m_images.back()));
    const int index = count() - 1;
    emit iconsAppended(index, index);
    return index;
}

void IconList::removeImages(const std::vector<bool>& keep) {
    std::vector<QImage> images;
    std::vector<QByteArray> png;
    for (std::size_t i = 0; i < m_images.size(); ++i) {
        if (i < keep.size() && !keep[i]) continue;
        images.push_back(std::move(m_images[i]));
        png.push_back(std::move(m_png[i]));
    }
    if (images.size() == m_images.size()) return;
    m_images = std::move(images);
    m_png = std::move(png);
    emit cleared();
    if (!m_images.empty()) emit iconsAppended(0, count() - 1);
}

void IconList::holdSaves(bool hold) {
    m_savesHeld = hold;
    if (!hold && m_grewWhileHeld) save();
    m_grewWhileHeld = false;
}

void IconList::saveGrown() {
    if (m_savesHeld)
        m_grewWhileHeld = true;
    else
        save();
}

namespace {
// Far past the 24 x 24 PNG of a stored icon.
constexpr quint32 MaxEntryBytes = 256 * 1024;
constexpr int MaxEntrySide = 256;
} // namespace

bool IconList::load(QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("Cannot read %1: %2").arg(m_filePath, why);
        return false;
    };
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 14 || std::memcmp(bytes.constData(), Magic, sizeof Magic) != 0)
        return fail(QStringLiteral("not an icon list"));
    if (qFromLittleEndian<quint16>(bytes.constData() + 8) > Version)
        return fail(QStringLiteral("written by a newer version"));
    const quint32 n = qFromLittleEndian<quint32>(bytes.constData() + 10);
    std::vector<QImage> images;
    std::vector<QByteArray> pngs;
    qsizetype pos = 14;
    for (quint32 i = 0; i < n; ++i) {
        if (bytes.size() - pos < 4) return fail(QStringLiteral("cut short"));
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + pos);
        pos += 4;
        if (quint64(bytes.size() - pos) < size) return fail(QStringLiteral("cut short"));
        const QByteArray entry = QByteArray::fromRawData(bytes.constData() + pos, size);
        QBuffer buffer;
        buffer.setData(entry);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "PNG");
        const QSize declared = reader.size();
        if (size > MaxEntryBytes || declared.width() > MaxEntrySide || declared.height() > MaxEntrySide) {
            // Icons are stored 24 x 24: a huge entry is not one of ours, and decoding it would cost seconds and
            // hundreds of MB at every start. It keeps its place (the codes after it stay right) as the file icon.
            images.push_back(ToIcon(DrawBuiltInIcon(ContentKind::File)));
            pngs.push_back(EncodePng(images.back()));
            pos += size;
            continue;
        }
        QImage image = reader.read();
        if (image.isNull()) return fail(QStringLiteral("image %1 is damaged").arg(i));
        images.push_back(ToIcon(image));
        pngs.emplace_back(bytes.constData() + pos, size); // written back as read
        pos += size;
    }
    m_images = std::move(images);
    m_png = std::move(pngs);
    emit cleared();
    if (!m_images.empty()) emit iconsAppended(0, count() - 1);
    return true;
}

bool IconList::save(QString* error) const {
    QByteArray out(Magic, sizeof Magic);
    char word[4];
    qToLittleEndian<quint16>(Version, word);
    out.append(word, 2);
    qToLittleEndian<quint32>(static_cast<quint32>(m_images.size()), word);
    out.append(word, 4);
    // Each icon was encoded once, when it was added or read: a new icon does not encode all the others again.
    for (const QByteArray& png : m_png) {
        qToLittleEndian<quint32>(static_cast<quint32>(png.size()), word);
        out.append(word, 4);
        out.append(png);
    }
    return SafeWrite(m_filePath, out, error);
}

int IconList::IconIndexForImage(const QImage& picture) {
    const int before = count();
    const bool large = picture.width() > MaxThumbnailSource || picture.height() > MaxThumbnailSource;
    const int added =
        append(large ? picture.scaled(MaxThumbnailSource, MaxThumbnailSource, Qt::KeepAspectRatio) : picture);
    if (count() > before) saveGrown();
    return added >= 0 ? added : ContentKind::Image;
}

int IconList::appendThemeIcon(const QString& mimeName) {
    const QMimeType mime = QMimeDatabase().mimeTypeForName(mimeName);
    if (!mime.isValid() || mime.isDefault()) return -1;
    for (const QString& name : {mime.iconName(), mime.genericIconName()}) {
        const QString path = FindThemeIcon(name);
        if (!path.isEmpty()) {
            const int index = append(QImage(path));
            if (index >= 0) return index;
        }
    }
    return -1;
}

int IconList::IconForExtension(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty()) return 1;
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + suffix, QMimeDatabase::MatchExtension);
    const int index = appendThemeIcon(mime.name());
    return index >= 0 ? index : 1;
}

IconList::FileIcon IconList::ReadFileIcon(const QString& path) {
    FileIcon icon;
    icon.path = path;
    const QFileInfo info(path);
    if (!info.isFile()) return icon;
    const QString extension = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    if (IsImageFile(extension)) {
        icon.kind = FileIcon::Picture;
        RaisePictureAllocationLimit();
        QImageReader reader(path);
        // A thumbnail needs few pixels: large pictures are scaled while they are read where the format
        // allows it.
        const QSize size = reader.size();
        if (size.isValid() && (size.width() > MaxThumbnailSource || size.height() > MaxThumbnailSource))
            reader.setScaledSize(size.scaled(MaxThumbnailSource, MaxThumbnailSource, Qt::KeepAspectRatio));
        icon.picture = reader.read();
    } else {
        icon.kind = FileIcon::Typed;
        icon.mimeName = QMimeDatabase().mimeTypeForFile(info).name();
    }
    return icon;
}

int IconList::IconIndexFor(const FileIcon& icon) {
    const bool firstFill = m_images.empty();
    const int before = count();
    int index = 0;
    switch (icon.kind) {
    case FileIcon::Picture: {
        const int added = append(icon.picture);
        index = added >= 0 ? added : ContentKind::Image;
        break;
    }
    case FileIcon::Typed: {
        const int added = appendThemeIcon(icon.mimeName);
        index = added >= 0 ? added : IconForExtension(icon.path);
        break;
    }
    case FileIcon::Missing:
        index = IconForExtension(icon.path);
        break;
    }
    if (index < 1 && !firstFill) index = ContentKind::File;
    if (count() > before) saveGrown();
    return index;
}

int IconList::IconIndexForFile(const QString& path) {
    if (!path.isEmpty()) return IconIndexFor(ReadFileIcon(path));
    // The built-in icons are drawn first when the list is empty.
    if (!m_images.empty()) return ContentKind::File;
    for (int code = 0; code < BuiltInIconCount; ++code)
        append(DrawBuiltInIcon(code));
    save();
    return 0;
}

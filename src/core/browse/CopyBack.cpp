/*
 * Decides what a copy command puts on the clipboard, without touching the clipboard itself.
 * CopyWayFor picks the way from the kind and caption; TextToCopy and PictureCopyFor then settle
 * the details for texts and pictures, the latter with the help of IsFileManager.
 * FilesCopiedTogether and OriginalName serve copies of files and folders. No state is shared, but
 * TextToCopy asks the file system whether a caption is an existing folder.
 */
#include "browse/CopyBack.h"

#include "capture/Classify.h"
#include "capture/TextLines.h"
#include "repository/ItemRecord.h"
#include "repository/ItemTable.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <algorithm>

CopyWay CopyWayFor(qint32 contentType, const QString& caption) {
    switch (contentType) {
    case ContentKind::Text:
    case ContentKind::UrlOrEmail:
        return CopyWay::Text;
    case ContentKind::Folder:
        return CopyWay::FileOrFolder;
    case ContentKind::Html:
        return CopyWay::Html;
    case ContentKind::RichText:
        return CopyWay::RichText;
    default:
        break;
    }
    // Files, images and unknown kinds are told apart by the caption's last suffix alone:
    // "Photo.PNG" gives "png", which is tested as ".png". A caption without a suffix goes as a
    // file.
    const QString suffix = QFileInfo(caption).suffix().toLower();
    return !suffix.isEmpty() && IsImageFile(QLatin1Char('.') + suffix) ? CopyWay::ImageOrFile : CopyWay::FileOrFolder;
}

namespace {
// Whether the text holds the caption alone, between blanks.
bool HoldsOnly(const QString& content, const QString& caption) {
    // This test also ensures that the caption is found below; a position of -1 would make the
    // slice start at a wrong place.
    if (caption.isEmpty() || FirstTextLine(content) != caption) return false;
    // Only blanks stand before the first text line, so the caption's first occurrence is that line.
    const auto rest = QStringView(content).sliced(content.indexOf(caption) + caption.size());
    // Everything up to 0x20 counts as blank, so line breaks, tabs and other control characters do
    // too.
    return std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.unicode() <= 0x20; });
}

// The form every text had in earlier versions, and typed texts have: lines each ended by CR LF.
bool IsCrLfLines(const QString& content) {
    // Empty content fails here, as does a text whose last line is not ended.
    if (!content.endsWith(QLatin1String("\r\n"))) return false;
    // A single LF without CR, or CR without LF, is enough to refuse: "a\r\nb\r\n" passes,
    // "a\nb\r\n" does not. The checks for the first and last position come before the look at the
    // neighbour.
    for (qsizetype i = 0; i < content.size(); ++i) {
        if (content.at(i) == u'\n' && (i == 0 || content.at(i - 1) != u'\r')) return false;
        if (content.at(i) == u'\r' && (i + 1 == content.size() || content.at(i + 1) != u'\n')) return false;
    }
    return true;
}
} // namespace

QString TextToCopy(const QString& caption, const QString& content) {
    // The path must be absolute before the folder test, or a plain word could match a folder in
    // the program's working directory.
    const bool captionStands = IsUrl(caption.toLower()) || IsEmailAddress(caption) ||
                               (QFileInfo(caption).isAbsolute() && QFileInfo(caption).isDir());
    // When the content is nothing but the caption, the content is used, so the blanks around it
    // are kept.
    if (captionStands && !HoldsOnly(content, caption)) return caption;
    if (IsCrLfLines(content)) return SplitLines(content).join(QLatin1Char('\n'));
    // What was copied goes back as it was copied, blanks and line breaks included.
    return content;
}

PictureCopy PictureCopyFor(bool fromQuickLists, const QString& foregroundExe, const QString& foregroundClass,
                           qint64 graphicsStore) {
    // From the quick lists the setting is not looked at and Ask is never the answer.
    if (fromQuickLists)
        return !foregroundExe.isEmpty() && !IsFileManager(foregroundExe, foregroundClass) ? PictureCopy::Image
                                                                                          : PictureCopy::File;
    if (graphicsStore == 1) return PictureCopy::Image;
    if (graphicsStore == 2) return PictureCopy::File;
    return PictureCopy::Ask;
}

bool IsFileManager(const QString& exeName, const QString& windowClass) {
    static const QStringList Known = {
        QStringLiteral("nautilus"),   QStringLiteral("dolphin"), QStringLiteral("thunar"), QStringLiteral("pcmanfm"),
        QStringLiteral("pcmanfm-qt"), QStringLiteral("nemo"),    QStringLiteral("caja"),   QStringLiteral("konqueror")};
    // The name is compared whole, so it must come without a path or arguments.
    if (Known.contains(exeName.toLower())) return true;
    // A class such as "org.gnome.Nautilus" or "Thunar", or one that calls itself a file manager.
    const QString cls = windowClass.toLower();
    if (cls.isEmpty()) return false;
    // The part after the last dot is tested as well: "org.gnome.nautilus" gives "nautilus". A word
    // without a dot is its own last part.
    for (const QString& word : cls.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (Known.contains(word) || Known.contains(word.section(QLatin1Char('.'), -1))) return true;
    // Dropping blanks, hyphens and underscores lets "file-manager" and "file manager" both match
    // "filemanager".
    QString squeezed = cls;
    squeezed.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    return squeezed.contains(QLatin1String("filemanager"));
}

QList<qint32> FilesCopiedTogether(const ItemTable& table, qint32 focusedId, const QList<qint32>& selectedIds) {
    const auto isFileList = [&table](qint32 id) {
        // An id the table does not know yields no record and is left out.
        const auto record = table.findById(id);
        return record &&
               (ContentKind::IsFileKind(record->ContentType) || ContentKind::IsFolderKind(record->ContentType));
    };
    if (!selectedIds.contains(focusedId) || !isFileList(focusedId)) return {};
    QList<qint32> together;
    // The set drops repeated ids while the list keeps the order: 7, 3, 7 becomes 7, 3.
    QSet<qint32> seen;
    for (const qint32 id : selectedIds)
        if (!seen.contains(id) && isFileList(id)) {
            seen.insert(id);
            together.append(id);
        }
    // A single item is no list to copy together; the empty result sends it its own way.
    return together.size() > 1 ? together : QList<qint32>();
}

QString OriginalName(const ItemRecord& record) {
    // Empty content gives an empty string here, which is not an absolute path, so the caption is
    // used.
    const QString source = SplitLines(record.TheContent).value(0);
    if (!QDir::isAbsolutePath(source)) return record.Caption;
    // Without cleanPath a folder path ending in a slash would have no last part: "/data/docs/" has
    // to give "docs". The root still has none and falls back to the caption.
    const QString name = QFileInfo(QDir::cleanPath(source)).fileName();
    return name.isEmpty() || name == QLatin1String("..") ? record.Caption : name;
}

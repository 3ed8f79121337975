#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <vector>

// The item icon list: the seven built-in icons, then one image per file or image item stored since
// (its type's icon, or a 24 x 24 thumbnail of the picture). Only the data check removes images (those no
// item uses any more). The whole list is
// kept in "Icons.stm": "BRMICONS", u16 version, u32 count, then per image a u32 byte count and PNG bytes.
class IconList : public QObject {
    Q_OBJECT
public:
    static constexpr int IconSize = 24;

    explicit IconList(QObject* parent = nullptr);

    int count() const { return static_cast<int>(m_images.size()); }
    const QImage& image(int index) const { return m_images[static_cast<std::size_t>(index)]; }
    void clear();
    // Appends an image, brought to 24 x 24; returns its index, -1 for a null image.
    int append(const QImage& image);
    // Removes every image whose entry in keep is false (one entry per image; missing entries keep); the
    // images after a removed one move down. Not written: the caller saves.
    void removeImages(const std::vector<bool>& keep);
    // While held, the IconIndex functions do not write the list each time it grows (a batch of new items);
    // releasing writes it once when it grew meanwhile.
    void holdSaves(bool hold);

    // The file the list is written to whenever it grows through IconIndexForFile.
    void setFilePath(const QString& path) { m_filePath = path; }
    const QString& filePath() const { return m_filePath; }
    bool load(QString* error = nullptr);
    bool save(QString* error = nullptr) const;

    // The ContentType code for a file: with no path, 0 (the built-in icons are drawn first when the list
    // is empty); for an image file (extension as written, case-sensitive) a new thumbnail, or 3 when it
    // cannot be read; for another existing file the icon of its type, else IconForExtension. Never below 1
    // except for the first call on an empty list. Writes the list when it grew.
    int IconIndexForFile(const QString& path = {});
    // What the icon of a file is made from, read from the disk on any thread: IconIndexFor then gives the
    // file's ContentType code as IconIndexForFile does.
    struct FileIcon {
        enum Kind { Missing, Picture, Typed } kind = Missing;
        QString path;
        QImage picture;   // Picture: read down to thumbnail size; null when unreadable
        QString mimeName; // Typed: the file's MIME type
    };
    static FileIcon ReadFileIcon(const QString& path);
    int IconIndexFor(const FileIcon& icon);
    // The ContentType code for a picture already in memory (a new thumbnail, or 3 for a null picture), as
    // IconIndexForFile gives for its file without reading the file back. Writes the list when it grew.
    int IconIndexForImage(const QImage& picture);
    // The icon of the file type of the path's extension, appended; 1 (the generic file) when the desktop
    // has no icon for it.
    int IconForExtension(const QString& path);

signals:
    // Images first..last were added (the grid adds its drop-down entries for them).
    void iconsAppended(int first, int last);
    void cleared();

private:
    int appendThemeIcon(const QString& mimeName);
    void saveGrown();

    std::vector<QImage> m_images;
    std::vector<QByteArray> m_png; // each image as written to the file
    QString m_filePath;
    bool m_savesHeld = false;
    bool m_grewWhileHeld = false;
};

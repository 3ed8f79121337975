#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>

class IniObject;
class Repository;

// Pictures taken from the clipboard or the screen, stored as "image" + N + ".jpg" in the working folder
// (with ZipFolder on, as "image" + N + ".jpg-File.zip"). The same picture stored twice is one item.
//
// The duplicate test keeps a content hash of every stored picture, computed once per file (again only
// when a file's size or time changes), so a new picture is encoded once and compared byte for byte only
// with a stored picture of the same hash.
class ImageItems {
public:
    ImageItems(Repository& repository, const IniObject& settings);

    // Stores the picture as a new image item, or makes the item of the same stored picture current.
    // Afterwards the current item is the image's. False with the reason in error when a file, the archive
    // or the item table could not be written.
    bool AddImageItem(const QImage& picture, QString* error = nullptr);

    // The item of a stored picture identical to these JPEG bytes becomes current; false when there is none.
    bool FindStoredImage(const QByteArray& jpeg);

    // The picture as stored: JPEG at quality 100.
    static QByteArray EncodeJpeg(const QImage& picture);
    // The smallest N for which neither "image" + N + ".jpg" nor its archive exists in the folder.
    static int FreeImageNumber(const QString& workingFolder);

private:
    struct StoredPicture {
        qint64 size = -1;
        QDateTime modified;
        QString candidateName; // the picture's own file name (inside the archive in zipped mode)
        QByteArray hash;       // empty when the file could not be read
    };

    // The stored picture of a working-folder file name, or nothing when the file is not one.
    const StoredPicture* storedPicture(const QString& fileName, bool zipped);
    bool sameContent(const QString& fileName, bool zipped, const QByteArray& jpeg) const;
    bool makeCurrentByCaption(const QString& caption);

    Repository& m_repository;
    const IniObject& m_settings;
    QString m_folder;                      // the working folder the hashes belong to
    QHash<QString, StoredPicture> m_known; // by file name in that folder
};

// True when both files can be read and hold the same bytes.
bool SameFileContent(const QString& a, const QString& b);

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>
#include <atomic>
#include <future>
#include <memory>

class IniObject;
class Repository;

// A stored picture: its file in the working folder, the size and time it had when it was read, the name
// it was stored under (its item's caption), and the hash of its picture's bytes (empty when unreadable).
struct StoredPicture {
    QString fileName;
    qint64 size = -1;
    QDateTime modified;
    QString candidateName;
    QByteArray hash;
};
using ImageHashScan = QHash<QString, StoredPicture>;

// True for the file name of a stored picture: "*.jpg", or "*.jpg-File.zip" in zipped mode.
bool IsStoredPictureName(const QString& fileName, bool zipped);

// Pictures taken from the clipboard or the screen, stored as "image" + N + ".jpg" in the working folder
// (with ZipFolder on, as "image" + N + ".jpg-File.zip"). The same picture stored twice is one item.
//
// The duplicate test keeps a content hash of every stored picture, worked out once off the GUI thread and
// then kept up to date, so a new picture is encoded once and compared byte for byte only with a stored
// picture of the same hash.
class ImageItems {
public:
    ImageItems(Repository& repository, const IniObject& settings);
    ~ImageItems();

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

    // Starts working out the hashes of the stored pictures on a worker thread, once per working folder
    // (the window does it after its first paint; a first lookup does it otherwise).
    void startIndexing();
    // A picture file that was deleted leaves the index.
    void forgetPicture(const QString& fileName);

private:
    bool indexReady();
    void refreshIndex();
    void remember(const StoredPicture& picture);
    bool findBySize(const QByteArray& jpeg);
    bool sameContent(const QString& fileName, bool zipped, const QByteArray& jpeg) const;
    bool makeCurrentByCaption(const QString& caption);

    Repository& m_repository;
    const IniObject& m_settings;
    QString m_folder; // the working folder the index belongs to
    bool m_zipped = false;
    // Every stored picture by file name, and the file names by hash: read once off the GUI thread, then
    // kept (a stored picture is added, a changed one read again, a deleted one goes).
    ImageHashScan m_pictures;
    QMultiHash<QByteArray, QString> m_byHash;
    qint32 m_checkedUpToId = 0;
    bool m_indexReady = false;
    std::future<ImageHashScan> m_scan;
    std::shared_ptr<std::atomic<bool>> m_cancelScan = std::make_shared<std::atomic<bool>>(false);
};

// True when both files can be read and hold the same bytes.
bool SameFileContent(const QString& a, const QString& b);

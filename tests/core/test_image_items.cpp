/*
 * Checks that pictures added through ImageItems land in the working folder as numbered JPEG files,
 * or as archives of them when ZipFolder is on, and that a picture whose JPEG an item already holds
 * makes that item current again. The ImageItems tests work on an ImageFixture, whose repository,
 * settings and images share one temporary data folder; they add pictures, then look at the item
 * table, the current item and the files on disk. The last two tests call the zip helpers and the
 * file comparison directly.
 */
#include "common/AppFolders.h"
#include "common/Clock.h"
#include "repository/ImageItems.h"
#include "repository/ItemSourceInfo.h"
#include "repository/Repository.h"
#include "repository/ZipItemFile.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QImage Picture(QRgb colour, QSize size = QSize(40, 30)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // The complement of the fill keeps the picture from being one flat colour: (10, 120, 200) gets
    // a pixel of (245, 135, 55). The XOR also clears the alpha bits, which Format_RGB32 ignores.
    image.setPixel(1, 1, qRgb(255, 255, 255) ^ colour);
    return image;
}

// Replaces whatever the file held. A failed ASSERT leaves this helper and not the test that called
// it; the file is closed when the helper returns.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A repository on a fresh data folder; ZipFolder as asked.
struct ImageFixture {
    // Members are built in this order and destroyed in reverse: folders needs the path of dir,
    // repository and images take members above them, and dir goes last.
    QTemporaryDir dir;
    Folders folders = Folders::ForAppFolder(dir.path() + QStringLiteral("/"));
    IniObject settings;
    SystemClock clock;
    ItemSourceInfo source;
    Repository repository{folders, settings, clock, source};
    ImageItems images{repository, settings};

    explicit ImageFixture(bool zipped = false) {
        QString error;
        EXPECT_TRUE(CreateDataFolders(folders, &error)) << error.toStdString();
        EXPECT_TRUE(repository.LoadRepository(true, &error)) << error.toStdString();
        // images already exists here, so the zipped tests hold only if ImageItems reads ZipFolder
        // from settings after it was built.
        Write(settings, Keys::ZipFolder, zipped);
    }
    QString working() const { return folders.WorkingFolder; }
    std::optional<ItemRecord> current() const { return repository.table().recordById(repository.currentId()); }
    void add(const QImage& picture) {
        QString error;
        ASSERT_TRUE(images.AddImageItem(picture, &error)) << error.toStdString();
    }
};

TEST(ImageItems, FirstPictureBecomesImage1WithItsThumbnail) {
    for (const bool zipped : {false, true}) {
        ImageFixture f(zipped);
        const int iconsBefore = f.repository.icons().count();
        f.add(Picture(qRgb(10, 120, 200)));

        const auto item = f.current();
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(item->Caption, QStringLiteral("image1.jpg"));
        EXPECT_EQ(item->TheContent, QStringLiteral("image1.jpg"));
        EXPECT_EQ(item->ContentType, iconsBefore); // the new thumbnail's index
        ASSERT_EQ(f.repository.icons().count(), iconsBefore + 1);
        EXPECT_EQ(f.repository.icons().image(iconsBefore).size(), QSize(24, 24));
        // Encoding an equal picture again has to give the same bytes; the size check and the
        // archive comparison below rest on that.
        const QByteArray jpeg = ImageItems::EncodeJpeg(Picture(qRgb(10, 120, 200)));
        // Kilobytes rounded to a whole number: a JPEG of 1,700 bytes is 1.66 and counts as 2.
        EXPECT_EQ(item->ItemSize, double(qRound(jpeg.size() / 1024.0)));

        if (zipped) {
            EXPECT_EQ(FilesIn(f.working()), QStringList{QStringLiteral("image1.jpg-File.zip")});
            QString entry;
            QByteArray bytes;
            ASSERT_TRUE(ReadFirstZipEntry(f.working() + QStringLiteral("image1.jpg-File.zip"), &entry, &bytes));
            EXPECT_EQ(entry, QStringLiteral("image1.jpg"));
            EXPECT_EQ(bytes, jpeg);
        } else {
            EXPECT_EQ(FilesIn(f.working()), QStringList{QStringLiteral("image1.jpg")});
            QImage stored(f.working() + QStringLiteral("image1.jpg"));
            EXPECT_EQ(stored.size(), QSize(40, 30));
        }
    }
}

TEST(ImageItems, SamePictureTwiceIsOneItemAndBecomesCurrent) {
    for (const bool zipped : {false, true}) {
        ImageFixture f(zipped);
        f.add(Picture(qRgb(1, 2, 3)));
        f.add(Picture(qRgb(200, 0, 0)));
        ASSERT_EQ(f.current()->Caption, QStringLiteral("image2.jpg"));
        f.add(Picture(qRgb(1, 2, 3)));
        EXPECT_EQ(f.repository.table().rowCount(), 2) << "zipped " << zipped;
        EXPECT_EQ(f.current()->Caption, QStringLiteral("image1.jpg"));
        EXPECT_EQ(FilesIn(f.working()).size(), 2);
    }
}

TEST(ImageItems, TakesTheSmallestFreeNumberOfEitherForm) {
    ImageFixture f(true);
    WriteFile(f.working() + QStringLiteral("image1.jpg"), "a plain picture from before zipping");
    WriteFile(f.working() + QStringLiteral("image2.jpg-File.zip"), "an archive");
    WriteFile(f.working() + QStringLiteral("image4.jpg"), "another");
    // Plain files take 1 and 4 and an archive takes 2, so 3 is the first free number. With zipping
    // on, the name image1.jpg-File.zip would be unused, yet the plain image1.jpg still blocks it.
    f.add(Picture(qRgb(5, 5, 5)));
    EXPECT_EQ(f.current()->Caption, QStringLiteral("image3.jpg"));
    EXPECT_TRUE(QFile::exists(f.working() + QStringLiteral("image3.jpg-File.zip")));
    EXPECT_EQ(QFile(f.working() + QStringLiteral("image1.jpg")).size(), 35); // left as it was

    ImageFixture plain;
    WriteFile(plain.working() + QStringLiteral("image1.jpg"), "x");
    WriteFile(plain.working() + QStringLiteral("image3.jpg"), "y");
    // A gap is filled before counting on: 2 and not 4.
    plain.add(Picture(qRgb(5, 5, 5)));
    EXPECT_EQ(plain.current()->Caption, QStringLiteral("image2.jpg"));
}

TEST(ImageItems, AFileItemHoldingTheSameJpegIsTheMatch) {
    ImageFixture f;
    const QImage picture = Picture(qRgb(9, 90, 9));
    WriteFile(f.working() + QStringLiteral("photo.JPG"), ImageItems::EncodeJpeg(picture));
    // The file was put into the working folder by hand above; this gives it an item, under a name
    // outside the numbered series.
    const auto added = f.repository.AddItem(QStringLiteral("/home/u/photo.JPG"), 1);
    ASSERT_TRUE(added.error.isEmpty());
    f.add(Picture(qRgb(0, 0, 0))); // another item becomes current
    f.add(picture);
    EXPECT_EQ(f.current()->ID, added.id);
    EXPECT_EQ(f.repository.table().rowCount(), 2);
}

TEST(ImageItems, AnOrphanedPictureBlocksItsNumberButIsNotAMatch) {
    ImageFixture f;
    const QImage picture = Picture(qRgb(77, 7, 7));
    WriteFile(f.working() + QStringLiteral("image1.jpg"), ImageItems::EncodeJpeg(picture));
    // image1.jpg has the same bytes but no row in the table, so there is no item to make current;
    // a new one is stored under the next free number.
    f.add(picture);
    EXPECT_EQ(f.current()->Caption, QStringLiteral("image2.jpg"));
    // Whatever order the folder lists them in, the copy after finds the item it was stored under.
    f.add(picture);
    EXPECT_EQ(f.repository.table().rowCount(), 1);
    EXPECT_EQ(f.current()->Caption, QStringLiteral("image2.jpg"));
}

TEST(ImageItems, AStoredPictureReplacedOnDiskIsComparedByItsNewContent) {
    ImageFixture f;
    const QImage first = Picture(qRgb(1, 1, 1));
    const QImage second = Picture(qRgb(250, 250, 1), QSize(64, 64));
    f.add(first);
    f.add(Picture(qRgb(3, 3, 3)));
    // Goes past images: anything remembered of image1.jpg from when first was stored no longer
    // describes the file.
    WriteFile(f.working() + QStringLiteral("image1.jpg"), ImageItems::EncodeJpeg(second));
    f.add(second);
    EXPECT_EQ(f.current()->Caption, QStringLiteral("image1.jpg"));
    f.add(first); // no longer stored anywhere
    // image1.jpg and image2.jpg both still exist, so the new item gets 3.
    EXPECT_EQ(f.current()->Caption, QStringLiteral("image3.jpg"));
}

TEST(ImageItems, TheIndexMadeOnceFollowsStoredAndDeletedPictures) {
    for (const bool zipped : {false, true}) {
        SCOPED_TRACE(zipped ? "zipped" : "plain");
        ImageFixture f(zipped);
        const QImage a = Picture(qRgb(200, 10, 10));
        const QImage b = Picture(qRgb(10, 200, 10));
        // The folder is still empty here, so the pictures below have to become known to the index
        // as they are stored.
        f.images.startIndexing(); // as the window does once it is up
        f.add(a);
        f.add(b);
        f.add(a);
        EXPECT_EQ(f.repository.table().rowCount(), 2);
        EXPECT_EQ(f.current()->Caption, QStringLiteral("image1.jpg"));
        // The item of a is deleted with its file: a copied again is a new item, and takes the free number.
        const qint32 first = f.current()->ID;
        QString error;
        // The file goes first because its type and caption are read from the row. Removing the row
        // alone would leave image1.jpg as an orphan that keeps its number, and a would come back
        // as image3.jpg.
        ASSERT_TRUE(f.repository.DeleteItemFiles(f.current()->ContentType, f.current()->Caption, &error))
            << error.toStdString();
        ASSERT_TRUE(f.repository.table().remove(first));
        f.add(a);
        EXPECT_EQ(f.repository.table().rowCount(), 2);
        EXPECT_NE(f.current()->ID, first);
        EXPECT_EQ(f.current()->Caption, QStringLiteral("image1.jpg"));
        f.add(b);
        EXPECT_EQ(f.current()->Caption, QStringLiteral("image2.jpg"));
        EXPECT_EQ(f.repository.table().rowCount(), 2);
    }
}

TEST(ZipItemFile, ReplacesTheFileByItsArchive) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/");
    const QByteArray content = QByteArray(5000, 'z') + "end";
    WriteFile(folder + QStringLiteral("notes.txt-File.zip"), "an older archive");
    WriteFile(folder + QStringLiteral("notes.txt"), content);
    QString error;
    ASSERT_TRUE(ZipItemFile(folder, folder + QStringLiteral("notes.txt"), &error)) << error.toStdString();
    EXPECT_EQ(FilesIn(folder), QStringList{QStringLiteral("notes.txt-File.zip")});
    EXPECT_LT(QFile(folder + QStringLiteral("notes.txt-File.zip")).size(), 1000); // deflated
    QString entry;
    QByteArray bytes;
    ASSERT_TRUE(ReadFirstZipEntry(folder + QStringLiteral("notes.txt-File.zip"), &entry, &bytes));
    EXPECT_EQ(entry, QStringLiteral("notes.txt"));
    EXPECT_EQ(bytes, content);

    // The failures: no file to pack, no archive to read, and a file that is not an archive. Each
    // has to come back as false.
    EXPECT_FALSE(ZipItemFile(folder, folder + QStringLiteral("missing.txt"), &error));
    EXPECT_FALSE(ReadFirstZipEntry(folder + QStringLiteral("notes.txt-File.zip.nope"), &entry, &bytes));
    WriteFile(folder + QStringLiteral("bad.zip"), "not an archive");
    EXPECT_FALSE(ReadFirstZipEntry(folder + QStringLiteral("bad.zip"), &entry, &bytes));
}

TEST(SameFileContent, ComparesEveryByte) {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    const QByteArray big = QByteArray(200000, 'q');
    WriteFile(a, big);
    WriteFile(b, big);
    EXPECT_TRUE(SameFileContent(a, b));
    QByteArray changed = big;
    // Same length, with one byte different far from the start, so neither the size nor the first
    // bytes give it away.
    changed[150000] = 'r';
    WriteFile(b, changed);
    EXPECT_FALSE(SameFileContent(a, b));
    WriteFile(b, big + "x");
    EXPECT_FALSE(SameFileContent(a, b));
    EXPECT_FALSE(SameFileContent(a, dir.filePath(QStringLiteral("missing"))));
}

} // namespace

// Sizes and indexes read from stored files are only claims: none of them may make the program allocate
// or decode without bound.
#include "TempWorkingFolder.h"
#include "repository/BuiltInIcons.h"
#include "repository/IconList.h"
#include "repository/ItemRecord.h"
#include "repository/ZipArchive.h"
#include "repository/ZipItemFile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Caps the address space at what the process holds now plus some room, until destroyed.
class AddressSpaceCap {
public:
    // Makes an oversized allocation fail at once instead of slowing down the machine. The room is
    // counted from what the process has mapped already, so the cap doesn't depend on how much
    // earlier tests took.
    explicit AddressSpaceCap(qint64 roomBytes) {
        ::getrlimit(RLIMIT_AS, &m_old);
        QFile statm("/proc/self/statm");
        statm.open(QIODevice::ReadOnly);
        // The first number in statm is the total mapped size in pages. With 100000 pages of 4096
        // bytes and 512 MiB of room, the cap lies at about 946 million bytes.
        const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
        rlimit capped = m_old;
        // Lowers the soft limit and leaves the hard one alone, as an unprivileged process could
        // not raise that again in the destructor.
        capped.rlim_cur = static_cast<rlim_t>(pages * 4096 + roomBytes);
        ::setrlimit(RLIMIT_AS, &capped);
    }
    ~AddressSpaceCap() { ::setrlimit(RLIMIT_AS, &m_old); }

private:
    rlimit m_old{};
};

// Overwrites four bytes in place, low byte first as ZIP stores its numbers. The array must reach
// at least four bytes past the offset.
void PutSize(QByteArray& zip, qsizetype at, quint32 size) {
    qToLittleEndian<quint32>(size, zip.data() + at);
}

} // namespace

TEST(StoredDataBounds, AZipEntryThatClaimsGigabytesIsReadInBoundedChunksAndRefused) {
    TempWorkingFolder t;
    const QString source = t.folders.TempFolder + "small.txt", archive = t.folders.TempFolder + "small.txt-File.zip";
    TempWorkingFolder::WriteBytes(source, QByteArray(1000, 'a'));
    QString error;
    ASSERT_TRUE(ZipArchive::ZipFile(source, archive, "small.txt", &error)) << error.toStdString();
    QByteArray zip = TempWorkingFolder::ReadBytes(archive);
    // The signature that opens a central directory header. The archive holds one small entry of
    // repeated "a", so the first match is the right one.
    const qsizetype central = zip.indexOf(QByteArray("PK\x01\x02", 4));
    // The local header and the data come first, so the directory can't start at 0, and -1 would
    // mean it was not found.
    ASSERT_GT(central, 0);
    PutSize(zip, 22, 0xC0000000u);           // local header: uncompressed size 3 GiB
    // Both headers make the same claim, so the entry can't be refused merely because they
    // disagree.
    PutSize(zip, central + 24, 0xC0000000u); // central directory: the same
    TempWorkingFolder::WriteBytes(archive, zip);

    QString name;
    QByteArray bytes;
    {
        // 512 MiB is far less than the claimed 3 GiB, so reserving the claimed size up front would
        // fail here. The block ends the cap before the checks below run.
        AddressSpaceCap cap(qint64(512) << 20);
        EXPECT_FALSE(ReadFirstZipEntry(archive, &name, &bytes, &error));
    }
    // Looks at the capacity, not the size: a large reservation would show even if few bytes were
    // put into it.
    EXPECT_LT(bytes.capacity(), qsizetype(16) << 20);
    EXPECT_FALSE(error.isEmpty());
}

TEST(StoredDataBounds, AHugePictureInTheIconListTakesNoTimeAndKeepsTheOtherIndexes) {
    TempWorkingFolder t;
    const QString path = t.folders.SettingsFolder + "Icons.stm";
    IconList icons;
    icons.setFilePath(path);
    QImage red(24, 24, QImage::Format_ARGB32), green(24, 24, QImage::Format_ARGB32);
    red.fill(Qt::red);
    green.fill(Qt::green);
    icons.append(red);
    icons.append(red);
    icons.append(green);
    ASSERT_TRUE(icons.save());

    // The middle entry becomes a 6000 x 6000 picture (small as PNG, 144 MB once decoded).
    QImage huge(6000, 6000, QImage::Format_Mono);
    huge.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(huge.save(&buffer, "PNG"));
    QByteArray file = TempWorkingFolder::ReadBytes(path);
    // The entries start after 14 bytes, each a four-byte length, low byte first, followed by that
    // many bytes of picture.
    qsizetype pos = 14;
    const quint32 first = qFromLittleEndian<quint32>(file.constData() + pos);
    // Steps over the first entry, its length field included, to the length field of the second.
    pos += 4 + first;
    const quint32 second = qFromLittleEndian<quint32>(file.constData() + pos);
    QByteArray length(4, 0);
    qToLittleEndian<quint32>(quint32(png.size()), length.data());
    // The length is replaced along with the picture, so the file stays well formed and the third
    // entry is still found behind it.
    file.replace(pos, 4 + second, length + png);
    TempWorkingFolder::WriteBytes(path, file);

    IconList loaded;
    loaded.setFilePath(path);
    QString error;
    ASSERT_TRUE(loaded.load(&error)) << error.toStdString();
    // The refused picture still takes up its place. If it were dropped, green would move to index
    // 1 and items that refer to icons by number would show the wrong one.
    ASSERT_EQ(loaded.count(), 3);
    EXPECT_EQ(loaded.image(1).size(), QSize(24, 24));
    // Its place is filled with the built-in file icon, converted to the pixel format of the loaded
    // list so that the images can be compared.
    EXPECT_EQ(loaded.image(1), DrawBuiltInIcon(ContentKind::File).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_EQ(loaded.image(2).pixelColor(12, 12), QColor(Qt::green));
}

// Values read from stored files that the window uses as indexes or that decide how it starts.
#include "SmallDisk.h"
#include "browse/GridColumns.h"
#include "grid/ItemTableModel.h"
#include "main/SingleInstance.h"
#include "repository/IconList.h"
#include "repository/ItemTable.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Caps the address space at what the process holds now plus some room, until destroyed: a fault that
// allocates gigabytes fails at once instead of taking the machine's memory.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(qint64 roomBytes) {
        ::getrlimit(RLIMIT_AS, &m_old);
        QFile statm("/proc/self/statm");
        statm.open(QIODevice::ReadOnly);
        // The first field of statm is the total size of the process in pages, counted here as 4096
        // bytes each. With 50,000 pages and 268,435,456 bytes of room the cap is 204,800,000 +
        // 268,435,456 = 473,235,456 bytes.
        const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
        rlimit capped = m_old;
        // Only the soft limit is lowered. The hard limit keeps its old value, so the destructor
        // can raise the soft limit again without special rights.
        capped.rlim_cur = static_cast<rlim_t>(pages * 4096 + roomBytes);
        ::setrlimit(RLIMIT_AS, &capped);
    }
    ~AddressSpaceCap() { ::setrlimit(RLIMIT_AS, &m_old); }

private:
    rlimit m_old{};
};

} // namespace

TEST(StoredValues, AContentTypeFarPastTheIconsShowsTheFileIconWithoutSizingTheCache) {
    QTemporaryDir dir;
    ItemTable table;
    IconList icons;
    icons.setFilePath(dir.filePath("Icons.stm"));
    icons.IconIndexForFile(); // the built-in pictures
    ItemTableModel model(table);
    model.setIconList(&icons);
    // icons.count() is the first index past the last icon, and 2'147'483'647 is the largest
    // qint32, where adding one to get a size would overflow. A cache of 8-byte entries sized for
    // 1'500'000'000 would need 12 GB.
    for (const qint32 code : {1'500'000'000, 9'999'999, icons.count(), 2'147'483'647}) {
        ItemRecord r;
        r.Caption = QStringLiteral("restored");
        r.TheContent = QString::number(code);
        r.ContentType = code;
        table.append(r);
    }
    // Fetched before the cap, so that making the icon to compare with does not use up its room.
    const QIcon file = model.contentTypeIcon(ContentKind::File);
    AddressSpaceCap cap(qint64(256) << 20);
    for (int row = 0; row < table.rowCount(); ++row) {
        const QVariant icon = model.data(model.index(row, GridCol::ContentType), Qt::DecorationRole);
        EXPECT_EQ(icon.value<QIcon>().cacheKey(), file.cacheKey()) << table.row(row).ContentType;
    }
}

TEST(StoredValues, AReadOnlyDataFolderIsReportedAsSuchNotAsAnotherInstance) {
    SmallDisk disk(64);
    if (!disk.isMounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
    const QString settingsFolder = disk.path() + "BrimoraSettings/";
    ASSERT_TRUE(QDir().mkpath(settingsFolder));
    // The folder has to exist before the disk turns read-only, so that what fails is the locking
    // and not the making of the folder.
    ASSERT_TRUE(disk.makeReadOnly());
    SingleInstance instance;
    EXPECT_EQ(instance.acquire(settingsFolder), SingleInstance::Result::CannotLock);
    EXPECT_TRUE(instance.errorText().contains(QDir::toNativeSeparators(settingsFolder)))
        << instance.errorText().toStdString();
    EXPECT_TRUE(instance.errorText().contains("read-only")) << instance.errorText().toStdString();
    EXPECT_FALSE(instance.errorText().contains("already running"));
}

#include "TempWorkingFolder.h"
#include "repository/IconList.h"
#include "repository/ItemRecord.h"

#include <QImage>
#include <gtest/gtest.h>

// Each icon is encoded once: a list read from its file and grown by one picture writes the earlier entries
// back byte for byte, and a picture in memory gets its thumbnail without a file being read.
TEST(IconList, GrowsByAPictureInMemoryAndWritesEarlierEntriesBackAsRead) {
    TempWorkingFolder t;
    const QString path = t.folders.SettingsFolder + "Icons.stm";
    {
        IconList icons;
        icons.setFilePath(path);
        EXPECT_EQ(icons.IconIndexForFile(), 0); // the built-in icons
        ASSERT_TRUE(icons.save());
    }
    const QByteArray before = TempWorkingFolder::ReadBytes(path);

    IconList icons;
    icons.setFilePath(path);
    ASSERT_TRUE(icons.load());
    const int builtIn = icons.count();
    QImage picture(3000, 2000, QImage::Format_RGB32); // larger than a thumbnail is made from
    picture.fill(Qt::red);
    EXPECT_EQ(icons.IconIndexForImage(picture), builtIn);
    EXPECT_EQ(icons.IconIndexForImage(QImage()), ContentKind::Image) << "a null picture: the picture icon";

    const QByteArray after = TempWorkingFolder::ReadBytes(path);
    EXPECT_EQ(after.mid(14, before.size() - 14), before.mid(14)) << "the earlier entries as they were";
    IconList reloaded;
    reloaded.setFilePath(path);
    ASSERT_TRUE(reloaded.load());
    ASSERT_EQ(reloaded.count(), builtIn + 1);
    EXPECT_EQ(reloaded.image(builtIn).size(), QSize(IconList::IconSize, IconList::IconSize));
    EXPECT_EQ(QColor(reloaded.image(builtIn).pixel(12, 12)), QColor(Qt::red));
}

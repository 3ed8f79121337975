/*
 * Checks how bytes become KB for single files and for folder trees. A file is rounded on its own,
 * and a folder adds up the rounded sizes of the files below it until an optional limit is passed.
 */
#include "TempWorkingFolder.h"
#include "common/FileSizes.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(FileSizes, RoundsToNearestKBWithHalvesToEven) {
    struct Case {
        qint64 bytes;
        // Exact halves go to the even neighbour: 512 is 0.5 and gives 0, 1536 is 1.5 and gives 2,
        // 2560 is 2.5 and gives 2 again.
        qint64 kb;
    } cases[] = {{0, 0},
                 {511, 0},
                 {512, 0},
                 {513, 1},
                 {1024, 1},
                 {1535, 1},
                 {1536, 2},
                 {2560, 2},
                 {2561, 3},
                 {3584, 4},
                 {qint64(5) << 30, qint64(5) << 20}};
    for (const Case& c : cases)
        EXPECT_EQ(BytesToKB(c.bytes), c.kb) << c.bytes;

    TempWorkingFolder t;
    const QString dir = t.folders.WorkingFolder;
    TempWorkingFolder::WriteFile(dir + "a", 1536);
    TempWorkingFolder::WriteFile(dir + "b", 2560);
    EXPECT_EQ(FileSizeKB(dir + "a"), 2);
    EXPECT_EQ(FileSizeKB(dir + "b"), 2);
    // A missing file gives -1, which keeps it apart from an empty one or a folder, both 0.
    EXPECT_EQ(FileSizeKB(dir + "missing"), -1);
    EXPECT_EQ(FileSizeKB(t.folders.SettingsFolder), 0);
}

TEST(FileSizes, FolderSumsRoundedFilesBelowAndStopsPastTheLimit) {
    TempWorkingFolder t;
    const QString dir = t.folders.WorkingFolder + "tree/";
    TempWorkingFolder::WriteFile(dir + "one", 1536);        // 2
    TempWorkingFolder::WriteFile(dir + "sub/two", 2560);    // 2
    TempWorkingFolder::WriteFile(dir + "sub/deep/.h", 700); // 1
    EXPECT_EQ(FolderSizeKB(dir), 5);
    EXPECT_EQ(FolderSizeKB(dir, 100), 5);
    // Past a limit of 2 the walk stops at once: the sum so far, more than 2 but short of the whole.
    const qint64 stopped = FolderSizeKB(dir, 2);
    // With sizes 2, 2 and 1, the walk passes 2 at the second file in any order, with a sum of 3 or
    // 4.
    EXPECT_GT(stopped, 2);
    EXPECT_LT(stopped, 5);
    EXPECT_EQ(FolderSizeKB(dir + "nothing-here"), 0);
}

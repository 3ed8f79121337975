// The clipboard dispatcher storing into the real repository on a temporary data folder.
#include "FakeCapture.h"
#include "ItemFixtures.h"
#include "TempWorkingFolder.h"
#include "capture/CaptureDispatcher.h"
#include "capture/RepositoryCaptureStore.h"
#include "common/Clock.h"
#include "repository/ItemSourceInfo.h"
#include "repository/Repository.h"
#include "settings/SettingsKeys.h"

#include <QMimeData>
#include <gtest/gtest.h>

namespace {

struct RealRepository {
    TempWorkingFolder temp;
    Folders& folders = temp.folders;
    IniObject settings;
    SystemClock clock;
    ItemSourceInfo source;
    Repository repository{folders, settings, clock, source};
    RepositoryCaptureStore store{repository, settings};
    FakeCaptureHost host;
    CaptureDispatcher dispatcher{settings, folders.SettingsFolder, store, host};

    RealRepository() {
        QString error;
        EXPECT_TRUE(repository.LoadRepository(true, &error)) << error.toStdString();
        dispatcher.setWait([](int, std::function<void()> then) { then(); });
    }
    std::vector<std::pair<qint32, qint64>> kindsAndUses() const {
        std::vector<std::pair<qint32, qint64>> result;
        for (int row = 0; row < repository.table().rowCount(); ++row)
            result.emplace_back(repository.table().row(row).ContentType, repository.table().row(row).TimesUsed);
        return result;
    }
};

ClipboardSnapshot Text(const QString& text) {
    ClipboardSnapshot s;
    s.hasText = true;
    s.text = text;
    return s;
}

TEST(CaptureIntoRepository, TextTwiceHtmlWithItsTextAndAPictureTwice) {
    RealRepository r;
    Write(r.settings, Keys::HTMLStore, 2);
    r.dispatcher.enqueue(Text(QStringLiteral("  hello\n")));
    r.dispatcher.enqueue(Text(QStringLiteral("  hello\n")));

    QMimeData browser;
    browser.setText(QStringLiteral("Bold words"));
    browser.setData(QStringLiteral("text/html"), "<b>Bold</b> words");
    r.dispatcher.enqueue(ReadClipboardSnapshot(browser));

    ClipboardSnapshot picture;
    picture.hasImage = true;
    picture.image = QImage(16, 16, QImage::Format_RGB32);
    picture.image.fill(qRgb(30, 60, 90));
    r.dispatcher.enqueue(picture);
    r.dispatcher.enqueue(picture);

    const auto rows = r.kindsAndUses();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], std::make_pair(0, qint64(2))); // the same text twice: one item used twice
    EXPECT_EQ(rows[1], std::make_pair(5, qint64(0))); // the HTML, then its text, which is marked used
    EXPECT_EQ(rows[2], std::make_pair(0, qint64(1)));
    EXPECT_GE(rows[3].first, 7); // the picture with its thumbnail, used twice
    EXPECT_EQ(rows[3].second, 2);
    EXPECT_EQ(r.repository.table().record(0)->TheContent, QStringLiteral("  hello\n")); // as copied
    EXPECT_EQ(r.repository.table().row(0).Caption, QStringLiteral("hello"));
    EXPECT_EQ(r.repository.table().row(1).Caption, QStringLiteral("Bold words"));
    EXPECT_EQ(r.repository.table().row(3).Caption, QStringLiteral("image1.jpg"));
    EXPECT_EQ(r.host.lastCopied, QStringLiteral("image1.jpg"));
    EXPECT_TRUE(r.host.failures.isEmpty());
}

// A text or picture change writes its new item and the item's use mark in one append. When the disk refuses that write,
// the change is tried again, and the item reaches the disk marked used once.
TEST(CaptureIntoRepository, ATextChangeIsOneWriteAndARefusedOneIsTriedAgain) {
    RealRepository r;
    auto writer = std::make_shared<FailingWriter>();
    r.repository.setContainerWriter(writer);
    ASSERT_TRUE(r.repository.LoadItemTable());
    r.dispatcher.enqueue(Text(QStringLiteral("zero"))); // the first save writes the whole file
    writer->appends = 0;
    r.dispatcher.enqueue(Text(QStringLiteral("first")));
    EXPECT_EQ(writer->appends, 1);
    ClipboardSnapshot picture;
    picture.hasImage = true;
    picture.image = QImage(16, 16, QImage::Format_RGB32);
    picture.image.fill(qRgb(30, 60, 90));
    r.dispatcher.enqueue(picture);
    EXPECT_EQ(writer->appends, 2) << "a picture's item and use mark take one write too";

    writer->allowedBytes = 0;
    int waits = 0;
    r.dispatcher.setWait([&](int, std::function<void()> then) {
        if (++waits == 2) writer->allowedBytes = -1; // the disk has room again before the third try
        then();
    });
    r.dispatcher.enqueue(Text(QStringLiteral("second")));
    EXPECT_EQ(waits, 2);
    EXPECT_TRUE(r.host.failures.isEmpty());
    EXPECT_EQ(r.host.lastCopied, QStringLiteral("second"));
    const auto saved = Repository::ReadItemTable(r.folders.SettingsFolder).rows;
    ASSERT_EQ(saved.size(), 4u);
    for (const auto& row : saved)
        EXPECT_EQ(row->TimesUsed, 1) << row->Caption.toStdString();
}

TEST(CaptureIntoRepository, FileListsAreRefusedUntilFileItemsAreStored) {
    RealRepository r;
    r.dispatcher.enqueue(Text(QStringLiteral("before")));
    ClipboardSnapshot files;
    files.hasFiles = true;
    files.files = {r.folders.AppFolder + QStringLiteral("missing.txt")};
    r.dispatcher.enqueue(files);
    EXPECT_EQ(r.repository.table().rowCount(), 1);
    EXPECT_EQ(r.host.lastCopiedCleared, 1);
}

} // namespace

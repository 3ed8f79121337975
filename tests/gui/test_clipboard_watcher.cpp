#include "FakeCapture.h"
#include "capture/CaptureDispatcher.h"
#include "capture/ClipboardWatcher.h"
#include "settings/IniObject.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <gtest/gtest.h>

// A read of one change asks the owner for every format in turn. When another program takes the clipboard
// in between, the read would mix the two contents (an "HTML item" holding the next program's text): such a
// read is dropped, and the newer owner's own notification is read whole.
TEST(ClipboardWatcher, AReadDuringAnOwnerChangeIsDroppedAndAStableOneIsHandled) {
    IniObject settings;
    FakeCaptureStore store;
    FakeCaptureHost host;
    CaptureDispatcher dispatcher(settings, QStringLiteral("/nonexistent/"), store, host);
    auto* mime = new QMimeData;
    mime->setText(QStringLiteral("copied while another copy followed"));
    QApplication::clipboard()->setMimeData(mime);
    ClipboardWatcher watcher(QApplication::clipboard(), dispatcher);

    quint64 owner = 10;
    watcher.setOwnerProbe([&owner] { return owner++; }); // a new owner at every look
    watcher.readNow();
    EXPECT_EQ(watcher.droppedReads(), 1);
    EXPECT_TRUE(store.items.empty());

    watcher.setOwnerProbe([] { return quint64(42); }); // the same owner before and after
    watcher.readNow();
    EXPECT_EQ(watcher.droppedReads(), 1);
    ASSERT_EQ(store.items.size(), 1u);
    EXPECT_EQ(store.items[0].content, QStringLiteral("copied while another copy followed\r\n"));
}

// Putting the content back after its owner left can lose to another program taking the clipboard at the
// same moment (its notification then comes while the put-back is handled). The watcher reads what that
// program offers, and still puts the content back the next time the clipboard empties.
TEST(ClipboardWatcher, APutBackLostToAnotherProgramIsRecoveredFrom) {
    IniObject settings;
    FakeCaptureStore store;
    FakeCaptureHost host;
    CaptureDispatcher dispatcher(settings, QStringLiteral("/nonexistent/"), store, host);
    QClipboard* clipboard = QApplication::clipboard();
    auto* first = new QMimeData;
    first->setText(QStringLiteral("first"));
    clipboard->setMimeData(first);
    ClipboardWatcher watcher(clipboard, dispatcher);
    watcher.readNow();
    ASSERT_EQ(store.items.size(), 1u);

    bool raced = false;
    const auto race = QObject::connect(clipboard, &QClipboard::dataChanged, [&] {
        if (raced || clipboard->text() != QStringLiteral("first")) return;
        raced = true;
        auto* other = new QMimeData;
        other->setText(QStringLiteral("taken at the same moment"));
        clipboard->setMimeData(other);
    });
    clipboard->setMimeData(new QMimeData); // the owner left
    QObject::disconnect(race);
    ASSERT_TRUE(raced);
    EXPECT_EQ(watcher.lostRestores(), 1);
    EXPECT_EQ(watcher.restoredCount(), 0);
    ASSERT_EQ(store.items.size(), 2u);
    EXPECT_EQ(store.items[1].content, QStringLiteral("taken at the same moment\r\n"));

    clipboard->setMimeData(new QMimeData); // the other program left too
    EXPECT_EQ(watcher.restoredCount(), 1);
    EXPECT_EQ(clipboard->text(), QStringLiteral("taken at the same moment"));
    EXPECT_EQ(store.items.size(), 2u) << "our own put-back is not a new item";
}

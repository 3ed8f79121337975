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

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
    EXPECT_EQ(store.items[0].content, QStringLiteral("copied while another copy followed"));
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
    EXPECT_EQ(store.items[1].content, QStringLiteral("taken at the same moment"));

    clipboard->setMimeData(new QMimeData); // the other program left too
    EXPECT_EQ(watcher.restoredCount(), 1);
    EXPECT_EQ(clipboard->text(), QStringLiteral("taken at the same moment"));
    EXPECT_EQ(store.items.size(), 2u) << "our own put-back is not a new item";
}

// A program that clears the clipboard on purpose (a password manager after its timeout, by setting no owner or
// an empty text) finds it empty afterwards, and no item counts as used; only an owner that went away has its
// content put back.
TEST(ClipboardWatcher, AClearOnPurposeStaysEmptyAndAnOwnerLeavingIsMadeGood) {
    const struct {
        const char* name;
        bool ownerLeft;
        bool emptyText; // the clear is an empty text rather than no owner
        bool putBack;
    } cases[] = {
        {"owner went away", true, false, true},
        {"no owner set on purpose", false, false, false},
        {"an empty text set", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IniObject settings;
        FakeCaptureStore store;
        FakeCaptureHost host;
        CaptureDispatcher dispatcher(settings, QStringLiteral("/nonexistent/"), store, host);
        QClipboard* clipboard = QApplication::clipboard();
        auto* secret = new QMimeData;
        secret->setText(QStringLiteral("correct horse"));
        clipboard->setMimeData(secret);
        ClipboardWatcher watcher(clipboard, dispatcher);
        watcher.setOwnerLeftProbe([&c] { return c.ownerLeft; });
        watcher.readNow();
        ASSERT_EQ(store.items.size(), 1u);

        auto* cleared = new QMimeData;
        if (c.emptyText) cleared->setText(QString());
        clipboard->setMimeData(cleared);
        EXPECT_EQ(watcher.restoredCount(), c.putBack ? 1 : 0);
        EXPECT_EQ(clipboard->text(), c.putBack ? QStringLiteral("correct horse") : QString());
        EXPECT_EQ(store.items[0].timesUsed, 1) << "the clear used no item";
        EXPECT_EQ(store.items.size(), 1u);

        clipboard->setMimeData(new QMimeData); // the one that cleared it leaves as well
        EXPECT_EQ(clipboard->text(), c.putBack ? QStringLiteral("correct horse") : QString());
        clipboard->clear();
    }
}

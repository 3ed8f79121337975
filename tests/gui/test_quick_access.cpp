#include "ItemFixtures.h"
#include "quickaccess/HotKeyMenu.h"
#include "quickaccess/QuickAccess.h"
#include "browse/QuickLists.h"
#include "quickaccess/fSideBar.h"
#include "platform/fake/FakeGlobalHotKey.h"
#include "platform/fake/FakeKeySender.h"
#include "repository/ItemTable.h"
#include "settings/IniObject.h"
#include "settings/SettingsKeys.h"

#include <QAction>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
QDateTime At(int minute) {
    return QDateTime(QDate(2026, 4, 1), QTime(10, 0)).addSecs(minute * 60);
}

struct QuickAccessTest : ::testing::Test {
    ItemTable table;
    IniObject settings;
    // Both fakes belong to quick after SetUp; these are plain views of them and dangle once quick
    // is destroyed.
    FakeGlobalHotKey* hotKey = nullptr;
    FakeKeySender* keys = nullptr;
    QList<qint32> copied; // the copy command's calls
    std::unique_ptr<QuickAccess> quick;

    void SetUp() override {
        auto ownedHotKey = std::make_unique<FakeGlobalHotKey>();
        auto ownedKeys = std::make_unique<FakeKeySender>();
        hotKey = ownedHotKey.get();
        keys = ownedKeys.get();
        quick = std::make_unique<QuickAccess>(settings, table, std::move(ownedHotKey), std::move(ownedKeys),
                                              [this](qint32 id) {
                                                  copied << id;
                                                  return table.findById(id).has_value();
                                              });
    }
    void TearDown() override {
        if (QMenu* menu = quick->menu().menu()) menu->hide();
    }

    // Items "item 1".."item n": item k used at minute k (the last newest) and k times.
    void addItems(int count) {
        // The table starts empty and hands out ids from 1, so item k also has id k. Tests rely on
        // this when they write an id as a plain number.
        for (int k = 1; k <= count; ++k) {
            ItemRecord r = TextItem(QStringLiteral("item %1").arg(k), 0, At(k));
            r.TimesUsed = k;
            table.append(r);
        }
    }
    void setFavorite(qint32 id, bool on) {
        // Edits a copy and posts it back, so the table learns of the change. The id must exist, as
        // the lookup is dereferenced unchecked.
        ItemRecord r = *table.findById(id);
        r.Favorite = on;
        table.post(r);
    }
    QMenu* submenu(const char* name) {
        // The submenu is named after its entry plus "Menu": "LastUsed1" is the QAction in the main
        // menu, "LastUsed1Menu" the QMenu behind it. The main menu must already be built.
        return quick->menu().menu()->findChild<QMenu*>(QString::fromLatin1(name) + "Menu");
    }
    QStringList texts(QMenu* menu) {
        QStringList list;
        for (QAction* a : menu->actions())
            list << a->text();
        return list;
    }
    QStringList texts(QListWidget* list) {
        QStringList result;
        for (int i = 0; i < list->count(); ++i)
            result << list->item(i)->text();
        return result;
    }
    // Shows the menu and chooses the entry, as a click or Enter does.
    void choose(const char* submenuName, int index) {
        quick->showMenu();
        submenu(submenuName)->actions().at(index)->trigger();
        quick->menu().menu()->hide();
    }
};
} // namespace

TEST_F(QuickAccessTest, ApplyHotKeyGrabsTheSettingAndReportsAHeldCombinationOnce) {
    QSignalSpy status(quick.get(), &QuickAccess::statusMessage);
    // The repeated modifier counts once: this grabs the same combination as CTRL+V.
    Write(settings, Keys::HotKey, QStringLiteral("CTRL+CTRL+V"));
    quick->ApplyHotKey();
    EXPECT_EQ(hotKey->grabbed, HotKeyCombination::Parse("CTRL+V"));

    // "++" grabs nothing, and the earlier key is given up all the same.
    Write(settings, Keys::HotKey, QStringLiteral("++"));
    quick->ApplyHotKey();
    EXPECT_TRUE(hotKey->grabbed.none);
    // An empty combination must really have been requested; that request is what releases CTRL+V.
    EXPECT_TRUE(hotKey->requests.contains(HotKeyCombination{}));

    hotKey->heldByOthers << HotKeyCombination::Parse("CTRL+ALT+V");
    Write(settings, Keys::HotKey, QStringLiteral("CTRL+ALT+V"));
    quick->ApplyHotKey();
    quick->ApplyHotKey(); // the settings dialog confirmed again: not told twice
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0).at(0).toString(), QStringLiteral("The hot key CTRL+ALT+V is used by another program"));
    EXPECT_TRUE(hotKey->grabbed.none);

    // Another held combination is told too.
    hotKey->heldByOthers << HotKeyCombination::Parse("CTRL++F9");
    // The empty part between the two plus signs is dropped, so the message names CTRL+F9 and not
    // the text of the setting.
    Write(settings, Keys::HotKey, QStringLiteral("CTRL++F9"));
    quick->ApplyHotKey();
    ASSERT_EQ(status.count(), 2);
    EXPECT_EQ(status.at(1).at(0).toString(), QStringLiteral("The hot key CTRL+F9 is used by another program"));
}

TEST_F(QuickAccessTest, HotKeyPressShowsTheMenuWithItsListsAndCancel) {
    addItems(12);
    setFavorite(3, true);
    setFavorite(12, true); // a favourite that is also the most used is in both lists
    Write(settings, Keys::HotKey, QStringLiteral("CTRL+ALT+V"));
    quick->ApplyHotKey();
    ASSERT_TRUE(hotKey->press());
    QMenu* menu = quick->menu().menu();
    // The wait runs the event loop, so the check holds whether the menu opens at once or a moment
    // later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    // The empty text is the separator above Cancel.
    EXPECT_EQ(texts(menu), (QStringList{"Last Used", "Most Used", "Favorites", "", "Cancel"}));
    // With the default limit, 12 items give 10 entries, and items 1 and 2 fall off the end.
    EXPECT_EQ(texts(submenu("LastUsed1")).size(), 10);
    EXPECT_EQ(texts(submenu("LastUsed1")).first(), "item 12");
    EXPECT_EQ(texts(submenu("MostUsed1")).mid(0, 2), (QStringList{"item 12", "item 11"}));
    EXPECT_EQ(texts(submenu("Favorites1")), (QStringList{"item 3", "item 12"}));
}

TEST_F(QuickAccessTest, MenuIsRebuiltOnlyAfterAChange) {
    addItems(3);
    quick->showMenu();
    // The pointer serves as the mark of a rebuild: new actions would have another address, even
    // with equal texts.
    QAction* first = submenu("LastUsed1")->actions().first();
    quick->menu().menu()->hide();
    quick->showMenu();
    EXPECT_EQ(submenu("LastUsed1")->actions().first(), first); // nothing changed: kept as built
    quick->menu().menu()->hide();

    Write(settings, Keys::LastUsedCount, 1);
    // The append is the change that makes the menu stale; the limit of 1 then leaves just the item
    // of minute 100, ahead of minutes 1 to 3.
    table.append(TextItem(QStringLiteral("newest"), 0, At(100))); // a capture
    quick->showMenu();
    EXPECT_EQ(texts(submenu("LastUsed1")), (QStringList{"newest"}));
}

TEST_F(QuickAccessTest, EmptyTableShowsEmptySubmenusAndCancel) {
    quick->showMenu();
    EXPECT_TRUE(submenu("LastUsed1")->actions().isEmpty());
    EXPECT_TRUE(submenu("MostUsed1")->actions().isEmpty());
    EXPECT_TRUE(submenu("Favorites1")->actions().isEmpty());
    EXPECT_TRUE(quick->menu().menu()->findChild<QAction*>("Cancel1")->isVisible());
}

TEST_F(QuickAccessTest, EntriesShowFiftyCharactersTheWholeCaptionAsHintAndTheirID) {
    const QString caption = QString(30, 'a') + "&" + QString(49, 'b');
    ItemRecord r = TextItem(caption, 0, At(1));
    r.Caption = caption;
    const qint32 id = table.append(r);
    quick->showMenu();
    QAction* entry = submenu("LastUsed1")->actions().first();
    EXPECT_EQ(entry->toolTip(), caption);
    // The text is cut first and escaped second. Of 80 characters the first 50 remain (30 a, the
    // ampersand, 19 b), then the ampersand is doubled, giving 51. Undoubled, Qt would take it for
    // a shortcut mark and not show it.
    EXPECT_EQ(entry->text(), QString(caption.left(50)).replace("&", "&&"));
    EXPECT_EQ(entry->data().toInt(), id);
}

TEST_F(QuickAccessTest, HotkeyWillShowBoxesHideTheirSubmenus) {
    Write(settings, Keys::MostUsed, false);
    quick->showMenu();
    EXPECT_TRUE(quick->menu().menu()->findChild<QAction*>("LastUsed1")->isVisible());
    // It is the entry in the main menu that disappears, so the QAction is checked here and not the
    // submenu.
    EXPECT_FALSE(quick->menu().menu()->findChild<QAction*>("MostUsed1")->isVisible());
    EXPECT_TRUE(quick->menu().menu()->findChild<QAction*>("Favorites1")->isVisible());
}

TEST_F(QuickAccessTest, ChoosingAnEntryCopiesRestoresTheFocusAndPastesOnceTheModifiersAreUp) {
    addItems(3);
    QSignalSpy shown(quick.get(), &QuickAccess::ShowFocusedItem);
    keys->focused = 4242; // the editor the user was typing in
    keys->modifierPollsHeld = 3;
    quick->showMenu();
    // The paste target must be the window noted when the menu opened; reading the focus at
    // choosing time would give 99.
    keys->focused = 99; // the menu took the keyboard
    submenu("LastUsed1")->actions().at(2)->trigger();
    // The order is item 3, 2, 1, so index 2 is id 1. The copy is done by the time trigger()
    // returns, while the keys come later.
    EXPECT_EQ(copied, (QList<qint32>{1}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }, 2000));
    // The modifiers came up by themselves after a few polls, so no ReleaseModifiers call is
    // expected. The focus goes back before the keys are sent, or they would reach the wrong
    // window.
    EXPECT_EQ(keys->calls, (QStringList{"SetFocusedWindow 4242", "SendPaste Ctrl+V"}));

    // A terminal pastes with Ctrl+Shift+V; modifiers still held after the wait are released first.
    keys->calls.clear();
    keys->terminal = true;
    // Far more polls than the wait can last, so it has to give up and release the keys itself.
    keys->modifierPollsHeld = 1000000;
    quick->showMenu();
    submenu("LastUsed1")->actions().at(0)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() == 2; }, 5000));
    EXPECT_EQ(keys->calls, (QStringList{"ReleaseModifiers", "SetFocusedWindow 4242", "SendPaste Ctrl+Shift+V"}));
}

TEST_F(QuickAccessTest, EntryOfADeletedItemDoesNothing) {
    addItems(3);
    quick->showMenu();
    QAction* entry = submenu("LastUsed1")->actions().first(); // item 3
    quick->menu().menu()->hide();
    table.remove(3);
    entry->trigger(); // the menu was not rebuilt in between
    // Gives a delayed paste time to show up; without the wait, an empty call list would prove
    // nothing.
    QTest::qWait(50);
    EXPECT_EQ(copied, (QList<qint32>{3}));
    EXPECT_TRUE(keys->calls.isEmpty());
    // An id that never existed ends the same way, and the caller is told by the false result.
    EXPECT_FALSE(quick->pasteItem(77));
    QTest::qWait(50);
    EXPECT_TRUE(keys->calls.isEmpty());
}

TEST_F(QuickAccessTest, SidebarFollowsTheSettingTheTableAndItsOwnClosing) {
    addItems(3);
    QSignalSpy saves(quick.get(), &QuickAccess::settingsChanged);
    quick->recreateSidebar();
    EXPECT_EQ(quick->sideBar(), nullptr); // ShowSidebar is off by default

    quick->Showsidebar1Click(true);
    EXPECT_TRUE(Read(settings, Keys::ShowSidebar));
    EXPECT_EQ(saves.count(), 1);
    TfrmSideBar* bar = quick->sideBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->size(), QSize(265, 320));
    EXPECT_TRUE(bar->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(bar->windowFlags() & Qt::Tool);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Closed, the bar leaves 20 pixels on the screen: at a width of 800 it stands at 780, and
    // opened at 535.
    EXPECT_EQ(bar->x(), screen.width() - 20);
    EXPECT_EQ(bar->findChild<QTabWidget*>("cxPageControl1")->currentIndex(), 0); // "Favorites"
    auto* lvFavs = bar->findChild<QListWidget*>("lvFavs");
    auto* lvLastUsed = bar->findChild<QListWidget*>("lvLastUsed");
    EXPECT_EQ(texts(lvLastUsed), (QStringList{"item 3", "item 2", "item 1"}));
    EXPECT_TRUE(texts(lvFavs).isEmpty());

    setFavorite(2, true); // the favourite toggle
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts(lvFavs) == QStringList{"item 2"}; }, 2000));

    // A double click copies, without keys.
    emit lvFavs->itemDoubleClicked(lvFavs->item(0));
    EXPECT_EQ(copied, (QList<qint32>{2}));
    EXPECT_TRUE(keys->calls.isEmpty());

    // The tab slides the sidebar open, and closed again until 20 pixels show.
    bar->findChild<QToolButton*>("btnOpenClose")->click();
    // The slide must have ended before the next click, so the test waits for the exact end
    // position.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->x() == screen.width() - 265; }, 3000));
    bar->findChild<QToolButton*>("btnOpenClose")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->x() == screen.width() - 20; }, 3000));

    // Closed by the window manager: forgotten, and the next change is no trouble.
    bar->close();
    // Runs pending deferred deletions now; otherwise the closed bar could still exist at the next
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(quick->sideBar(), nullptr);
    // A connection left over from the deleted bar would be hit by this change.
    setFavorite(1, true);
    QTest::qWait(20);

    // Switching off must store the setting even though there is no bar left to close.
    quick->Showsidebar1Click(false);
    EXPECT_FALSE(Read(settings, Keys::ShowSidebar));
    EXPECT_EQ(quick->sideBar(), nullptr);
}

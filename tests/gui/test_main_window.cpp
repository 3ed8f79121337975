#include "browse/GridColumns.h"
#include "common/AppFolders.h"
#include "grid/GridTableView.h"
#include "grid/ItemGrid.h"
#include "grid/SummaryFooter.h"
#include "main/PanelHeightKeeper.h"
#include "main/RunAtStartup.h"
#include "main/fMain.h"
#include "platform/fake/FakeGlobalHotKey.h"
#include "platform/fake/FakePlatform.h"
#include "quickaccess/QuickAccess.h"
#include "repository/ContainerFile.h"
#include "repository/Repository.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// Sets or clears the immutable flag (as chattr +i does): even root cannot delete such a file.
bool SetImmutable(const QString& path, bool on) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return false;
    // The flags are read first and only the immutable bit is changed, so the file keeps its other
    // attributes. If the read fails, the && below skips the write, which would otherwise store
    // flags built from zero.
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// Gives an empty array both for an empty file and for one that cannot be opened.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A main window on a fresh data folder with the fake platform.
struct MainWindowFixture : ::testing::Test {
    // Members are destroyed in reverse order: the window goes first, while ctx, the platform it
    // owns and the folder on disk still exist.
    QTemporaryDir dir;
    AppContext ctx;
    FakePlatform* platform = nullptr;
    std::unique_ptr<TfrmMain> window;

    void SetUp() override {
        ctx.folders = Folders::ForAppFolder(dir.path());
        QString error;
        ASSERT_TRUE(CreateDataFolders(ctx.folders, &error));
        auto fake = std::make_unique<FakePlatform>();
        // Taken before the move, which empties fake. ctx owns the object; this pointer only lets a
        // test steer it.
        platform = fake.get();
        ctx.platform = std::move(fake);
    }
    // The window reads its settings from the file, as at every start.
    void start() {
        // A failed ASSERT here leaves start() alone, not the calling test, which then goes on with
        // whatever window holds.
        ASSERT_TRUE(SaveSettings(ctx.folders.SettingsFolder, ctx.settings));
        window = std::make_unique<TfrmMain>(ctx);
        window->startUp();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    IniObject savedSettings() const {
        IniObject ini;
        LoadSettings(ctx.folders.SettingsFile(), ini);
        return ini;
    }
    QSystemTrayIcon* tray() const { return window->findChild<QSystemTrayIcon*>("trayIcon"); }
};
} // namespace

TEST(TrayTip, NamesTheActiveStateWithinTheLimit) {
    EXPECT_EQ(TfrmMain::TrayTip(true), "Brimora - Active");
    EXPECT_EQ(TfrmMain::TrayTip(false), "Brimora - Inactive");
    EXPECT_LE(TfrmMain::TrayTip(false).size(), 127);
}

TEST_F(MainWindowFixture, ActiveBoxIsSavedAndShownInTheTrayTip) {
    Write(ctx.settings, Keys::BrimoraActive, false);
    start();
    auto* active = window->findChild<QCheckBox*>("cbActive");
    ASSERT_TRUE(active);
    EXPECT_FALSE(active->isChecked()) << "the box follows BrimoraActive at start";
    active->click();
    EXPECT_TRUE(Read(savedSettings(), Keys::BrimoraActive));
    EXPECT_EQ(tray()->toolTip(), "Brimora - Active");
    active->click();
    EXPECT_FALSE(Read(savedSettings(), Keys::BrimoraActive));
    EXPECT_EQ(tray()->toolTip(), "Brimora - Inactive");
}

TEST_F(MainWindowFixture, TrayMenuOffersLaterFeaturesDisabled) {
    start();
    auto* menu = window->findChild<QMenu*>("pmMain");
    ASSERT_TRUE(menu);
    QStringList enabled, disabled;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) (a->isEnabled() ? enabled : disabled) << a->text();
    EXPECT_EQ(enabled, QStringList({"Show sidebar", "Settings", "Exit"}))
        << "Site needs a product address in the configuration";
    EXPECT_EQ(disabled, QStringList({"Site", "Update"}));
}

TEST_F(MainWindowFixture, WithAProductServerTheTrayMenuOffersSiteAndUpdate) {
    ctx.config.ProductServerUrl = "http://127.0.0.1:9/";
    start();
    auto* menu = window->findChild<QMenu*>("pmMain");
    ASSERT_TRUE(menu);
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    }
}

TEST_F(MainWindowFixture, TrayClickShowsACoveredWindowAndPutsAVisibleOneAway) {
    start();
    platform->covered = true;
    Q_EMIT tray()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized()) << "a wholly covered window comes to the front";
    platform->covered = false;
    Q_EMIT tray()->activated(QSystemTrayIcon::Trigger);
    // Without a tray host the window stays reachable: minimised, not hidden.
    EXPECT_TRUE(window->isMinimized());
    Q_EMIT tray()->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window->isMinimized());
}

TEST_F(MainWindowFixture, CloseButtonMinimisesWithMinimizeXButExitCloses) {
    Write(ctx.settings, Keys::MinimizeX, true);
    start();
    // Taken after start(), so anything written while starting is already in it and the comparison
    // covers the close alone.
    const QByteArray before = ReadBytes(ctx.folders.SettingsFile());
    window->close();
    EXPECT_TRUE(window->isMinimized()) << "the close button minimises";
    EXPECT_EQ(ReadBytes(ctx.folders.SettingsFile()), before) << "nothing was written: the program still runs";
    window->findChild<QAction*>("Exit1")->trigger();
    EXPECT_FALSE(window->isVisible());
    const IniObject saved = savedSettings();
    EXPECT_TRUE(saved.hasKey("Application Position", "Left"));
    // No step here sets a width, so 1000 is what the window has by itself.
    EXPECT_EQ(Read(saved, Keys::PosWidth), 1000);
    EXPECT_TRUE(Read(saved, Keys::MinimizeX));
}

TEST_F(MainWindowFixture, SessionEndClosesWithoutTheExitQuestion) {
    // With this setting on, an ordinary exit would ask first, which is what makes the silent close
    // below worth checking.
    Write(ctx.settings, Keys::ConfirmExit, true);
    start();
    window->closeForSessionEnd(); // a question box would block here
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(savedSettings().hasKey("Application Position", "Maximized"));
}

TEST(RunAtStartup, QueryWriteAndRemoveThroughTheAutostartEntry) {
    FakePlatform platform;
    const QString exe = "/opt/brimora/brimora";
    // The two flags choose the action: false, true asks whether the entry starts exe; true, false
    // writes the entry; false, false removes it.
    EXPECT_FALSE(SetRunAtStartup(platform, false, true, exe, nullptr));
    EXPECT_TRUE(SetRunAtStartup(platform, true, false, exe, nullptr));
    EXPECT_TRUE(SetRunAtStartup(platform, false, true, exe, nullptr));
    EXPECT_FALSE(SetRunAtStartup(platform, false, true, "/other/brimora", nullptr)) << "the path must match exactly";
    EXPECT_TRUE(SetRunAtStartup(platform, false, false, exe, nullptr));
    EXPECT_FALSE(SetRunAtStartup(platform, false, false, exe, nullptr)) << "nothing left to remove";
    // Six calls but three writes, which fits one entry set and two removals, with the three
    // queries adding none.
    EXPECT_EQ(platform.autostartWrites.size(), 3);
}

// Clearing "Start Brimora with the desktop" removes the program's entry whatever it starts.
TEST(RunAtStartup, ClearingRemovesTheEntryWhicheverExecutableItStarts) {
    const struct {
        const char* name;
        QString entry; // the executable the existing entry starts; empty: no entry
        bool removed;
    } cases[] = {
        {"entry of this executable", "/opt/brimora/brimora", true},
        {"entry of a moved or older copy", "/home/u/old copy/brimora", true},
        {"no entry", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        platform.autostartExecutable = c.entry;
        // The result tells whether there was an entry to remove. In the second case the entry
        // names another path than the one passed, and it is still removed.
        EXPECT_EQ(SetRunAtStartup(platform, false, false, "/opt/brimora/brimora", nullptr), c.removed);
        EXPECT_EQ(platform.autostartExecutable, "");
    }
}

// A purge by age that fails at start (a stored copy that cannot be deleted) is told with the other start-up
// problems once the window is up, not left in the status bar for the first activation to clear.
TEST_F(MainWindowFixture, AFailedPurgeAtStartIsToldOnceTheWindowIsUp) {
    const QString copy = ctx.folders.WorkingFolder + "old.txt";
    {
        // The inner block closes the file, and so flushes it, before the immutable flag is set.
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    ItemRecord row;
    row.ID = 1;
    row.Caption = "old.txt";
    row.TheContent = "/elsewhere/old.txt";
    row.ContentType = ContentKind::File;
    // Years past the 30 days set below, so the row is due for the purge at the first start.
    row.LastUsed = QDateTime(QDate(2020, 1, 2), QTime(3, 4));
    QString error;
    ASSERT_TRUE(ContainerFile(ctx.folders.SettingsFolder + "ClipboardContainer.stm").rewrite({&row}, 2, true, &error));
    // Setting the flag needs support from the file system and, on Linux, a special privilege. The
    // skip ends the test before a window exists.
    if (!SetImmutable(copy, true)) GTEST_SKIP() << "the file system cannot make a file undeletable here";
    Write(ctx.settings, Keys::OlderThanDays, 30);

    QStringList told;
    // A modal box runs its own event loop and holds up the code that opened it. The timer still
    // fires in that loop, so it can note the text and accept the box; it must be running before
    // start().
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&told] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told << box->text();
            box->accept();
        }
    });
    closer.start(20);
    start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 10000));
    // Cleared before the assertions, since a failing ASSERT leaves the test and the temporary
    // folder could not be removed with the file still immutable. For the same reason the wait
    // above is an EXPECT.
    SetImmutable(copy, false);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("Cannot delete " + copy)) << told[0].toStdString();
}

TEST_F(MainWindowFixture, SplitterHeightComesBackExactlyAfterARestart) {
    Write(ctx.settings, Keys::MainSplitter, 321);
    start();
    auto* panel = window->findChild<QWidget*>("Panel1");
    auto* splitter = window->findChild<QSplitter*>("MainSplitter");
    ASSERT_TRUE(panel && splitter);
    EXPECT_EQ(panel->height(), 321) << "the stored height, not a share of a guessed total";

    // The user drags the handle down: the new height is stored.
    QWidget* handle = splitter->handle(1);
    // Mouse positions are relative to the handle, so the drag goes from its centre to 37 pixels
    // below.
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(0, 37));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, 37));
    const int moved = panel->height();
    // Only growth is required, not 321 + 37 = 358; the height really reached is the reference from
    // here on.
    EXPECT_GT(moved, 321);
    EXPECT_EQ(Read(savedSettings(), Keys::MainSplitter), moved);

    // Three restarts later it is still exactly that height, also after the window was resized.
    for (int start = 0; start < 3; ++start) {
        window->findChild<QAction*>("Exit1")->trigger();
        window.reset();
        // start() writes ctx.settings over the file. Without this copy each restart would put back
        // 321 and lose the dragged height.
        ctx.settings = savedSettings();
        // The loop counter hides the method's name, hence this->.
        this->start();
        // The earlier panel was destroyed with its window, so the pointer has to be looked up
        // again.
        panel = window->findChild<QWidget*>("Panel1");
        EXPECT_EQ(panel->height(), moved) << "start " << start;
        window->resize(window->width(), window->height() + 50);
        // Lets the event loop deliver the resize and lay out the splitter before the height is
        // read.
        QTest::qWait(10);
        EXPECT_EQ(panel->height(), moved) << "the window's growth goes to the preview";
    }
}

// The status bar's language box lists the installed language files; choosing one translates the open
// windows at once, also from one language to another and back to English (which still asks for a restart,
// for the texts composed before), and a file deleted after the list was made sends the box back to English.
TEST_F(MainWindowFixture, TheLanguageBoxSwitchesTheWindowsLanguage) {
    const QString german = ctx.folders.SettingsFolder + "German.clf";
    {
        QFile f(german);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Strings]\nActive=Aktiv\nShow sidebar=Seitenleiste zeigen\n,0 Items=,0 Eintr\xC3\xA4ge\n"
                "Please restart Brimora to switch back to English=Bitte Brimora neu starten\n");
    }
    {
        QFile f(ctx.folders.SettingsFolder + "Spanish.clf");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Strings]\nActive=Activo\nShow sidebar=Mostrar barra lateral\n,0 Items=,0 elementos\n");
    }
    start();
    auto* box = window->findChild<QComboBox*>("cbLangs");
    ASSERT_TRUE(box);
    ASSERT_EQ(box->count(), 3);
    const int toGerman = box->findText("German"), toSpanish = box->findText("Spanish");
    ASSERT_GT(toGerman, 0);
    ASSERT_GT(toSpanish, 0);
    auto* active = window->findChild<QCheckBox*>("cbActive");
    auto* status = window->findChild<QLabel*>("StatusPanel0");
    auto* footer = window->findChild<SummaryFooter*>("GridFooter");
    auto* sidebarAction = window->findChild<QMenu*>("pmMain")->actions().first();
    auto choose = [&](int index) {
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    };

    choose(toGerman);
    EXPECT_EQ(active->text(), "Aktiv");
    EXPECT_EQ(sidebarAction->text(), "Seitenleiste zeigen");
    EXPECT_EQ(Read(savedSettings(), Keys::Language), "German");
    EXPECT_EQ(footer->textUnder(GridCol::Caption), QString::fromUtf8("0 Eintr\u00e4ge")) << "the grid follows at once";

    // From one language to another, and back: each text from its English original.
    choose(toSpanish);
    EXPECT_EQ(active->text(), "Activo");
    EXPECT_EQ(sidebarAction->text(), "Mostrar barra lateral");
    EXPECT_EQ(footer->textUnder(GridCol::Caption), "0 elementos");
    EXPECT_EQ(Read(savedSettings(), Keys::Language), "Spanish");
    choose(toGerman);
    EXPECT_EQ(active->text(), "Aktiv");

    choose(0);
    EXPECT_EQ(Read(savedSettings(), Keys::Language), "English");
    EXPECT_EQ(status->text(), "Please restart Brimora to switch back to English"); // English from now on
    EXPECT_EQ(active->text(), "Active") << "the open windows are English again at once";
    EXPECT_EQ(sidebarAction->text(), "Show sidebar");
    EXPECT_EQ(footer->textUnder(GridCol::Caption), "0 Items") << "the grid's own texts are English at once";

    QFile::remove(german);
    choose(toGerman);
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(status->text(), "Translation file does not exist, switching back to English");
    EXPECT_EQ(Read(savedSettings(), Keys::Language), "English");
}

// At start the window shows the selected language.
TEST_F(MainWindowFixture, TheWindowStartsInTheSelectedLanguage) {
    QFile f(ctx.folders.SettingsFolder + "Spanish.clf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF[Strings]\nActive=Activo\n&Yes=&S\xC3\xAD\nCancel=Cancelar\n");
    f.close();
    Write(ctx.settings, Keys::Language, QStringLiteral("Spanish"));
    start();
    EXPECT_EQ(window->findChild<QCheckBox*>("cbActive")->text(), "Activo");
    EXPECT_EQ(window->findChild<QComboBox*>("cbLangs")->currentText(), "Spanish");
    // Qt's own buttons of a message box too; a text the file lacks stays as Qt has it.
    QMessageBox box(QMessageBox::Question, "Brimora", "?", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    window.get());
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8("&S\u00ed"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Cancelar");
    EXPECT_EQ(box.button(QMessageBox::No)->text(), "&No");
}

// At the first start (nothing stored) the grid takes most of the window's height, and Caption, the column
// people read, takes the width the other columns leave: a wider window widens Caption alone, a narrower one
// narrows the other flexible columns first.
TEST_F(MainWindowFixture, AtTheFirstStartTheGridTakesMostOfTheHeightAndCaptionTheSpareWidth) {
    start();
    auto* panel = window->findChild<QWidget*>("Panel1");
    auto* splitter = window->findChild<QSplitter*>("MainSplitter");
    ASSERT_TRUE(panel && splitter);
    const auto share = [&] { return double(panel->height()) / (splitter->height() - splitter->handleWidth()); };
    EXPECT_NEAR(share(), PanelHeightKeeper::FirstStartShare, 0.01);
    window->resize(window->width(), window->height() + 200);
    (void)QTest::qWaitFor([&] { return std::abs(share() - PanelHeightKeeper::FirstStartShare) < 0.01; }, 2000);
    EXPECT_NEAR(share(), PanelHeightKeeper::FirstStartShare, 0.01) << "also after the window grew";
    EXPECT_FALSE(ctx.settings.hasKey(Keys::MainSplitter.section, Keys::MainSplitter.name))
        << "nothing is stored until the user moves the handle";

    auto* grid = window->findChild<ItemGrid*>();
    ASSERT_TRUE(grid);
    QHeaderView* header = grid->tableView()->header();
    const auto widthOf = [header](int column) { return header->sectionSize(column); };
    const int caption = widthOf(GridCol::Caption);
    EXPECT_GT(caption, widthOf(GridCol::CopiedFrom) * 2) << "Caption is the widest column";
    EXPECT_EQ(widthOf(GridCol::CopiedFrom), ColumnDef(GridCol::CopiedFrom).width);
    EXPECT_EQ(widthOf(GridCol::Group), ColumnDef(GridCol::Group).width);
    window->resize(window->width() + 300, window->height());
    (void)QTest::qWaitFor([&] { return widthOf(GridCol::Caption) == caption + 300; }, 2000);
    EXPECT_EQ(widthOf(GridCol::Caption), caption + 300);
    EXPECT_EQ(widthOf(GridCol::CopiedFrom), ColumnDef(GridCol::CopiedFrom).width) << "the others keep their widths";

    window->resize(760, window->height()); // too narrow for every designed width
    (void)QTest::qWaitFor([&] { return widthOf(GridCol::Caption) == GridTableView::CaptionFloor; }, 2000);
    EXPECT_EQ(widthOf(GridCol::Caption), GridTableView::CaptionFloor);
    EXPECT_LT(widthOf(GridCol::CopiedFrom), ColumnDef(GridCol::CopiedFrom).width) << "the others gave way first";
}

// A status message that a later action makes untrue is cleared by that action, and only that message: a
// message shown meanwhile stays. A problem met at start (the data layout could not be read) is told once
// the window is up, not wiped by the first activation.
TEST_F(MainWindowFixture, AStatusMessageGoesWhenALaterActionMakesItUntrue) {
    QFile layout(ctx.folders.SettingsFolder + "DataLayout.stm");
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    layout.write("not a layout at all");
    layout.close();
    start();
    auto* status = window->findChild<QLabel*>("StatusPanel0");
    auto* quick = window->findChild<QuickAccess*>();
    auto* grid = window->findChild<ItemGrid*>();
    ASSERT_TRUE(status && quick && grid && FakeGlobalHotKey::last);
    const QString unreadable = QStringLiteral("The data layout could not be read; the default layout is shown");
    (void)QTest::qWaitFor([&] { return status->text() == unreadable; }, 2000);
    EXPECT_EQ(status->text(), unreadable) << "told once the window is up";
    grid->defaultLayoutAction()->trigger();
    EXPECT_EQ(status->text(), QString()) << "Default Layout wrote a layout that reads";

    FakeGlobalHotKey::last->heldByOthers << HotKeyCombination::Parse("ALT++F4");
    const auto useHotKey = [&](const QString& value) {
        Write(ctx.settings, Keys::HotKey, value);
        quick->ApplyHotKey(); // what OK in the settings dialog does after a change of the hot key
    };
    struct Case {
        const char* name;
        QString between; // a message shown after the hot key's, before the free combination is chosen
        QString after;   // the status once a free combination is registered
    } cases[] = {
        {"the hot key's message goes", {}, {}},
        {"a later message stays", QStringLiteral("Data layout was saved"), QStringLiteral("Data layout was saved")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useHotKey(QStringLiteral("++"));
        status->clear();
        useHotKey(QStringLiteral("ALT++F4"));
        EXPECT_EQ(status->text(), QStringLiteral("The hot key ALT+F4 is used by another program"));
        if (!c.between.isEmpty()) grid->btnSaveLayoutClick();
        useHotKey(QStringLiteral("CTRL+ALT+V"));
        EXPECT_EQ(status->text(), c.after);
    }
}

// Copied From names the window that was in front at the copy, unless that window is one of the program's own
// (a command-line tool has no window: whichever of our windows had the focus would be credited): then it is
// left empty, as for an unknown source.
TEST_F(MainWindowFixture, TheProgramsOwnWindowsAreNeverWhereACopyCameFrom) {
    start();
    struct Case {
        const char* text;
        QString frontTitle;
        bool frontIsOwn;
        QString copiedFrom;
    } cases[] = {
        {"copied in an editor", "notes.txt - Editor", false, "notes.txt - Editor"},
        {"copied by a command-line tool", "Sidebar", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        platform->foregroundTitle = c.frontTitle;
        platform->foregroundIsOwn = c.frontIsOwn;
        QApplication::clipboard()->setText(QString::fromLatin1(c.text));
        QString copiedFrom = "(not stored)";
        (void)QTest::qWaitFor(
            [&] {
                for (const auto& r : Repository::ReadItemTable(ctx.folders.SettingsFolder).rows)
                    if (r->Caption == c.text) copiedFrom = r->CopiedFrom;
                return copiedFrom != "(not stored)";
            },
            5000);
        EXPECT_EQ(copiedFrom, c.copiedFrom);
    }
}

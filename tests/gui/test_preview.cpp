#include "browse/GridColumns.h"
#include "common/AppFolders.h"
#include "grid/FilterBox.h"
#include "grid/GridCardView.h"
#include "grid/GridHeaderView.h"
#include "grid/GridTableView.h"
#include "grid/GroupingProxyModel.h"
#include "grid/ItemGrid.h"
#include "grid/ItemTableModel.h"
#include "items/ItemCommands.h"
#include "items/ItemMenu.h"
#include "main/fMain.h"
#include "platform/fake/FakeDesktopOpen.h"
#include "platform/fake/FakePlatform.h"
#include "preview/ItemPreview.h"
#include "preview/ItemPreviewAdapter.h"
#include "preview/PreviewImage.h"
#include "preview/PreviewWebView.h"
#include "quickaccess/fSideBar.h"
#include "repository/Repository.h"
#include "repository/ZipArchive.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A main window on a data folder holding one item of each kind; rows are clicked as a user clicks them.
struct PreviewWindow : ::testing::Test {
    QTemporaryDir dir;
    AppContext ctx;
    std::unique_ptr<TfrmMain> window;
    ItemPreview* preview = nullptr;
    ItemGrid* grid = nullptr;
    QHash<QString, qint32> ids; // by caption

    void SetUp() override {
        ctx.folders = Folders::ForAppFolder(dir.path());
        QString error;
        ASSERT_TRUE(CreateDataFolders(ctx.folders, &error));
        ctx.platform = std::make_unique<FakePlatform>();
        Write(ctx.settings, Keys::ClipboardAsSource, false);
        ASSERT_TRUE(SaveSettings(ctx.folders.SettingsFolder, ctx.settings));
    }
    void TearDown() override { window.reset(); }

    void write(const QString& name, const QByteArray& bytes) {
        const QString path = ctx.folders.WorkingFolder + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Items stored before the window starts, as an earlier run left them.
    void store(QList<ItemRecord> records) {
        SystemClock clock;
        ItemSourceInfo source;
        Folders folders = ctx.folders;
        Repository repo(folders, ctx.settings, clock, source);
        ASSERT_TRUE(repo.LoadRepository(true));
        for (ItemRecord& r : records) {
            r.LastUsed = QDateTime::currentDateTime();
            ids[r.Caption] = repo.table().append(r);
        }
        ASSERT_TRUE(repo.SaveItemTable());
    }
    static ItemRecord Item(const QString& caption, qint32 type, const QString& content = {}) {
        ItemRecord r;
        r.Caption = caption;
        r.ContentType = type;
        r.TheContent = content.isEmpty() ? caption : content;
        return r;
    }
    void start() {
        window = std::make_unique<TfrmMain>(ctx);
        window->startUp();
        window->resize(900, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        preview = window->findChild<ItemPreview*>("ItemPreview");
        grid = window->findChild<ItemGrid*>();
        ASSERT_TRUE(preview && grid);
        preview->setLibreOffice({}); // office documents: their text, without a conversion
        preview->waitUntilIdle(5000);
    }
    // Clicks the item's cell in the table view and waits until the preview has shown it.
    void click(const QString& caption, int column = GridCol::Caption) {
        grid->focusItem(ids.value(caption));
        GridTableView* table = grid->tableView();
        const QModelIndex index = table->currentIndex().siblingAtColumn(column);
        ASSERT_TRUE(index.isValid()) << caption.toStdString();
        table->scrollTo(index);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
        ASSERT_TRUE(preview->waitUntilIdle(10000)) << caption.toStdString();
    }
    QTextBrowser* text() const { return preview->textViewer(); }
    QString shownViewer() const {
        QStringList shown;
        for (QWidget* w : {static_cast<QWidget*>(preview->textViewer()), static_cast<QWidget*>(preview->imageViewer()),
                           static_cast<QWidget*>(preview->officeViewer()), static_cast<QWidget*>(preview->webView())})
            if (w->isVisible()) shown << w->objectName();
        if (preview->emailComposer() && preview->emailComposer()->isVisible()) shown << "frmEmail";
        return shown.join(',');
    }
    static QByteArray Png(QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
};

} // namespace

// Every kind of item in its viewer, holding what the item holds.
TEST_F(PreviewWindow, EachKindShowsInItsViewer) {
    write("photo.png", Png({1600, 400}));
    write("broken.jpg", "not a picture at all");
    write("readme.txt", "see www.example.org/docs for more\n");
    write("Music/a.mp3", "x");
    write("Music/deep/b.wav", "y");
    write("program.bin", QByteArray("\x7f"
                                    "ELF\x02\x01\x01\x00",
                                    8));
    {
        // A .docx made of its XML part.
        const QString folder = dir.path() + "/docx/";
        QDir().mkpath(folder + "word");
        QFile part(folder + "word/document.xml");
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        part.write("<?xml version=\"1.0\"?><w:document xmlns:w=\"urn:w\"><w:body><w:p><w:r><w:t>Quarterly "
                   "report</w:t></w:r></w:p><w:p><w:r><w:t>second</w:t><w:tab/><w:t>para</w:t></w:r></w:p>"
                   "</w:body></w:document>");
        part.close();
        ASSERT_TRUE(ZipArchive::ZipFolderContents(folder, ctx.folders.WorkingFolder + "report.docx", nullptr));
    }
    store({Item("plain words", ContentKind::Text, "plain words\r\nand a link https://example.org/x."),
           Item("Bold", ContentKind::RichText, "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\b Bold\\b0  text\\par}"),
           Item("photo.png", ContentKind::Image), Item("broken.jpg", ContentKind::Image),
           Item("readme.txt", ContentKind::File), Item("Music", ContentKind::Folder),
           Item("program.bin", ContentKind::File), Item("report.docx", ContentKind::File),
           Item("jane@example.org", ContentKind::UrlOrEmail), Item("gone.txt", ContentKind::File)});
    start();

    click("plain words");
    EXPECT_EQ(shownViewer(), "mClipboardItemContent");
    EXPECT_EQ(text()->toPlainText(), "plain words\nand a link https://example.org/x.");
    EXPECT_EQ(text()->anchorAt(text()->cursorRect(text()->textCursor()).center()), QString());
    {
        // The address is a link (without the full stop after it).
        QTextCursor c = text()->document()->find("example.org");
        ASSERT_FALSE(c.isNull());
        EXPECT_EQ(c.charFormat().anchorHref(), "https://example.org/x");
    }
    EXPECT_EQ(text()->font().family(), "Segoe UI");
    EXPECT_EQ(text()->font().pointSize(), 10);

    click("Bold");
    EXPECT_EQ(shownViewer(), "mClipboardItemContent");
    EXPECT_EQ(text()->toPlainText(), "Bold text\n");
    EXPECT_GE(text()->document()->find("Bold").charFormat().fontWeight(), QFont::DemiBold);

    click("photo.png");
    EXPECT_EQ(shownViewer(), "imgClipboardItem");
    EXPECT_EQ(preview->imageViewer()->image().size(), QSize(1600, 400));
    const QRect fit = PreviewImage::FitRect({1600, 400}, preview->imageViewer()->size());
    EXPECT_LE(fit.width(), preview->imageViewer()->width());
    EXPECT_NEAR(double(fit.width()) / fit.height(), 4.0, 0.05);
    EXPECT_EQ(PreviewImage::FitRect({100, 50}, {800, 600}), QRect(350, 275, 100, 50)) << "never enlarged";

    click("broken.jpg");
    EXPECT_EQ(shownViewer(), "mClipboardItemContent");
    EXPECT_EQ(text()->toPlainText(), "Cannot preview this file");
    EXPECT_LT(text()->document()->find("Cannot").charFormat().fontWeight(), QFont::DemiBold)
        << "plain text does not take the format of the rich text shown before";

    click("readme.txt");
    EXPECT_EQ(text()->toPlainText(), "File Content:\nsee www.example.org/docs for more");
    EXPECT_EQ(text()->document()->find("www.example.org").charFormat().anchorHref(), "http://www.example.org/docs");

    click("Music");
    QStringList lines = text()->toPlainText().split('\n');
    EXPECT_EQ(lines.takeFirst(), "Folder Content:");
    lines.sort();
    const QString music = ctx.folders.WorkingFolder + "Music/";
    EXPECT_EQ(lines, (QStringList{music + "a.mp3", music + "deep/b.wav"}));

    click("program.bin");
    EXPECT_EQ(text()->toPlainText(), "Cannot preview this file");

    click("report.docx");
    EXPECT_EQ(shownViewer(), "ocOfficeViewer");
    EXPECT_EQ(preview->officeViewer()->toPlainText(), "Quarterly report\nsecond\tpara\n");

    click("jane@example.org");
    EXPECT_EQ(shownViewer(), "frmEmail");
    EXPECT_EQ(preview->shownEmailAddress(), "jane@example.org");
    EXPECT_EQ(preview->emailComposer()->findChild<QLineEdit*>("txtTo")->text(), "jane@example.org");

    click("gone.txt");
    EXPECT_EQ(shownViewer(), "") << "a file item whose copy is missing shows nothing";
    EXPECT_EQ(preview->emailComposer(), nullptr) << "the composer goes with its item";
    EXPECT_FALSE(preview->webView()->engineCreated()) << "the web engine is made only for a page";
}

// The texts the worker composes (the headings of a listing and of a file, "Cannot preview") show in the
// language chosen, also after another language was chosen in the status bar.
TEST_F(PreviewWindow, TheWorkersTextsShowInTheChosenLanguage) {
    for (const auto& [name, file] :
         {std::pair{"German", "[Strings]\nFolder Content:=Ordnerinhalt:\nFile Content:=Dateiinhalt:\n"
                              "Cannot preview this file=Keine Vorschau m\xC3\xB6glich\n"},
          std::pair{"Spanish", "[Strings]\nFolder Content:=Contenido de la carpeta:\nFile Content:=Contenido del "
                               "archivo:\nCannot preview this file=No se puede previsualizar\n"}}) {
        QFile f(ctx.folders.SettingsFolder + name + ".clf");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    Write(ctx.settings, Keys::Language, QStringLiteral("German"));
    ASSERT_TRUE(SaveSettings(ctx.folders.SettingsFolder, ctx.settings));
    write("readme.txt", "some words\n");
    write("Music/a.mp3", "x");
    write("program.bin", QByteArray("\x7f"
                                    "ELF\x02",
                                    5));
    store({Item("readme.txt", ContentKind::File), Item("Music", ContentKind::Folder),
           Item("program.bin", ContentKind::File)});
    start();

    const QString music = ctx.folders.WorkingFolder + "Music/a.mp3";
    click("readme.txt");
    EXPECT_EQ(text()->toPlainText(), "Dateiinhalt:\nsome words");
    click("Music");
    EXPECT_EQ(text()->toPlainText(), "Ordnerinhalt:\n" + music);
    click("program.bin");
    EXPECT_EQ(text()->toPlainText(), QString::fromUtf8("Keine Vorschau m\xC3\xB6glich"));

    auto* box = window->findChild<QComboBox*>("cbLangs");
    ASSERT_TRUE(box);
    const int spanish = box->findText("Spanish");
    ASSERT_GE(spanish, 0);
    box->setCurrentIndex(spanish);
    Q_EMIT box->activated(spanish);
    click("readme.txt");
    EXPECT_EQ(text()->toPlainText(), "Contenido del archivo:\nsome words");
    click("Music");
    EXPECT_EQ(text()->toPlainText(), "Contenido de la carpeta:\n" + music);
}

// Going from one text to the next, the text viewer stays shown and only its text changes: hidden and shown
// again, the whole preview area would be laid out and painted twice for each item captured. A short text is
// shown at once (one paint with the grid's); a longer one is built by the worker, and a rebuild that ends
// quickly leaves the cursor alone.
TEST_F(PreviewWindow, TheNextTextReplacesTheShownOneInPlace) {
    const QString longText = "long text\n" + QString(20000, u'x');
    store({Item("first", ContentKind::Text), Item("second", ContentKind::Text),
           Item("long text", ContentKind::Text, longText)});
    start();
    click("first");
    int hidden = 0;
    struct HideCounter : QObject {
        int* count;
        explicit HideCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Hide) ++*count;
            return false;
        }
    } counter(&hidden);
    text()->installEventFilter(&counter);

    grid->focusItem(ids.value("second"));
    preview->ShowFocusedItem(); // as after a capture
    EXPECT_FALSE(preview->isBusy());
    EXPECT_EQ(text()->toPlainText(), "second") << "shown without waiting for a worker";

    grid->focusItem(ids.value("long text"));
    preview->ShowFocusedItem();
    EXPECT_TRUE(preview->isBusy());
    EXPECT_EQ(text()->toPlainText(), "second") << "kept until the new text is ready";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(preview->waitUntilIdle(5000));
    EXPECT_EQ(text()->toPlainText(), longText);
    EXPECT_EQ(shownViewer(), "mClipboardItemContent");
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    text()->removeEventFilter(&counter);
}

// A second click on the row shown rebuilds nothing; the Favorite cell toggles in place and the Protected
// and Reminder cells ask their commands after the click.
TEST_F(PreviewWindow, GuardAndColumnActions) {
    store({Item("first", ContentKind::Text), Item("second", ContentKind::Text)});
    start();
    QSignalSpy rebuilt(preview, &ItemPreview::rebuilt);
    QSignalSpy favorite(preview, &ItemPreview::favoriteToggled);
    QSignalSpy protect(preview, &ItemPreview::protectToggleRequested);
    QSignalSpy reminder(preview, &ItemPreview::reminderRequested);

    click("first");
    EXPECT_EQ(text()->toPlainText(), "first");
    const int builds = rebuilt.count();
    click("first");
    EXPECT_EQ(rebuilt.count(), builds) << "the row shown is not rebuilt";

    click("first", GridCol::Favorite);
    EXPECT_EQ(rebuilt.count(), builds);
    ASSERT_EQ(favorite.count(), 1);
    Repository::ReadItemTable(ctx.folders.SettingsFolder);
    const auto saved = Repository::ReadItemTable(ctx.folders.SettingsFolder).rows;
    const auto it = std::find_if(saved.begin(), saved.end(), [](const auto& r) { return r->Caption == "first"; });
    ASSERT_NE(it, saved.end());
    EXPECT_TRUE((*it)->Favorite) << "the favourite mark is saved";

    click("first", GridCol::Protected);
    EXPECT_EQ(protect.count(), 0) << "asked after the click's own handling";
    QTRY_COMPARE(protect.count(), 1);
    EXPECT_EQ(protect.first().first().toInt(), ids["first"]);
    // The reminder dialog the window opens for it is cancelled as a user would.
    QTimer cancelReminder;
    QObject::connect(&cancelReminder, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    cancelReminder.start(20);
    click("second", GridCol::WithReminder);
    QTRY_COMPARE(reminder.count(), 1);
    cancelReminder.stop();
    EXPECT_EQ(text()->toPlainText(), "second");

    // ShowFocusedItem rebuilds the row shown.
    const int before = rebuilt.count();
    preview->ShowFocusedItem();
    ASSERT_TRUE(preview->waitUntilIdle(5000));
    EXPECT_EQ(rebuilt.count(), before + 1);

    preview->ClearPreview();
    EXPECT_EQ(shownViewer(), "");
    EXPECT_EQ(preview->currentSelectedRow(), -1);
}

// The card view: focusing another card shows it.
TEST_F(PreviewWindow, CardViewFocusShowsTheCard) {
    store({Item("card one", ContentKind::Text), Item("card two", ContentKind::Text)});
    start();
    grid->btnCardsClick(true);
    ASSERT_TRUE(preview->waitUntilIdle(5000));
    GridCardView* cards = grid->cardView();
    for (int row = 0; row < cards->model()->rowCount(); ++row) {
        const QModelIndex index = cards->model()->index(row, cards->modelColumn());
        cards->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        ASSERT_TRUE(preview->waitUntilIdle(5000));
        EXPECT_EQ(text()->toPlainText(),
                  index.data(ItemTableModel::ItemIdRole).toInt() == ids["card one"] ? "card one" : "card two");
    }
}

// A folder of many files: its first lines show while the rest is still listed, and another click stops it.
TEST_F(PreviewWindow, LargeFolderListsWithoutHoldingTheWindow) {
    for (int i = 0; i < 20000; ++i)
        write(QStringLiteral("Many/f%1.txt").arg(i), "");
    store({Item("Many", ContentKind::Folder), Item("other", ContentKind::Text)});
    start();
    grid->focusItem(ids["Many"]);
    preview->ShowFocusedItem();
    QTRY_VERIFY_WITH_TIMEOUT(text()->document()->blockCount() > 1, 10000);
    ASSERT_TRUE(preview->waitUntilIdle(60000));
    EXPECT_EQ(text()->document()->blockCount(), 20001);
    click("other");
    EXPECT_EQ(text()->toPlainText(), "other");
}

// An item edited in place keeps what the user typed while another item is focused and shown: the second
// press stores the edit into the item it started on (it does not open the item focused now), then the
// focused item shows.
TEST_F(PreviewWindow, AnEditSurvivesAnotherItemBeingFocused) {
    write("photo.png", Png({40, 30}));
    write("notes.txt", "a file\n");
    Write(ctx.settings, Keys::ShowSidebar, true);
    ASSERT_TRUE(SaveSettings(ctx.folders.SettingsFolder, ctx.settings));
    TfrmSideBar* sidebar = nullptr;
    struct Case {
        const char* name;
        std::function<void()> move;
    };
    const std::vector<Case> cases = {
        {"another text focused", [this] { grid->focusItem(ids["other text"]); }},
        {"a picture captured",
         [this] {
             Write(ctx.settings, Keys::ClipboardAsSource, true);
             QImage image(20, 10, QImage::Format_RGB32);
             image.fill(Qt::red);
             QApplication::clipboard()->setImage(image);
         }},
        {"the hot-key menu's paste of a file", [this] { window->pasteItem(ids["notes.txt"]); }},
        {"the sidebar's copy of a picture", [&] { emit sidebar->copyRequested(ids["photo.png"]); }},
    };
    QList<ItemRecord> items = {Item("photo.png", ContentKind::Image), Item("notes.txt", ContentKind::File),
                               Item("other text", ContentKind::Text)};
    for (const Case& c : cases)
        items << Item(c.name, ContentKind::Text, QStringLiteral("%1\r\n").arg(c.name));
    store(items);
    start();
    auto* edit = window->findChild<QAbstractButton*>("btnEditOpenContent");
    ASSERT_TRUE(edit);
    window->itemCommands()->m_askSaveInstead = [](const QString&) { return false; }; // no program opens files here
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* bar = qobject_cast<TfrmSideBar*>(w)) sidebar = bar;
    ASSERT_TRUE(sidebar);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(ctx.settings, Keys::ClipboardAsSource, false);
        click(c.name);
        edit->click();
        ASSERT_FALSE(text()->isReadOnly());
        QTest::keyClick(text(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(text(), ", edited");

        const qint32 before = grid->focusedItemId();
        c.move();
        (void)QTest::qWaitFor([&] { return grid->focusedItemId() != before; }, 5000);
        ASSERT_NE(grid->focusedItemId(), before) << "the focus moved";
        ASSERT_TRUE(preview->waitUntilIdle(5000));
        EXPECT_EQ(text()->toPlainText(), QStringLiteral("%1, edited").arg(c.name)) << "the typed text stays";

        edit->click(); // the button up stores the edit
        EXPECT_TRUE(text()->isReadOnly());
        EXPECT_FALSE(edit->isChecked());
        QString stored;
        for (const auto& r : Repository::ReadItemTable(ctx.folders.SettingsFolder).rows)
            if (r->ID == ids[c.name]) stored = r->TheContent;
        EXPECT_EQ(stored.toStdString(), QStringLiteral("%1, edited\r\n").arg(c.name).toStdString());
        ASSERT_TRUE(preview->waitUntilIdle(5000));
        EXPECT_EQ(preview->shownItemId(), grid->focusedItemId()) << "then the focused item shows";
    }
}

// Open/Edit pressed twice with nothing typed (or a character typed and taken back) stores nothing: the item
// keeps its text exactly, whatever the preview showed of it (a folder listing, links) and whatever the viewer
// cannot hold as such.
TEST_F(PreviewWindow, AnEditWithNothingTypedKeepsTheItemAsStored) {
    write("Listed/a.txt", "x");
    write("Listed/b.txt", "y");
    const QString folder = ctx.folders.WorkingFolder + "Listed";
    const QString rich =
        QStringLiteral("{\\rtf1\\ansi {\\b Bold} text{\\pict\\pngblip 89504e470d0a}\\par\n"
                       "\\trowd\\cellx2000 one\\cell two\\cell\\row\n"
                       "{\\field{\\*\\fldinst HYPERLINK \"http://127.0.0.1/\"}{\\fldrslt site}}\\par}");
    struct Case {
        QString caption;
        qint32 kind;
        QString content;
    };
    const std::vector<Case> cases = {
        {folder, ContentKind::Text, folder + "\r\nmy second line\r\nthird\r\n"}, // a first line naming a folder
        {QString::fromUtf16(u"one\u00a0two\u2028three\u2029four"), ContentKind::Text,
         QString::fromUtf16(u"one\u00a0two\u2028three\u2029four\r\nwww.example.org five\r\n")},
        {"mixed line ends", ContentKind::Text, "mixed line ends\nb\r\nc\rd"},
        {"a rich text with a picture, a table and a link", ContentKind::RichText, rich},
    };
    QList<ItemRecord> items;
    for (const Case& c : cases)
        items << Item(c.caption, c.kind, c.content);
    store(items);
    start();
    auto* edit = window->findChild<QAbstractButton*>("btnEditOpenContent");
    ASSERT_TRUE(edit);
    window->itemCommands()->m_askEditRichText = [](const QString&) { return true; };
    for (const bool typed : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((c.caption + (typed ? ", a character typed and taken back" : "")).toStdString());
            click(c.caption);
            edit->click();
            ASSERT_FALSE(text()->isReadOnly());
            if (typed) {
                QTest::keyClicks(text(), "x");
                QTest::keyClick(text(), Qt::Key_Backspace);
            }
            edit->click();
            ASSERT_TRUE(text()->isReadOnly());
            QString stored;
            for (const auto& r : Repository::ReadItemTable(ctx.folders.SettingsFolder).rows)
                if (r->ID == ids[c.caption]) stored = r->TheContent;
            EXPECT_EQ(stored.toStdString(), c.content.toStdString());
        }
    }
}

// A folder listing still under way when an edit starts stops: none of its paths reach the text edited.
TEST_F(PreviewWindow, AnEditStopsAFolderListingStillRunning) {
    for (int i = 0; i < 5000; ++i)
        write(QStringLiteral("Many/f%1.txt").arg(i), "");
    const QString content = ctx.folders.WorkingFolder + "Many\r\nsecond line\r\n";
    store({Item("many", ContentKind::Text, content)});
    start();
    click("many");
    // The commands do not wait for the preview here: the listing still runs when the edit starts.
    ItemPreviewAdapter quick(*preview, grid->model().table(), 0);
    window->itemCommands()->setPreview(&quick);
    auto* edit = window->findChild<QAbstractButton*>("btnEditOpenContent");
    ASSERT_TRUE(edit);
    preview->ShowFocusedItem();
    edit->click();
    ASSERT_FALSE(text()->isReadOnly());
    ASSERT_TRUE(preview->waitUntilIdle(10000)); // what the listing still sent has arrived
    EXPECT_EQ(text()->toPlainText(), ctx.folders.WorkingFolder + "Many\nsecond line");
    QTest::keyClick(text(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(text(), "!");
    edit->click();
    QString stored;
    for (const auto& r : Repository::ReadItemTable(ctx.folders.SettingsFolder).rows)
        stored = r->TheContent;
    EXPECT_EQ(stored, ctx.folders.WorkingFolder + "Many\r\nsecond line!\r\n");
    window->itemCommands()->setPreview(nullptr);
}

// An edit in place or a new text not stored yet when the window closes is stored, or the user is asked as
// for any unsaved document; at the end of the session it is stored without a question.
TEST_F(PreviewWindow, ClosingTheWindowStoresOrAsksForAnUnsavedEdit) {
    struct Case {
        const char* name;
        bool newText; // Add Text Item instead of an edit in place
        std::function<void(TfrmMain*)> close;
        std::optional<QMessageBox::StandardButton> answer; // none: no question may come
        bool closed;
        bool stored;
    };
    const auto altF4 = [](TfrmMain* w) { w->close(); };
    const auto trayExit = [](TfrmMain* w) { w->findChild<QAction*>("Exit1")->trigger(); };
    const auto logout = [](TfrmMain* w) { w->closeForSessionEnd(); };
    const std::vector<Case> cases = {
        {"Alt+F4, saved", false, altF4, QMessageBox::Save, true, true},
        {"the tray's Exit, saved", false, trayExit, QMessageBox::Save, true, true},
        {"Alt+F4, not saved", false, altF4, QMessageBox::Discard, true, false},
        {"Alt+F4, cancelled", false, altF4, QMessageBox::Cancel, false, false},
        {"a logout", false, logout, std::nullopt, true, true},
        {"a new text, Alt+F4, saved", true, altF4, QMessageBox::Save, true, true},
        {"a new text, a logout", true, logout, std::nullopt, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        QTemporaryDir fresh;
        ctx.folders = Folders::ForAppFolder(fresh.path());
        QString error;
        ASSERT_TRUE(CreateDataFolders(ctx.folders, &error));
        Write(ctx.settings, Keys::ClipboardAsSource, true); // a new text is stored as a text copied
        ASSERT_TRUE(SaveSettings(ctx.folders.SettingsFolder, ctx.settings));
        ids.clear();
        store({Item("before", ContentKind::Text, "before\r\n")});
        start();
        click("before");
        auto* button = window->findChild<QAbstractButton*>(c.newText ? "btnAddTextItem" : "btnEditOpenContent");
        ASSERT_TRUE(button);
        button->click();
        ASSERT_FALSE(text()->isReadOnly());
        QTest::keyClick(text(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(text(), " after");
        bool asked = false;
        window->itemCommands()->m_askSaveBeforeClose = [&](const QString&) {
            asked = true;
            return c.answer.value_or(QMessageBox::Cancel);
        };
        c.close(window.get());
        EXPECT_EQ(asked, c.answer.has_value());
        EXPECT_EQ(!window->isVisible(), c.closed);
        QStringList contents;
        for (const auto& r : Repository::ReadItemTable(ctx.folders.SettingsFolder).rows)
            contents << r->TheContent;
        const QString typed = c.newText ? QStringLiteral(" after") : QStringLiteral("before after");
        EXPECT_EQ(std::any_of(contents.begin(), contents.end(),
                              [&](const QString& t) { return t.trimmed() == typed.trimmed(); }),
                  c.stored)
            << contents.join('|').toStdString();
        if (!c.closed) {
            EXPECT_FALSE(text()->isReadOnly()) << "the edit goes on";
            window->itemCommands()->m_askSaveBeforeClose = [](const QString&) { return QMessageBox::Discard; };
        }
        window.reset();
    }
}

TEST_F(PreviewWindow, AHugeTextShowsItsBeginningAndIsEditedWhole) {
    // Lines of 100 characters, well past what the preview lays out.
    QString whole;
    for (int i = 0; whole.size() <= ItemPreview::PreviewTextLimit * 2; ++i)
        whole += QStringLiteral("line %1 ").arg(i, 6, 10, QLatin1Char('0')).leftJustified(98, u'x') + "\r\n";
    store({Item("huge", ContentKind::Text, whole)});
    start();
    click("huge");
    const QString shown = text()->toPlainText();
    EXPECT_TRUE(shown.startsWith(whole.first(1000).replace("\r\n", "\n")));
    EXPECT_LT(shown.size(), ItemPreview::PreviewTextLimit + 200) << "only the beginning is laid out";
    EXPECT_TRUE(shown.endsWith("Edit the item to see all of it.")) << shown.right(200).toStdString();

    // Edited: the whole text is in the viewer, and the saved item holds all of it with the change.
    auto* edit = window->findChild<QAbstractButton*>("btnEditOpenContent");
    ASSERT_TRUE(edit);
    edit->click();
    ASSERT_FALSE(text()->isReadOnly());
    EXPECT_EQ(text()->toPlainText(), QString(whole).replace("\r\n", "\n").chopped(1)) << "the closing break not shown";
    QTextCursor cursor(text()->document());
    cursor.insertText("edited ");
    edit->click();
    QString stored;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 for (const auto& r : Repository::ReadItemTable(ctx.folders.SettingsFolder).rows)
                                     if (r->ID == ids["huge"]) stored = r->TheContent;
                                 return stored.startsWith("edited ");
                             }()),
                             5000);
    EXPECT_EQ(stored, "edited " + whole) << "nothing of the text was cut by the edit";
}

// However the focus moves, the preview shows the focused item: what the user reads is what Copy, Open and
// Save As act on. Each case starts on the third of six texts, shown after a click, then moves the focus
// its own way; a group row focused empties the preview.
TEST_F(PreviewWindow, ThePreviewFollowsTheFocusEveryWayItMoves) {
    QList<ItemRecord> items;
    for (int i = 1; i <= 6; ++i) // as a capture stores them: the content's lines ended by CR LF
        items << Item(QStringLiteral("item %1").arg(i), ContentKind::Text, QStringLiteral("item %1\r\n").arg(i));
    store(items);
    start();
    GridTableView* table = grid->tableView();
    const auto key = [table](Qt::Key k) { return [table, k] { QTest::keyClick(table, k); }; };
    const auto clickHeader = [table](int column) {
        QHeaderView* header = table->header();
        const QPoint at(header->sectionViewportPosition(column) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    const auto capture = [this](const QString& text) {
        return [this, text] {
            Write(ctx.settings, Keys::ClipboardAsSource, true);
            QApplication::clipboard()->setText(text);
        };
    };
    struct Case {
        const char* name;
        std::function<void()> move;
        QString focused; // the caption focused afterwards; empty: a group row
    };
    const std::vector<Case> cases = {
        {"Home", key(Qt::Key_Home), "item 1"},
        {"End", key(Qt::Key_End), "item 6"},
        {"PageUp", key(Qt::Key_PageUp), "item 1"},
        {"PageDown", key(Qt::Key_PageDown), "item 6"},
        {"Down", key(Qt::Key_Down), "item 4"},
        {"Up", key(Qt::Key_Up), "item 2"},
        {"a click on another row", [this] { click("item 5"); }, "item 5"},
        {"a filter without the focused item",
         [this] {
             grid->filterBox()->setText("5");
             QTest::keyClick(grid->filterBox(), Qt::Key_Return);
         },
         "item 5"},
        {"a sort (the focused item stays focused)",
         [&] {
             clickHeader(GridCol::Caption);
             clickHeader(GridCol::Caption); // descending: the focused item moves to another row
         },
         "item 3"},
        {"grouping (the focused item stays focused)",
         [this] {
             grid->proxy().setGrouping({{GridCol::Caption, Qt::AscendingOrder}});
         },
         "item 3"},
        {"Home onto a group row",
         [this, table] {
             grid->proxy().setGrouping({{GridCol::Caption, Qt::AscendingOrder}});
             QTest::keyClick(table, Qt::Key_Home);
         },
         ""},
        {"a capture of a text already stored", capture("item 5"), "item 5"},
        {"a capture of a new text", capture("a new text"), "a new text"},
        {"the hot-key menu", [this] { window->pasteItem(ids["item 2"]); }, "item 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(ctx.settings, Keys::ClipboardAsSource, false);
        grid->clearFilterBox();
        grid->proxy().setSorting({});
        grid->proxy().setGrouping({});
        click("item 3");
        ASSERT_EQ(text()->toPlainText().trimmed(), "item 3");

        c.move();
        const auto focusedCaption = [this] {
            const auto r = grid->model().table().findById(grid->focusedItemId());
            return r ? r->Caption : QString();
        };
        (void)QTest::qWaitFor([&] { return focusedCaption() == c.focused; }, 5000);
        EXPECT_EQ(focusedCaption(), c.focused) << "the focus moved as the case says";
        (void)QTest::qWaitFor([&] { return preview->shownItemId() == grid->focusedItemId(); }, 5000);
        ASSERT_TRUE(preview->waitUntilIdle(5000));
        EXPECT_EQ(preview->shownItemId(), grid->focusedItemId()) << "the preview shows the focused item";
        if (c.focused.isEmpty())
            EXPECT_EQ(shownViewer(), "") << "a group row shows nothing";
        else
            EXPECT_EQ(text()->toPlainText().trimmed(), c.focused);
    }
}

// An HTML item cannot be opened or edited: the button and the menu entry are off while it is shown, and a
// double click (set to open) does nothing, so its page's scripts never run in the browser.
TEST_F(PreviewWindow, OpenEditIsOffForHtmlItems) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1"); // the tests run as root
    store({Item("a page", ContentKind::Html, "<html><body><b>Bold</b><script>alert(1)</script></body></html>"),
           Item("a text", ContentKind::Text)});
    Write(ctx.settings, Keys::DoubleClickOption, 1);
    start();
    auto* edit = window->findChild<QAbstractButton*>("btnEditOpenContent");
    auto* commands = window->findChild<ItemCommands*>("itemCommands");
    auto* menu = window->findChild<ItemMenu*>();
    ASSERT_TRUE(edit && commands && menu && FakeDesktopOpen::last);
    const auto menuEntryEnabled = [menu] {
        menu->pmItemPopup();
        return menu->menu()->findChild<QAction*>("Opencontent1")->isEnabled();
    };

    click("a page");
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(menuEntryEnabled());
    commands->Opencontent1Click();
    GridTableView* table = grid->tableView();
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->currentIndex()).center());
    EXPECT_EQ(FakeDesktopOpen::last->opened, QStringList()) << "nothing was opened";
    EXPECT_FALSE(edit->isChecked());

    click("a text");
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(menuEntryEnabled());
}

// A web address is fetched only when the user chooses its item: a click on its row, a key that moves onto
// it, the hot-key menu or "Load page". Whatever else focuses it (the start, a capture that stores it or
// finds it stored) shows the address and "Load page": a one-time link is not used up by being copied.
TEST_F(PreviewWindow, AWebAddressLoadsOnlyWhenTheUserChoosesIt) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const QString site = "http://127.0.0.1:9/reset?token=1";
    store({Item(site, ContentKind::UrlOrEmail), Item("below", ContentKind::Text), Item("last", ContentKind::Text)});
    start();
    auto* loadPage = window->findChild<QAbstractButton*>("btnLoadPage");
    const auto loaded = [this](const QString& url) {
        return preview->webView()->isVisible() && preview->webView()->requestedUrl() == QUrl(url) &&
               !preview->webView()->localMode();
    };
    const auto asked = [&](const QString& url) {
        return loadPage && loadPage->isVisible() && !preview->webView()->isVisible() &&
               window->findChild<QWidget*>("pnlLoadPage")->findChild<QLabel*>("lblPageAddress")->text() == url;
    };
    ASSERT_EQ(preview->shownItemId(), ids[site]) << "the start focuses the first item";
    EXPECT_TRUE(asked(site)) << "the start only shows the address";
    ASSERT_TRUE(loadPage);
    EXPECT_EQ(loadPage->accessibleName(), loadPage->text());
    EXPECT_EQ(loadPage->text(), "Load page");
    loadPage->click();
    EXPECT_TRUE(loaded(site)) << "Load page";

    const auto capture = [this](const QString& text) {
        Write(ctx.settings, Keys::ClipboardAsSource, true);
        QApplication::clipboard()->setText(text);
    };
    GridTableView* table = grid->tableView();
    struct Case {
        const char* name;
        std::function<void()> focus;
        QString url;
        bool load;
    };
    const QString copied = "http://127.0.0.1:9/sign-in?once=2";
    const std::vector<Case> cases = {
        {"a click on its row", [this, &site] { click(site); }, site, true},
        {"the Up key onto it",
         [this, table] {
             click("below");
             QTest::keyClick(table, Qt::Key_Up);
         },
         site, true},
        {"the Home key onto it",
         [this, table] {
             click("last");
             QTest::keyClick(table, Qt::Key_Home);
         },
         site, true},
        {"the hot-key menu", [this, &site] { window->pasteItem(ids[site]); }, site, true},
        {"a capture of a new address", [&] { capture(copied); }, copied, false},
        {"a capture of the address stored", [&] { capture(site); }, site, false},
        {"a click on the address a capture focused",
         [&] {
             capture(copied);
             (void)QTest::qWaitFor([&] { return asked(copied); }, 5000);
             click(copied);
         },
         copied, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(ctx.settings, Keys::ClipboardAsSource, false);
        click("below");
        ASSERT_FALSE(preview->webView()->isVisible());
        c.focus();
        (void)QTest::qWaitFor([&] { return c.load ? loaded(c.url) : asked(c.url); }, 5000);
        const auto focused = grid->model().table().findById(grid->focusedItemId());
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused->Caption, c.url);
        if (c.load) {
            EXPECT_TRUE(loaded(c.url)) << "the page loads";
        } else {
            EXPECT_TRUE(asked(c.url)) << "the address and Load page show";
            EXPECT_FALSE(loaded(c.url));
        }
    }
}

// A copy reads the item, not the preview: with an office document's conversion still running, the copy button
// and the hot-key paste return at once with the document on the clipboard, and no event runs meanwhile (they
// waited for up to two rebuilds of the preview, events running, before).
TEST_F(PreviewWindow, ACopyDoesNotWaitForThePreview) {
    const QString started = dir.filePath("conversion started"), release = dir.filePath("release the conversion");
    const QString soffice = dir.filePath("soffice");
    {
        QFile script(soffice);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\nwhile [ ! -e '%2' ]; do sleep 0.02; done\nexit 1\n")
                         .arg(started, release)
                         .toUtf8());
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    write("report.docx", "a document");
    store({Item("report.docx", ContentKind::File, ctx.folders.WorkingFolder + "report.docx"),
           Item("other", ContentKind::Text)});
    start();
    preview->setLibreOffice(soffice);
    auto* copyButton = window->findChild<QAbstractButton*>("btnCopyToClipboard");
    ASSERT_TRUE(copyButton);
    const qint32 id = ids["report.docx"];
    const struct {
        const char* name;
        std::function<void()> copy;
    } cases[] = {
        {"the copy button", [&] { copyButton->click(); }},
        {"the hot-key paste", [&] { EXPECT_TRUE(window->pasteItem(id)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::clipboard()->setText("before");
        grid->focusItem(id);
        preview->ShowFocusedItem();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(started), 10000);
        bool eventRan = false;
        QTimer::singleShot(0, [&eventRan] { eventRan = true; });
        c.copy();
        EXPECT_FALSE(eventRan) << "events ran while the copy waited";
        EXPECT_TRUE(preview->isBusy()) << "the conversion still runs";
        const QList<QUrl> urls = QApplication::clipboard()->mimeData()->urls();
        ASSERT_EQ(urls.size(), 1);
        EXPECT_EQ(QFileInfo(urls[0].toLocalFile()).fileName(), "report.docx");
        QTRY_VERIFY(eventRan);
    }
    QFile(release).open(QIODevice::WriteOnly);
    EXPECT_TRUE(preview->waitUntilIdle(20000));
}

// The item commands on a real repository in a temporary folder, with the fake platform and a text viewer
// standing for the preview: in-place editing, typing a new text, copying each kind (offscreen clipboard),
// opening through the desktop, Save As of each kind.
#include "FakeCapture.h"
#include "FakeClock.h"
#include "TempWorkingFolder.h"
#include "capture/CaptureDispatcher.h"
#include "items/ItemCommands.h"
#include "platform/fake/FakeDesktopOpen.h"
#include "platform/fake/FakePlatform.h"
#include "preview/ItemPreviewAccess.h"
#include "repository/FileItems.h"
#include "repository/Repository.h"
#include "repository/ZipArchive.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "test_grid_print.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The preview as the commands see it: a text viewer filled with the focused item's text as the preview shows
// it (a text naming a folder with the folder's listing), kept as it is while held.
class TextPreview : public ItemPreviewAccess {
public:
    explicit TextPreview(Repository& repository) : m_repository(repository) { viewer.setReadOnly(true); }
    void ShowFocusedItem() override {
        ++rebuilds;
        if (m_held) return;
        m_shown = m_repository.currentId();
        if (const auto r = m_repository.table().findById(m_shown)) {
            viewer.setPlainText(QString(r->TheContent).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            if (QFileInfo(r->Caption).isDir()) viewer.append(QStringLiteral("---\nlisting line"));
        }
    }
    void ClearPreview() override {
        if (!m_held) viewer.clear();
    }
    QTextEdit* textViewer() override { return &viewer; }
    QString textViewerRtf() override { return QStringLiteral("{\\rtf1 ") + viewer.toPlainText() + "}"; }
    void showTextViewer() override {}
    qint32 shownItemId() override { return m_held ? m_shown : m_repository.currentId(); }
    void holdViewers(bool held) override {
        if (held && !m_held) m_shown = m_repository.currentId();
        m_held = held;
    }

    QTextEdit viewer;
    int rebuilds = 0;

private:
    Repository& m_repository;
    bool m_held = false;
    qint32 m_shown = 0;
};

struct ItemCommandsTest : ::testing::Test {
    TempWorkingFolder temp;
    IniObject settings;
    FakeClock clock;
    ItemSourceInfo source;
    std::unique_ptr<Repository> repository;
    FakeCaptureStore store;
    FakeCaptureHost host;
    std::unique_ptr<CaptureDispatcher> dispatcher;
    FakePlatform platform;
    FakeDesktopOpen desktop;
    std::unique_ptr<TextPreview> preview;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ItemCommands> commands;
    QStringList status;

    void SetUp() override {
        repository = std::make_unique<Repository>(temp.folders, settings, clock, source);
        QString error;
        ASSERT_TRUE(repository->LoadItemTable(&error)) << error.toStdString();
        dispatcher = std::make_unique<CaptureDispatcher>(settings, temp.folders.SettingsFolder, store, host);
        preview = std::make_unique<TextPreview>(*repository);
        window = std::make_unique<QWidget>();
        commands = std::make_unique<ItemCommands>(*repository, settings, platform, *dispatcher, desktop, window.get());
        commands->setPreview(preview.get());
        commands->setShowMessages(false);
        QObject::connect(commands.get(), &ItemCommands::statusMessage, [this](const QString& s) { status << s; });
    }
    void TearDown() override {
        commands.reset();
        window.reset();
    }

    qint32 add(const QString& content, qint32 kind, const QString& caption = {}) {
        const Repository::AddResult r = repository->AddItem(content, kind, caption);
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        return r.id;
    }
    ItemRecord record(qint32 id) { return *repository->table().recordById(id); }
    QString working(const QString& name) const { return temp.folders.WorkingFolder + name; }
    static const QMimeData* clipboard() { return QApplication::clipboard()->mimeData(QClipboard::Clipboard); }
};

TEST_F(ItemCommandsTest, InPlaceEditSavedCancelledAndBlankKeepsTheOldText) {
    const qint32 id = add(QStringLiteral("old text\r\n"), ContentKind::Text);
    repository->setCurrentId(id);
    QToolButton* edit = commands->editOpenButton();

    // Saved: the button goes down, the text changes, the button goes up. Blanks the user typed are kept.
    edit->click();
    ASSERT_TRUE(edit->isChecked());
    EXPECT_FALSE(preview->viewer.isReadOnly());
    EXPECT_EQ(status.last(), QStringLiteral("Press the button again when done, to save the changes"));
    preview->viewer.setPlainText(QStringLiteral("new first line\nsecond  "));
    edit->click();
    EXPECT_TRUE(preview->viewer.isReadOnly());
    EXPECT_EQ(record(id).TheContent, QStringLiteral("new first line\r\nsecond  \r\n"));
    EXPECT_EQ(record(id).Caption, QStringLiteral("new first line"));
    EXPECT_DOUBLE_EQ(record(id).ItemSize, 26.0 / 1024.0);
    // And it reached the item file.
    const auto stored = Repository::ReadItemTable(temp.folders.SettingsFolder).rows;
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->TheContent, QStringLiteral("new first line\r\nsecond  \r\n"));

    // Ended by a click in the grid: what was typed is stored, as by the second press, and the button goes up.
    edit->click();
    preview->viewer.setPlainText(QStringLiteral("clicked away"));
    commands->GridMouseDown();
    EXPECT_FALSE(edit->isChecked());
    EXPECT_TRUE(preview->viewer.isReadOnly());
    EXPECT_EQ(record(id).TheContent, QStringLiteral("clicked away\r\n"));
    commands->SaveEditedItem(); // nothing is open any more: nothing changes
    EXPECT_EQ(record(id).TheContent, QStringLiteral("clicked away\r\n"));

    // Only blanks: the old content stays.
    edit->click();
    preview->viewer.setPlainText(QStringLiteral(" \n\t "));
    edit->click();
    EXPECT_EQ(record(id).TheContent, QStringLiteral("clicked away\r\n"));
}

// What the user sees in the viewer and types there is what is stored, in the stored text's own line-end
// convention; what the user left alone keeps its characters exactly.
TEST_F(ItemCommandsTest, AnEditStoresTheTextAsSeenAndTyped) {
    const QString folder = QDir::tempPath();
    const auto typeAtEnd = [](const QString& keys) {
        return [keys](QTextEdit* viewer) {
            QTest::keyClick(viewer, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(viewer, keys);
        };
    };
    struct Case {
        const char* name;
        QString stored;
        std::function<void(QTextEdit*)> edit;
        QString expected;
        QString caption;
    };
    const std::vector<Case> cases = {
        {"the closing line break is not shown as an empty line", "text\r\n", typeAtEnd(" XYZ"), "text XYZ\r\n",
         "text XYZ"},
        {"a line typed takes the text's own line end", "a\nb\n",
         [](QTextEdit* viewer) {
             QTest::keyClick(viewer, Qt::Key_End, Qt::ControlModifier);
             QTest::keyClick(viewer, Qt::Key_Return);
             QTest::keyClicks(viewer, "c");
         },
         "a\nb\nc\n", "a"},
        {"a text without a closing break gets none", "abc", typeAtEnd("d"), "abcd", "abcd"},
        {"no-break spaces and separators stay as stored", QString::fromUtf16(u"a\u00a0b\u2028c\u2029d\r\n"),
         typeAtEnd("!"), QString::fromUtf16(u"a\u00a0b\u2028c\u2029d!\r\n"),
         QString::fromUtf16(u"a\u00a0b\u2028c\u2029d!")},
        {"a text whose first line names a folder keeps all its lines", folder + "\r\nsecond line\r\nthird\r\n",
         typeAtEnd("!"), folder + "\r\nsecond line\r\nthird!\r\n", folder},
        {"the caption is cut before an emoji, not inside it", "short\r\n",
         [](QTextEdit* viewer) {
             viewer->selectAll();
             viewer->textCursor().insertText(QString(254, u'x') + QString::fromUtf16(u"\U0001F600 tail"));
         },
         QString(254, u'x') + QString::fromUtf16(u"\U0001F600 tail\r\n"), QString(254, u'x')},
    };
    QToolButton* edit = commands->editOpenButton();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint32 id = add(c.stored, ContentKind::Text);
        repository->setCurrentId(id);
        edit->click();
        ASSERT_FALSE(preview->viewer.isReadOnly());
        c.edit(&preview->viewer);
        edit->click();
        EXPECT_EQ(record(id).TheContent, c.expected);
        EXPECT_EQ(record(id).Caption, c.caption);
    }
}

// A rich text holding parts that an edit here cannot keep: the user is told before the edit starts, and may
// leave the item as it is.
TEST_F(ItemCommandsTest, EditingRichTextThatLosesPartsAsksFirst) {
    struct Case {
        const char* name;
        QString rtf;
        QString mentioned; // what the question names; empty: no question
    };
    const std::vector<Case> cases = {
        {"a picture", "{\\rtf1 before {\\pict\\pngblip 89504e47} after\\par}", "pictures"},
        {"a table", "{\\rtf1 \\trowd\\cellx1000 one\\cell two\\cell\\row}", "tables"},
        {"a link", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://127.0.0.1/\"}{\\fldrslt site}}\\par}", "links"},
        {"text and formatting only", "{\\rtf1 {\\b bold} plain\\par}", ""},
    };
    QToolButton* edit = commands->editOpenButton();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint32 id = add(c.rtf, ContentKind::RichText, QStringLiteral("rich"));
        repository->setCurrentId(id);
        QString question;
        commands->m_askEditRichText = [&](const QString& q) {
            question = q;
            return false;
        };
        edit->click();
        EXPECT_EQ(question.isEmpty(), c.mentioned.isEmpty()) << question.toStdString();
        if (!question.isEmpty()) {
            EXPECT_TRUE(question.contains(c.mentioned)) << question.toStdString();
            EXPECT_FALSE(edit->isChecked()) << "answered No: no edit";
            EXPECT_TRUE(preview->viewer.isReadOnly());
            commands->m_askEditRichText = [](const QString&) { return true; };
            edit->click();
        }
        ASSERT_TRUE(edit->isChecked());
        EXPECT_FALSE(preview->viewer.isReadOnly());
        edit->click();
        EXPECT_EQ(record(id).TheContent, c.rtf) << "nothing typed: the rich text stays as copied";
    }
}

TEST_F(ItemCommandsTest, RichTextStoresTheEditedSourceAndKeepsItsCaption) {
    const qint32 rtf = add(QStringLiteral("{\\rtf1 old}"), ContentKind::RichText, QStringLiteral("old"));
    repository->setCurrentId(rtf);
    commands->editOpenButton()->click();
    preview->viewer.selectAll();
    QTest::keyClicks(&preview->viewer, "edited");
    commands->editOpenButton()->click();
    EXPECT_EQ(record(rtf).TheContent, QStringLiteral("{\\rtf1 edited}"));
    EXPECT_EQ(record(rtf).Caption, QStringLiteral("old"));
}

// Whatever moves the focus while an item is edited, the second press stores the edit into the item it began
// on (and does not open the item focused now).
TEST_F(ItemCommandsTest, AnEditIsStoredIntoItsItemWhereverTheFocusMoved) {
    ASSERT_TRUE(QDir().mkpath(working("folder item")));
    QFile photo(working("photo.png"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly) && photo.write("not really a picture") > 0);
    photo.close();
    const qint32 picture = add(working("photo.png"), ContentKind::Image);
    const qint32 folder = add(working("folder item"), ContentKind::Folder);
    struct Case {
        const char* name;
        std::function<void()> move;
    };
    const std::vector<Case> cases = {
        {"a picture captured and focused", [&] { repository->setCurrentId(picture); }},
        {"a copy from the hot-key menu", [&] { commands->CopyToClipboard(folder, CopySender::HotKeyMenu); }},
        {"a copy from the sidebar", [&] { commands->CopyToClipboard(picture, CopySender::Sidebar); }},
        {"nothing focused", [&] { commands->setFocusedItemSource([] { return 0; }); }},
    };
    QToolButton* edit = commands->editOpenButton();
    commands->m_askPicture = [] { return QMessageBox::No; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commands->setFocusedItemSource([this] { return repository->currentId(); });
        const qint32 id = add(QStringLiteral("%1\r\n").arg(c.name), ContentKind::Text);
        repository->setCurrentId(id);
        edit->click();
        ASSERT_FALSE(preview->viewer.isReadOnly());
        QTest::keyClick(&preview->viewer, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(&preview->viewer, ", edited");
        c.move();
        const int opened = int(desktop.opened.size());
        edit->click();
        EXPECT_EQ(record(id).TheContent, QStringLiteral("%1, edited\r\n").arg(c.name));
        EXPECT_TRUE(preview->viewer.isReadOnly());
        EXPECT_FALSE(edit->isChecked());
        EXPECT_EQ(int(desktop.opened.size()), opened) << "the focused item was not opened";
        EXPECT_EQ(status.last(), QStringLiteral("The edit was saved into \"%1, edited\"").arg(c.name));
    }
}

TEST_F(ItemCommandsTest, AddTextItemPutsTheTypedTextOnTheClipboardForCapture) {
    // This local hides the fixture's add() for the rest of the test.
    QToolButton* add = commands->addTextButton();
    add->click();
    ASSERT_TRUE(add->isChecked());
    EXPECT_FALSE(preview->viewer.isReadOnly());
    preview->viewer.setPlainText(QStringLiteral("  typed note \n"));
    add->click();
    EXPECT_TRUE(preview->viewer.isReadOnly());
    ASSERT_TRUE(clipboard());
    // The typed text is trimmed at both ends and, unlike an edited item, gets no closing line
    // break.
    EXPECT_EQ(clipboard()->text(), QStringLiteral("typed note"));
    EXPECT_FALSE(dispatcher->copyFromWithin()); // the capture stores it as a new item

    // Blanks only: nothing goes to the clipboard, the preview comes back.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // Remembered because the earlier steps may have rebuilt the preview already; a higher count
    // afterwards shows that giving up the typing brought the item's view back.
    const int rebuilds = preview->rebuilds;
    add->click();
    preview->viewer.setPlainText(QStringLiteral("   "));
    add->click();
    EXPECT_EQ(clipboard()->text(), QStringLiteral("before"));
    EXPECT_GT(preview->rebuilds, rebuilds);
}

// The plain text beside a copied-back HTML item is the text a browser gives for that HTML: cells separated by
// tabs, a picture as its alt text, one blank line between paragraphs, no blanks at the ends of lines.
TEST_F(ItemCommandsTest, CopiedBackHtmlOffersTheTextABrowserGives) {
    const QString block =
        QStringLiteral("Version:0.9\r\n<html><body><!--StartFragment--><h2>Prices</h2><table><tr><td>Apple "
                       "</td><td>3</td></tr><tr><td><img src=\"p.png\" alt=\"Pear\"></td><td>5</td></tr></table>"
                       "<p>Fresh\r\ntoday <img src=\"x.png\"></p><!--EndFragment--></body></html>\r\n");
    const qint32 html = add(block, ContentKind::Html, QStringLiteral("Prices"));
    ASSERT_TRUE(commands->CopyToClipboard(html, CopySender::CopyButton).ok());
    EXPECT_EQ(clipboard()->text(), QStringLiteral("Prices\n\nApple\t3\nPear\t5\n\nFresh today"));
    dispatcher->clearCopyFromWithin();
}

TEST_F(ItemCommandsTest, CopyPutsEachKindInItsFormatsAndMarksTheProgramsOwnCopies) {
    const qint32 text = add(QStringLiteral("line one\r\nline two\r\n"), ContentKind::Text);
    CopyResult r = commands->CopyToClipboard(text, CopySender::CopyButton);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(clipboard()->text(), QStringLiteral("line one\nline two"));
    EXPECT_FALSE(dispatcher->copyFromWithin());
    EXPECT_EQ(repository->currentId(), text);

    const QString block = QStringLiteral("Version:0.9\r\nStartHTML:0000000105\r\n<html><body><!--StartFragment-->"
                                         "<b>Bold</b> text<!--EndFragment--></body></html>\r\n");
    const qint32 html = add(block, ContentKind::Html, QStringLiteral("Bold text"));
    ASSERT_TRUE(commands->CopyToClipboard(html, CopySender::CopyButton).ok());
    EXPECT_EQ(clipboard()->html(), QStringLiteral("<b>Bold</b> text"));
    EXPECT_EQ(clipboard()->text(), QStringLiteral("Bold text"));
    EXPECT_TRUE(dispatcher->copyFromWithin());
    dispatcher->clearCopyFromWithin();

    const qint32 rtf = add(QStringLiteral("{\\rtf1 Rich\\par}"), ContentKind::RichText, QStringLiteral("Rich"));
    ASSERT_TRUE(commands->CopyToClipboard(rtf, CopySender::CopyButton).ok());
    EXPECT_EQ(clipboard()->data(QStringLiteral("text/rtf")), QByteArray("{\\rtf1 Rich\\par}"));
    EXPECT_EQ(clipboard()->text(), QStringLiteral("Rich"));
    EXPECT_TRUE(dispatcher->copyFromWithin());
    dispatcher->clearCopyFromWithin();

    TempWorkingFolder::WriteBytes(working("notes.txt"), "stored notes");
    const qint32 file = add(working("notes.txt"), 9, QStringLiteral("notes.txt"));
    ASSERT_TRUE(commands->CopyToClipboard(file, CopySender::CopyButton).ok());
    // A copy of the stored file, which stays its owner's only.
    const QString handedOver = temp.folders.SettingsFolder + "unziptoclip/notes.txt";
    ASSERT_EQ(clipboard()->urls().size(), 1);
    EXPECT_EQ(clipboard()->urls().first().toLocalFile(), handedOver);
    EXPECT_EQ(TempWorkingFolder::ReadBytes(handedOver), "stored notes");
    EXPECT_EQ(clipboard()->data(QStringLiteral("x-special/gnome-copied-files")),
              "copy\n" + QUrl::fromLocalFile(handedOver).toEncoded());
    EXPECT_EQ(clipboard()->data(QStringLiteral("application/x-kde-cutselection")), QByteArray("0"));
    EXPECT_TRUE(dispatcher->copyFromWithin());
    dispatcher->clearCopyFromWithin();

    // A picture: the image with GraphicsStore 1, the file with 2, Cancel leaves the clipboard alone.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(working("image1.jpg"), "JPG", 100));
    const qint32 image = add(working("image1.jpg"), ContentKind::Image, QStringLiteral("image1.jpg"));
    Write(settings, Keys::GraphicsStore, 1);
    ASSERT_TRUE(commands->CopyToClipboard(image, CopySender::CopyButton).ok());
    EXPECT_EQ(qvariant_cast<QImage>(clipboard()->imageData()).size(), QSize(4, 3));
    Write(settings, Keys::GraphicsStore, 2);
    ASSERT_TRUE(commands->CopyToClipboard(image, CopySender::CopyButton).ok());
    const QString imageFile = temp.folders.SettingsFolder + "unziptoclip/image1.jpg";
    EXPECT_EQ(clipboard()->urls().value(0).toLocalFile(), imageFile);
    Write(settings, Keys::GraphicsStore, 0);
    commands->m_askPicture = [] { return QMessageBox::Cancel; };
    EXPECT_EQ(commands->CopyToClipboard(image, CopySender::CopyButton).status, CopyResult::Status::Cancelled);
    EXPECT_EQ(clipboard()->urls().value(0).toLocalFile(), imageFile);
    EXPECT_EQ(preview->rebuilds, 0) << "a copy reads the item, never the preview";
    // From the hot-key menu: the image unless a file manager (or nothing known) is in front.
    platform.foregroundExe = QStringLiteral("nautilus");
    ASSERT_TRUE(commands->CopyToClipboard(image, CopySender::HotKeyMenu).ok());
    EXPECT_EQ(clipboard()->urls().size(), 1);
    platform.foregroundExe = QStringLiteral("gimp");
    ASSERT_TRUE(commands->CopyToClipboard(image, CopySender::HotKeyMenu).ok());
    EXPECT_TRUE(clipboard()->hasImage());
    dispatcher->clearCopyFromWithin();

    // A vanished stored file: a clear error, the clipboard and the item as they were.
    QFile::remove(working("notes.txt"));
    r = commands->CopyToClipboard(file, CopySender::CopyButton);
    EXPECT_EQ(r.status, CopyResult::Status::Failed);
    EXPECT_TRUE(r.error.contains(QStringLiteral("notes.txt"))) << r.error.toStdString();
    EXPECT_TRUE(clipboard()->hasImage());
    EXPECT_FALSE(dispatcher->copyFromWithin());
    EXPECT_TRUE(repository->table().findById(file));
    // An unknown ID.
    EXPECT_EQ(commands->CopyToClipboard(9999, CopySender::CopyButton).status, CopyResult::Status::NoItem);
    EXPECT_EQ(commands->RunScriptCommand("copy 9999").left(7), QByteArray("error: "));
    EXPECT_EQ(commands->RunScriptCommand("copy " + QByteArray::number(text)), QByteArray("ok"));
}

TEST_F(ItemCommandsTest, OpenGoesThroughTheDesktop) {
    const qint32 url = add(QStringLiteral("www.example.org\r\n"), ContentKind::UrlOrEmail);
    repository->setCurrentId(url);
    commands->editOpenButton()->click();
    EXPECT_FALSE(commands->editOpenButton()->isChecked()); // released after opening
    ASSERT_EQ(desktop.openedUrls.size(), 1);
    EXPECT_EQ(desktop.openedUrls.last(), QUrl(QStringLiteral("http://www.example.org")));

    const qint32 mail = add(QStringLiteral("ann@example.org\r\n"), ContentKind::UrlOrEmail);
    repository->setCurrentId(mail);
    commands->OpenOrEditItem();
    EXPECT_EQ(desktop.openedUrls.last(), QUrl(QStringLiteral("mailto:ann@example.org")));

    // A text file without a program for its extension opens in the text editor, others by their program.
    TempWorkingFolder::WriteBytes(working("notes.log2"), "text");
    TempWorkingFolder::WriteBytes(working("notes.txt"), "text");
    const qint32 odd = add(working("notes.log2"), 9, QStringLiteral("notes.log2"));
    const qint32 txt = add(working("notes.txt"), 9, QStringLiteral("notes.txt"));
    desktop.extensionsWithProgram = {QStringLiteral(".txt")};
    repository->setCurrentId(odd);
    commands->OpenOrEditItem();
    repository->setCurrentId(txt);
    commands->OpenOrEditItem();
    EXPECT_EQ(desktop.editedFiles, QStringList{working("notes.log2")});
    EXPECT_EQ(desktop.openedUrls.last(), QUrl::fromLocalFile(working("notes.txt")));

    // Zipped: the archive is extracted into the temporary folder first.
    Write(settings, Keys::ZipFolder, true);
    TempWorkingFolder::WriteBytes(temp.folders.TempFolder + "src/z.txt", "zipped");
    QString error;
    ASSERT_TRUE(ZipArchive::ZipFile(temp.folders.TempFolder + "src/z.txt", working("z.txt-File.zip"), "z.txt", &error));
    const qint32 zipped = add(working("z.txt"), 9, QStringLiteral("z.txt"));
    repository->setCurrentId(zipped);
    commands->OpenOrEditItem();
    EXPECT_EQ(desktop.openedUrls.last(), QUrl::fromLocalFile(temp.folders.TempFolder + "z.txt"));
    EXPECT_EQ(TempWorkingFolder::ReadBytes(temp.folders.TempFolder + "z.txt"), "zipped");
}

// When the desktop has no program for an item, Open says so (it did nothing before) and offers Save Item As;
// answering Yes saves the item, No leaves it. Each kind of item, and a text file that has no text editor.
TEST_F(ItemCommandsTest, OpenWithoutAProgramSaysSoAndOffersSaveItemAs) {
    QTemporaryDir target;
    TempWorkingFolder::WriteBytes(working("report.xyz"), QByteArray("\x01\x02binary", 8));
    TempWorkingFolder::WriteBytes(working("notes.log2"), "text");
    TempWorkingFolder::WriteBytes(working("Tree/a.txt"), "a");
    struct Case {
        const char* name;
        qint32 id;
        bool noPrograms;   // the desktop opens nothing
        bool noTextEditor; // the desktop has no text editor
        QString told;      // the status text; empty: opened
        bool saveInstead;  // the answer to the offer
        QString saved;     // what Save Item As wrote
    };
    const Case cases[] = {
        {"a file with a program", add(working("report.xyz"), 9, "report.xyz"), false, false, {}, false, {}},
        {"a file without one, saved instead", add(working("report.xyz"), 9, "report.xyz"), true, false,
         "No program is set to open report.xyz", true, "report.xyz"},
        {"a folder without one, not saved",
         add(working("Tree"), ContentKind::Folder, "Tree"),
         true,
         false,
         "No program is set to open Tree",
         false,
         {}},
        {"a text file without a text editor",
         add(working("notes.log2"), 9, "notes.log2"),
         false,
         true,
         "No program is set to open notes.log2",
         false,
         {}},
        {"a web address without a browser",
         add("www.example.org\r\n", ContentKind::UrlOrEmail),
         true,
         false,
         "No program is set to open www.example.org",
         false,
         {}},
        {"an e-mail address without a mail program",
         add("ann@example.org\r\n", ContentKind::UrlOrEmail),
         true,
         false,
         "No program is set to open ann@example.org",
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.programs = !c.noPrograms;
        desktop.textEditor = !c.noTextEditor;
        desktop.opened.clear();
        status.clear();
        QStringList asked;
        commands->m_askSaveInstead = [&](const QString& question) {
            asked << question;
            return c.saveInstead;
        };
        QStringList chosen;
        commands->m_chooseFile = [&](const QString& suggested) {
            chosen << suggested;
            return target.filePath(suggested);
        };
        repository->setCurrentId(c.id);
        commands->OpenOrEditItem();
        if (c.told.isEmpty()) {
            EXPECT_EQ(desktop.opened.size(), 1);
            EXPECT_TRUE(asked.isEmpty());
            continue;
        }
        EXPECT_TRUE(desktop.opened.isEmpty());
        ASSERT_FALSE(status.isEmpty());
        EXPECT_EQ(status.first(), c.told);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked.first().startsWith(c.told + ".")) << asked.first().toStdString();
        EXPECT_TRUE(asked.first().contains("Save Item As"));
        EXPECT_EQ(chosen.size(), c.saveInstead ? 1 : 0);
        if (!c.saved.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(target.filePath(c.saved)));
        }
    }
}

TEST_F(ItemCommandsTest, SaveAsWritesEachKind) {
    QTemporaryDir target;
    const QString out = target.path() + "/";
    QString chosen;
    commands->m_chooseFile = [&](const QString& suggested) { return chosen.isEmpty() ? out + suggested : chosen; };
    const auto saveAs = [&](qint32 id, const QString& name = {}) {
        repository->setCurrentId(id);
        chosen = name.isEmpty() ? QString() : out + name;
        return commands->btnSaveAsClick();
    };

    ASSERT_TRUE(saveAs(add(QStringLiteral("Grüße\r\nline 2\r\n"), ContentKind::Text)));
    EXPECT_EQ(TempWorkingFolder::ReadBytes(out + "Clipboard.txt"), QString("Grüße\nline 2\n").toUtf8());
    EXPECT_EQ(status.last(), QStringLiteral("The item was saved successfully"));

    ASSERT_TRUE(saveAs(add(QStringLiteral("https://www.example.org/docs\r\n"), ContentKind::UrlOrEmail)));
    EXPECT_EQ(TempWorkingFolder::ReadBytes(out + "example.org.desktop"),
              "[Desktop Entry]\nVersion=1.0\nType=Link\nName=example.org\nURL=https://www.example.org/docs\n");
    ASSERT_TRUE(saveAs(add(QStringLiteral("Ann <ann@example.org>\r\n"), ContentKind::UrlOrEmail)));
    EXPECT_TRUE(
        TempWorkingFolder::ReadBytes(out + "ann@example.org.desktop").contains("URL=mailto:Ann <ann@example.org>\n"));

    const QString block = QStringLiteral("Version:0.9\r\n<html><body><p>Page</p></body></html>\r\n");
    ASSERT_TRUE(saveAs(add(block, ContentKind::Html, QStringLiteral("Page"))));
    EXPECT_EQ(TempWorkingFolder::ReadBytes(out + "Clipboard.html"), "<html><body><p>Page</p></body></html>");

    ASSERT_TRUE(saveAs(add(QStringLiteral("{\\rtf1 doc}"), ContentKind::RichText, QStringLiteral("doc"))));
    EXPECT_EQ(TempWorkingFolder::ReadBytes(out + "RichText.rtf"), "{\\rtf1 doc}");

    TempWorkingFolder::WriteBytes(working("photo.png"), "png bytes");
    const qint32 file = add(working("photo.png"), 9, QStringLiteral("photo.png"));
    ASSERT_TRUE(saveAs(file));
    EXPECT_EQ(TempWorkingFolder::ReadBytes(out + "photo.png"), "png bytes");

    // Overwrite answered No keeps the file; Yes replaces it.
    TempWorkingFolder::WriteBytes(working("photo.png"), "new bytes");
    commands->m_askOverwrite = [](const QString&) { return QMessageBox::No; };
    EXPECT_FALSE(saveAs(file));
    EXPECT_EQ(TempWorkingFolder::ReadBytes(out + "photo.png"), "png bytes");
    commands->m_askOverwrite = [](const QString&) { return QMessageBox::Yes; };
    ASSERT_TRUE(saveAs(file));
    EXPECT_EQ(TempWorkingFolder::ReadBytes(out + "photo.png"), "new bytes");

    // A folder item: its tree copied under the chosen name.
    TempWorkingFolder::WriteBytes(working("Tree/sub/a.txt"), "a");
    const qint32 folder = add(working("Tree"), ContentKind::Folder, QStringLiteral("Tree"));
    commands->m_chooseFolder = [&](const QString& suggested) { return target.filePath(suggested); };
    repository->setCurrentId(folder);
    ASSERT_TRUE(commands->btnSaveAsClick());
    EXPECT_EQ(TempWorkingFolder::ReadBytes(out + "Tree/sub/a.txt"), "a");

    // A folder that cannot be written: a clear message, nothing reported as saved, the item untouched.
    status.clear();
    // (A file standing where the folder should be: no user, not even root, can write below it.)
    repository->setCurrentId(file);
    commands->m_chooseFile = [&](const QString&) { return out + "Clipboard.txt/photo.png"; };
    EXPECT_FALSE(commands->btnSaveAsClick());
    ASSERT_FALSE(status.isEmpty());
    EXPECT_TRUE(status.last().startsWith(QStringLiteral("The item was not saved"))) << status.last().toStdString();
    EXPECT_EQ(TempWorkingFolder::ReadBytes(working("photo.png")), "new bytes");
}

} // namespace

namespace {
mode_t ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : mode_t(01000);
}
void SetMode(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}
QStringList ClipboardPaths() {
    QStringList paths;
    for (const QUrl& url : QApplication::clipboard()->mimeData()->urls())
        paths << url.toLocalFile();
    return paths;
}
} // namespace

// A file or folder copied back goes to the clipboard as a copy under the name and with the permission bits it
// had where it came from (a paste in a file manager gives the user the file back), also when it was stored
// under a numbered name because its name was taken, in both storage modes and after a restart; the stored
// copy stays its owner's only.
TEST_F(ItemCommandsTest, FilesGoBackUnderTheirOwnNameWithTheirPermissionBits) {
    QTemporaryDir outside;
    const QString src = outside.path() + "/";
    const struct {
        const char* name;
        bool zipped;
        QString path;        // the file or folder copied, below src
        QString storedName;  // its item's Caption
        QStringList entries; // checked below the copy: relative path and bits
        QList<mode_t> modes;
    } cases[] = {
        {"a file", false, "A/notes.txt", "notes.txt", {""}, {0644}},
        {"a file of the same name from another folder", false, "B/notes.txt", "notes1.txt", {""}, {0640}},
        {"a program", false, "A/run.sh", "run.sh", {""}, {0755}},
        {"a folder", false, "A/Tree", "Tree", {"", "sub", "sub/x.txt", "ro.txt"}, {0755, 0750, 0664, 0444}},
        {"a folder of the same name from another folder", false, "B/Tree", "Tree1", {"", "y.txt"}, {0711, 0604}},
        {"zipped, a file", true, "C/report.txt", "report.txt", {""}, {0644}},
        {"zipped, the same name from another folder", true, "D/report.txt", "report1.txt", {""}, {0755}},
        {"zipped, a folder", true, "C/Docs", "Docs", {"", "in/z.txt"}, {0755, 0444}},
    };
    for (const auto& c : cases) {
        for (qsizetype i = 0; i < c.entries.size(); ++i) {
            const QString path = src + c.path + (c.entries[i].isEmpty() ? "" : "/" + c.entries[i]);
            if (c.entries[i].contains('.') || (i == 0 && c.path.contains('.')))
                TempWorkingFolder::WriteBytes(path, c.name);
            else
                QDir().mkpath(path);
        }
    }
    for (const auto& c : cases) // the bits once everything is written (a folder may forbid writing)
        for (qsizetype i = c.entries.size() - 1; i >= 0; --i)
            SetMode(src + c.path + (c.entries[i].isEmpty() ? "" : "/" + c.entries[i]), c.modes[i]);

    ASSERT_TRUE(SaveSettings(temp.folders.SettingsFolder, settings));
    ASSERT_TRUE(repository->LoadRepository(true)); // with the icons that tell file items
    FileItems files(*repository, settings);
    QHash<QString, qint32> ids;
    for (const auto& c : cases) {
        Write(settings, Keys::ZipFolder, c.zipped);
        const AddFileResult r = files.AddFileItem(src + c.path, false, {});
        ASSERT_TRUE(r.handled && r.error.isEmpty()) << c.name << ": " << r.error.toStdString();
        ASSERT_EQ(record(repository->currentId()).Caption.toStdString(), c.storedName.toStdString()) << c.name;
        ids[c.name] = repository->currentId();
    }
    // A restart: the bits come from the data folder, not from memory.
    commands.reset();
    repository = std::make_unique<Repository>(temp.folders, settings, clock, source);
    ASSERT_TRUE(repository->LoadRepository(true));
    commands = std::make_unique<ItemCommands>(*repository, settings, platform, *dispatcher, desktop, window.get());
    commands->setShowMessages(false);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(settings, Keys::ZipFolder, c.zipped);
        const ItemRecord& item = record(ids[c.name]);
        EXPECT_EQ(item.TheContent, src + c.path) << "the real source is recorded";
        const CopyResult r = commands->CopyToClipboard(item.ID, CopySender::CopyButton);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        const QStringList paths = ClipboardPaths();
        ASSERT_EQ(paths.size(), 1);
        EXPECT_EQ(QFileInfo(paths[0]).fileName(), QFileInfo(c.path).fileName());
        for (qsizetype i = 0; i < c.entries.size(); ++i) {
            const QString entry = c.entries[i].isEmpty() ? "" : "/" + c.entries[i];
            EXPECT_EQ(ModeOf(paths[0] + entry), c.modes[i]) << c.entries[i].toStdString();
            if (QFileInfo(paths[0] + entry).isFile()) {
                EXPECT_EQ(TempWorkingFolder::ReadBytes(paths[0] + entry), QByteArray(c.name));
            }
        }
        if (!c.zipped) {
            EXPECT_EQ(ModeOf(working(c.storedName)), QFileInfo(working(c.storedName)).isDir() ? 0700 : 0600)
                << "the stored copy stays private";
        }
        dispatcher->clearCopyFromWithin();
    }
}

// Several file and folder items selected and copied go on the clipboard together, each under its own name
// (two of one name each in a folder of its own); with a text focused, or a single file item selected, the
// focused item is copied alone.
TEST_F(ItemCommandsTest, SelectedFileItemsAreCopiedTogether) {
    QTemporaryDir outside;
    const QString src = outside.path() + "/";
    for (const char* path : {"A/a.txt", "B/a.txt", "A/Tree/t.txt", "A/photo.png"})
        TempWorkingFolder::WriteBytes(src + path, path);
    ASSERT_TRUE(SaveSettings(temp.folders.SettingsFolder, settings));
    ASSERT_TRUE(repository->LoadRepository(true)); // with the icons that tell file items
    FileItems files(*repository, settings);
    QHash<QString, qint32> ids;
    for (const char* path : {"A/a.txt", "B/a.txt", "A/Tree", "A/photo.png"}) {
        ASSERT_TRUE(files.AddFileItem(src + path, false, {}).handled) << path;
        ids[path] = repository->currentId();
    }
    ids["text"] = add(QStringLiteral("a text\r\n"), ContentKind::Text);
    QList<qint32> selected;
    qint32 focused = 0;
    commands->setFocusedItemSource([&] { return focused; });
    commands->setSelectedItemsSource([&] { return selected; });

    const struct {
        const char* name;
        QStringList selection;
        QString focus;
        QStringList copied; // the sources of the files on the clipboard; empty: the text
    } cases[] = {
        {"three file and folder items",
         {"A/a.txt", "A/Tree", "A/photo.png"},
         "A/Tree",
         {"A/a.txt", "A/Tree", "A/photo.png"}},
        {"two of one name", {"A/a.txt", "B/a.txt"}, "A/a.txt", {"A/a.txt", "B/a.txt"}},
        {"files and a text, a file focused", {"A/a.txt", "text", "B/a.txt"}, "B/a.txt", {"A/a.txt", "B/a.txt"}},
        {"files and a text, the text focused", {"A/a.txt", "text", "B/a.txt"}, "text", {}},
        {"one file", {"B/a.txt"}, "B/a.txt", {"B/a.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selected.clear();
        for (const QString& name : c.selection)
            selected << ids[name];
        focused = ids[c.focus];
        ASSERT_TRUE(commands->CopyCurrentToClipboard().ok());
        dispatcher->clearCopyFromWithin();
        if (c.copied.isEmpty()) {
            EXPECT_EQ(clipboard()->text(), QStringLiteral("a text"));
            continue;
        }
        const QStringList paths = ClipboardPaths();
        ASSERT_EQ(paths.size(), c.copied.size());
        for (qsizetype i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(QFileInfo(paths[i]).fileName(), QFileInfo(c.copied[i]).fileName());
            const QString inside = QFileInfo(paths[i]).isDir() ? "/t.txt" : "";
            EXPECT_EQ(TempWorkingFolder::ReadBytes(paths[i] + inside),
                      (c.copied[i] + (inside.isEmpty() ? "" : "/t.txt")).toUtf8());
        }
        EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), paths.size());
        QByteArray gnome = "copy";
        for (const QString& path : paths)
            gnome += "\n" + QUrl::fromLocalFile(path).toEncoded();
        EXPECT_EQ(clipboard()->data(QStringLiteral("x-special/gnome-copied-files")), gnome);
    }
}

// Save Item As of a folder item in the dialog itself: the user types the name of a folder that does not exist
// yet (a folder chooser refused it with "Directory not found"), and the folder is written under that name.
TEST_F(ItemCommandsTest, SaveAsOfAFolderTakesANewFoldersNameTypedInTheDialog) {
    QTemporaryDir target;
    TempWorkingFolder::WriteBytes(working("Holiday/photos/p1.jpg"), "p1");
    const qint32 folder = add(working("Holiday"), ContentKind::Folder, QStringLiteral("Holiday"));
    repository->setCurrentId(folder);
    const QString typed = target.filePath("Holiday 2026 copy");
    QString offered;
    QTimer typeName;
    QObject::connect(&typeName, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!name) return;
        typeName.stop();
        offered = name->text();
        name->setText(typed);
        QTest::keyClick(name, Qt::Key_Return);
    });
    typeName.start(20);
    QTimer::singleShot(10000, [] { // a dialog still open after that fails the test instead of hanging it
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    EXPECT_TRUE(commands->btnSaveAsClick());
    EXPECT_EQ(offered, "Holiday") << "the item's name is offered";
    EXPECT_EQ(TempWorkingFolder::ReadBytes(typed + "/photos/p1.jpg"), "p1");
    EXPECT_FALSE(QFileInfo::exists(target.filePath("Holiday")));
}

#include "FakeClock.h"
#include "LocalHttpServer.h"
#include "capture/ShellChangeFilter.h"
#include "common/AppFolders.h"
#include "i18n/TranslationDownloads.h"
#include "i18n/TranslationsTab.h"
#include "main/fMain.h"
#include "online/SecureConnection.h"
#include "platform/fake/FakeNetworkState.h"
#include "platform/fake/FakePlatform.h"
#include "repository/Repository.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsTexts.h"
#include "settings/fSettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// non-empty content also proves that the file exists.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, so callers can name a path such as "Docs/b.txt" directly. The
// ASSERT leaves only this helper: the calling test records the failure and runs on. The file is
// flushed and closed when f goes out of scope.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// State shared by the dialogs of one test. The dialog works on settings, folders and platform of
// this fixture, and messages gathers the texts of all dialogs opened in the test, so a count of
// messages includes those from earlier blocks.
struct SettingsDialogTest : ::testing::Test {
    QTemporaryDir dir;
    Folders folders;
    IniObject settings;
    FakePlatform platform;
    const QString exe = QStringLiteral("/opt/brimora/brimora");
    QStringList messages;

    void SetUp() override {
        folders = Folders::ForAppFolder(dir.path());
        QString error;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its data folders.
        ASSERT_TRUE(CreateDataFolders(folders, &error));
    }
    // A dialog over the settings as they stand, with every question answered by the test.
    std::unique_ptr<TfrmSettings> open(bool answerYes = true) {
        // The file is brought level with memory before the dialog exists. Anything a test put into
        // settings is therefore on disk too, and a snapshot of the file for comparison has to be
        // taken after open().
        EXPECT_TRUE(SaveSettings(folders.SettingsFolder, settings));
        auto dialog = std::make_unique<TfrmSettings>(settings, folders, platform, exe);
        // The answer is captured by value because the parameter is gone once open() returns, while
        // the dialog asks its question later. The message handler captures the fixture, so the
        // dialog must not outlive it.
        dialog->askYesNo = [answerYes](const QString&) { return answerYes; };
        dialog->showMessage = [this](const QString& text) { messages << text; };
        return dialog;
    }
    // Loads into a fresh object on every call, so the result shows what was written to disk and
    // not what the dialog or the fixture holds in memory.
    IniObject saved() const {
        IniObject ini;
        LoadSettings(folders.SettingsFile(), ini);
        return ini;
    }
    // The lookup needs both the object name and the widget type to match. A miss is recorded with
    // EXPECT, since ASSERT cannot be used in a function that returns a value; the caller then gets
    // null.
    template <typename W> static W* child(TfrmSettings& d, const char* name) {
        W* w = d.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

// How a control shows and takes a value, as the text stored in the settings file.
enum class Kind { Check, Spin, Index, Text, Edit };

// Finds the control as a plain QWidget and casts it by kind, so the kind in a table row must match
// the control's real class. A missing control yields a text that equals no expected value, and the
// failed comparison then names it.
QString Shown(TfrmSettings& d, Kind kind, const char* name) {
    QWidget* w = d.findChild<QWidget*>(QString::fromLatin1(name));
    if (!w) return QStringLiteral("<no control %1>").arg(QString::fromLatin1(name));
    switch (kind) {
    case Kind::Check:
        return static_cast<QCheckBox*>(w)->isChecked() ? "1" : "0";
    case Kind::Spin:
        return QString::number(static_cast<QSpinBox*>(w)->value());
    case Kind::Index:
        return QString::number(static_cast<QComboBox*>(w)->currentIndex());
    case Kind::Text:
        return static_cast<QComboBox*>(w)->currentText();
    case Kind::Edit:
        return static_cast<QLineEdit*>(w)->text();
    }
    return {};
}

// The counterpart of Shown: takes the same text form and puts it into the control. These setters
// raise change signals such as toggled, but not clicked, which matters for controls that react to
// a user's click only.
void Set(TfrmSettings& d, Kind kind, const char* name, const QString& value) {
    QWidget* w = d.findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(w, nullptr) << name;
    switch (kind) {
    case Kind::Check:
        static_cast<QCheckBox*>(w)->setChecked(value == "1");
        break;
    case Kind::Spin:
        static_cast<QSpinBox*>(w)->setValue(value.toInt());
        break;
    case Kind::Index:
        static_cast<QComboBox*>(w)->setCurrentIndex(value.toInt());
        break;
    case Kind::Text:
        // On a combo box that is not editable this selects the item with that text; a text that is
        // not in the list leaves the selection as it was.
        static_cast<QComboBox*>(w)->setCurrentText(value);
        break;
    case Kind::Edit:
        static_cast<QLineEdit*>(w)->setText(value);
        break;
    }
}

// One settings key and its control. The stored value differs from the default in each row, so
// showing it proves that the key was read. The changed value differs from the stored one except
// for ZipFolder, so finding it in the file proves that the control was written.
struct KeyRow {
    const char* section;
    const char* key;
    const char* control;
    Kind kind;
    QString byDefault; // what the dialog shows and writes when the key is missing
    QString stored;    // a stored value it must show
    QString changed;   // a value set in the control that OK must write
};

// Defined above the table because the rows copy these pointers, and objects at namespace scope are
// initialised in the order in which they are defined in the file.
const char* G = Keys::General;
const char* E = Keys::Email;

// Several number rows use the ends of the control's range, such as 76 and 6 for ClippedTextSize,
// so a narrower range would clamp the value and fail the test. The e-mail rows include commas,
// quotes, "=" and ";" to check that such text survives being written and read back. The Port row
// stands before SSL: 2525 must still be there after the SSL box has been cleared by setChecked.
const KeyRow KeyRows[] = {
    {G, "CopyText", "cbText", Kind::Check, "1", "0", "1"},
    {G, "CopyGraphics", "cbGraphics", Kind::Check, "1", "0", "1"},
    {G, "GraphicsStore", "cbGraphicsStore", Kind::Index, "0", "2", "1"},
    {G, "CopyFiles", "cbFiles", Kind::Check, "1", "0", "1"},
    {G, "FileSize", "seFileSize", Kind::Spin, "0", "500", "999999999"},
    {G, "CopyFolders", "cbFolders", Kind::Check, "1", "0", "1"},
    {G, "FolderSize", "seFolderSize", Kind::Spin, "0", "700", "1"},
    {G, "CopyEmails", "cbEmails", Kind::Check, "1", "0", "1"},
    {G, "CopyURLs", "cbURLs", Kind::Check, "1", "0", "1"},
    {G, "CopyRTF", "cbRTF", Kind::Check, "1", "0", "1"},
    {G, "CopyHTML", "cbHTML", Kind::Check, "1", "0", "1"},
    {G, "HTMLStore", "cbHTMLStore", Kind::Index, "0", "1", "2"},
    {G, "ClippedTextSize", "seClippedTextSize", Kind::Spin, "10", "76", "6"},
    {G, "WarnLimit", "seWarnLimit", Kind::Spin, "10", "25", "0"},
    {G, "StartMinimize", "cbStartMinimize", Kind::Check, "0", "1", "0"},
    {G, "ConfirmExit", "cbConfirmExit", Kind::Check, "0", "1", "0"},
    {G, "MinimizeX", "cbMinimizeX", Kind::Check, "0", "1", "0"},
    {G, "FileVersionsToKeep", "seFileVersions", Kind::Spin, "1", "50", "7"},
    {G, "OlderThanDays", "seOlderThanDays", Kind::Spin, "0", "30", "0"},
    {G, "DoubleClickOption", "cbDCOptions", Kind::Index, "0", "1", "0"},
    {G, "LimitItems", "seLimitItems", Kind::Spin, "0", "100", "0"},
    {G, "LimitKB", "seLimitKB", Kind::Spin, "0", "2048", "1"},
    {G, "LastUsed", "cbLastUsed", Kind::Check, "1", "0", "1"},
    {G, "MostUsed", "cbMostUsed", Kind::Check, "1", "0", "1"},
    {G, "Favorites", "cbFavorites", Kind::Check, "1", "0", "1"},
    {G, "LastUsedCount", "seLastUsedCount", Kind::Spin, "10", "25", "1"},
    {G, "MostUsedCount", "seMostUsedCount", Kind::Spin, "10", "1", "25"},
    {G, "ShowSidebar", "cbShowSideBar", Kind::Check, "0", "1", "0"},
    {G, "ClipboardAsSource", "cbClipboard", Kind::Check, "1", "0", "1"},
    {G, "ShellAsSource", "cbShell", Kind::Check, "0", "1", "0"},
    {G, "DateFormat", "cbDateFormat", Kind::Text, "dd/mm/yyyy", "yyyy-mm-dd", "mm/dd/yyyy"},
    {G, "TimeFormat", "cbTimeFormat", Kind::Text, "hh:nn", "h:nn ampm", "hh:nn"},
    {G, "HotKey", "cbHK3", Kind::Text, "", "CTRL+ALT+V", "F5"},
    {G, "CheckVersionStartup", "cbCheckVersion", Kind::Check, "0", "1", "0"},
    {G, "ZipFolder", "cbZip", Kind::Check, "0", "1", "1"}, // changing it converts: its own test
    {E, "Name", "txtName", Kind::Edit, "", "Ann Example", "Bob, \"the\" builder"},
    {E, "Email", "txtEmail", Kind::Edit, "", "ann@example.org", "bob@example.org"},
    {E, "Pass", "txtPassword", Kind::Edit, "", "s3cr=t;x", "other"},
    {E, "Server", "txtServer", Kind::Edit, "", "smtp.example.org", "mail.example.org"},
    {E, "Port", "sePort", Kind::Spin, "25", "587", "2525"},
    {E, "SSL", "cbSSL", Kind::Check, "0", "1", "0"},
};

// The value the file holds for a row: the HotKey row looks at the key box only.
QString StoredValue(const IniObject& ini, const KeyRow& row) {
    const QString value = ini.readString(row.section, row.key, QStringLiteral("<missing>"));
    // The row's control is the third hot key box, so only the third part is compared:
    // "CTRL+ALT+F5" gives "F5". A hot key with all parts empty gives an empty text, which is the
    // row's default.
    if (QLatin1String(row.key) == "HotKey") return SplitHotKey(value)[2];
    return value;
}

} // namespace

TEST_F(SettingsDialogTest, EveryKeyShowsItsDefaultAndItsStoredValueAndOkWritesTheControl) {
    // Missing keys: each control shows the default and OK writes it.
    {
        auto dialog = open();
        for (const KeyRow& row : KeyRows)
            EXPECT_EQ(Shown(*dialog, row.kind, row.control),
                      row.kind == Kind::Text && QLatin1String(row.key) == "HotKey" ? QString() : row.byDefault)
                << row.key;
        dialog->btnOKClick();
        const IniObject ini = saved();
        for (const KeyRow& row : KeyRows)
            EXPECT_EQ(StoredValue(ini, row), row.byDefault) << row.key;
    }
    // Stored values are shown; values set in the controls are written.
    for (const KeyRow& row : KeyRows)
        settings.writeString(row.section, row.key, row.stored);
    // A second dialog is needed because the first one was filled while the keys were missing;
    // open() saves the stored values just set and fills a new dialog from them.
    auto dialog = open();
    for (const KeyRow& row : KeyRows)
        EXPECT_EQ(Shown(*dialog, row.kind, row.control), QLatin1String(row.key) == "HotKey" ? "V" : row.stored)
            << row.key;
    // ZipFolder is left alone here, so its stored "1" must come back unchanged from OK while the
    // other rows change.
    for (const KeyRow& row : KeyRows)
        if (QLatin1String(row.key) != "ZipFolder") Set(*dialog, row.kind, row.control, row.changed);
    dialog->btnOKClick();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const IniObject ini = saved();
    for (const KeyRow& row : KeyRows)
        EXPECT_EQ(StoredValue(ini, row), QLatin1String(row.key) == "ZipFolder" ? row.stored : row.changed) << row.key;
    // Only the key box was changed. CTRL and ALT come from the stored "CTRL+ALT+V", so OK must
    // join all three boxes and not just the one that was touched.
    EXPECT_EQ(ini.readString(G, "HotKey", {}), "CTRL+ALT+F5");
}

TEST_F(SettingsDialogTest, ControlsHaveTheirRangesItemsAndCaptions) {
    auto dialog = open();
    const struct {
        const char* name;
        int min, max;
    } spins[] = {{"seFileSize", 0, 999999999}, {"seFolderSize", 0, 999999999},    {"seClippedTextSize", 6, 76},
                 {"seFileVersions", 1, 50},    {"seOlderThanDays", 0, 999999999}, {"seLimitItems", 0, 999999999},
                 {"seLimitKB", 0, 999999999},  {"seLastUsedCount", 1, 25},        {"seMostUsedCount", 1, 25}};
    for (const auto& s : spins) {
        auto* box = child<QSpinBox>(*dialog, s.name);
        EXPECT_EQ(box->minimum(), s.min) << s.name;
        EXPECT_EQ(box->maximum(), s.max) << s.name;
    }
    const auto items = [&](const char* name) {
        QStringList list;
        auto* box = child<QComboBox>(*dialog, name);
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        EXPECT_FALSE(box->isEditable()) << name;
        return list;
    };
    EXPECT_EQ(items("cbGraphicsStore"), QStringList({"Ask", "Image", "File"}));
    EXPECT_EQ(items("cbHTMLStore"), QStringList({"HTML", "TEXT", "Both"}));
    EXPECT_EQ(items("cbDCOptions"), QStringList({"Copy to clipboard", "Open/Edit content"}));
    EXPECT_EQ(items("cbHK1"), QStringList({"", "CTRL", "ALT", "SHIFT"}));
    EXPECT_EQ(items("cbHK2"), QStringList({"", "CTRL", "ALT", "SHIFT"}));
    EXPECT_EQ(items("cbHK3").size(), 48);
    EXPECT_EQ(items("cbHK3").mid(24, 4), QStringList({"Y", "Z", "0", "1"}));
    EXPECT_EQ(items("cbHK3").last(), "F12");
    EXPECT_EQ(items("cbDateFormat"), QStringList({"dd/mm/yyyy", "mm/dd/yyyy", "yyyy-mm-dd"}));
    EXPECT_EQ(items("cbTimeFormat"), QStringList({"hh:nn", "h:nn ampm"}));
    EXPECT_EQ(child<QCheckBox>(*dialog, "cbStartup")->text(), "Start Brimora with the desktop");
    EXPECT_EQ(child<QLineEdit>(*dialog, "txtPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->windowTitle(), "Settings");
    EXPECT_TRUE(child<QLabel>(*dialog, "cxLabel2")->text().endsWith("expiration date: N/A"));
    // Tools that come with later features are there and disabled.
    for (const char* name : {"btnGetList", "btnDownload", "btnSSL", "btnCheckData", "btnImportData"})
        EXPECT_FALSE(child<QPushButton>(*dialog, name)->isEnabled()) << name;
    // The version check needs a product server: without one (no update commands given) it is off.
    EXPECT_FALSE(child<QPushButton>(*dialog, "btnCheckVersion")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(*dialog, "cbCheckVersion")->isEnabled());
    // Secure connections come from the system: the download button says so instead of downloading.
    EXPECT_TRUE(LoadSecureConnectionSupport());
    EXPECT_TRUE(child<QPushButton>(*dialog, "btnSSL")->toolTip().contains("provided by the system"));
    // Check boxes that govern other controls.
    const struct {
        const char* box;
        const char* governed;
    } governs[] = {{"cbFiles", "seFileSize"},
                   {"cbFolders", "seFolderSize"},
                   {"cbPlaySound", "beSoundFile"},
                   {"cbShell", "clbExtensions"}};
    for (const auto& g : governs) {
        auto* box = child<QCheckBox>(*dialog, g.box);
        auto* governed = child<QWidget>(*dialog, g.governed);
        for (bool on : {true, false, true}) {
            box->setChecked(on);
            EXPECT_EQ(governed->isEnabled(), on) << g.box;
        }
    }
}

TEST_F(SettingsDialogTest, HotKeyBoxesFollowTheirRules) {
    // A hot key is stored as three parts joined by "+", two modifiers and a key, so "++" is the
    // form in which all three are empty.
    settings.writeString(G, "HotKey", "++");
    auto dialog = open();
    auto* hk1 = child<QComboBox>(*dialog, "cbHK1");
    auto* hk2 = child<QComboBox>(*dialog, "cbHK2");
    auto* hk3 = child<QComboBox>(*dialog, "cbHK3");
    EXPECT_EQ(hk1->currentText() + hk2->currentText() + hk3->currentText(), "");
    EXPECT_FALSE(dialog->ChangeHotKey); // filling is not a change

    hk3->setCurrentText("K"); // a key without a modifier is cleared
    EXPECT_EQ(hk3->currentIndex(), -1);
    EXPECT_TRUE(dialog->ChangeHotKey);
    // The modifier has to be set before the key: the K chosen above was dropped for want of one,
    // so it is chosen again now that CTRL is there.
    hk1->setCurrentText("CTRL");
    hk3->setCurrentText("K");
    hk2->setCurrentText("CTRL"); // the same modifier twice cannot arise
    // The box that caused the duplicate is the one that is emptied. CTRL in the first box and K
    // stay, as the value written below shows.
    EXPECT_EQ(hk2->currentText(), "");
    hk2->setCurrentText("SHIFT");
    dialog->btnOKClick();
    EXPECT_EQ(saved().readString(G, "HotKey", {}), "CTRL+SHIFT+K");

    // Emptying both modifiers empties the key: stored as "++".
    auto again = open();
    // Index 0 is the blank item of the modifier boxes. The key box has none, so the dialog clears
    // it by removing the selection.
    child<QComboBox>(*again, "cbHK1")->setCurrentIndex(0);
    child<QComboBox>(*again, "cbHK2")->setCurrentIndex(0);
    EXPECT_EQ(child<QComboBox>(*again, "cbHK3")->currentIndex(), -1);
    again->btnOKClick();
    EXPECT_EQ(saved().readString(G, "HotKey", {}), "++");

    // One modifier, and a stored text that is not an item (no selection).
    for (const auto& [stored, written] : {std::pair<QString, QString>{"CTRL++F5", "CTRL++F5"},
                                          {"SHIFT+META+Q", "SHIFT++Q"},
                                          {"ALT+CTRL+9", "ALT+CTRL+9"}}) {
        settings.writeString(G, "HotKey", stored);
        auto d = open();
        d->btnOKClick();
        EXPECT_EQ(saved().readString(G, "HotKey", {}), written) << stored.toStdString();
    }
}

TEST_F(SettingsDialogTest, ExtensionListCases) {
    // Turns each entry into its text plus "+" for ticked or "-" for unticked, in list order, so
    // one comparison covers texts, ticks and sorting. Filtering for a sign then counts the entries
    // in that state.
    const auto entries = [](TfrmSettings& d) {
        QStringList shown;
        auto* list = d.findChild<QListWidget*>("clbExtensions");
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? "+" : "-");
        return shown;
    };
    {
        // Nothing stored: the 41 built-in entries, all ticked; OK writes them in both forms.
        auto d = open();
        const QStringList shown = entries(*d);
        EXPECT_EQ(shown.size(), 41);
        EXPECT_EQ(shown.first(), ".3ds+");
        EXPECT_EQ(shown.filter("-").size(), 0);
        d->btnOKClick();
        EXPECT_EQ(saved().readString(G, "SelectedExtensions", {}), QString::fromLatin1(DefaultSelectedExtensions));
        EXPECT_TRUE(saved().readString(G, "ExtensionsList", {}).startsWith(".3ds,.asm,.asp,.aspx,"));
    }
    {
        // A stored list with nothing selected: every entry unticked.
        settings.writeString(G, "ExtensionsList", ".txt,.c");
        // A key that is present but empty differs from a missing one: with no key stored, every
        // built-in entry was ticked above, while here none may be. The entries appear sorted, not
        // in the stored order.
        settings.writeString(G, "SelectedExtensions", "");
        auto d = open();
        EXPECT_EQ(entries(*d), QStringList({".c-", ".txt-"}));
    }
    // A selected entry is matched as a whole: ".b" is not ticked by ".bcdefghijk" (12 characters).
    settings.writeString(G, "ExtensionsList", ".txt,.c,\"my ext\",.b,.bcdefghijkl");
    // The packed form is a ";" followed by entries written as length, ":" and text. Here 4 covers
    // ".txt" and 12 covers ".bcdefghijkl", a dot and eleven letters. Because the length says where
    // an entry ends, no separator is needed between entries.
    settings.writeString(G, "SelectedExtensions", ";4:.txt12:.bcdefghijkl");
    auto d = open();
    EXPECT_EQ(entries(*d), QStringList({".b-", ".bcdefghijkl+", ".c-", ".txt+", "my ext-"}));

    auto* edit = child<QLineEdit>(*d, "txtNewExtension");
    auto* add = child<QToolButton>(*d, "btnAddExtension");
    EXPECT_FALSE(add->isEnabled());
    // The comparison ignores case: "TXT" becomes ".TXT" and counts as the listed ".txt", so the
    // list stays at five entries.
    edit->setText("TXT"); // listed already: nothing changes, the edit keeps the prefixed text
    EXPECT_TRUE(add->isEnabled());
    add->click();
    EXPECT_EQ(edit->text(), ".TXT");
    EXPECT_EQ(entries(*d).size(), 5);
    edit->setText("Md"); // without the dot: added lower case with a dot, ticked, in sorted position
    add->click();
    EXPECT_EQ(edit->text(), "");
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(entries(*d), QStringList({".b-", ".bcdefghijkl+", ".c-", ".md+", ".txt+", "my ext-"}));
    child<QPushButton>(*d, "btnNoneExtensions")->click();
    EXPECT_EQ(entries(*d).filter("+").size(), 0);
    child<QPushButton>(*d, "btnAllExtensions")->click();
    EXPECT_EQ(entries(*d).filter("-").size(), 0);
    d->btnOKClick();
    // The list is written as comma text, where an entry with a space needs quotes. The packed form
    // needs none, as the length 6 already covers "my ext".
    EXPECT_EQ(saved().readString(G, "ExtensionsList", {}), ".b,.bcdefghijkl,.c,.md,.txt,\"my ext\"");
    EXPECT_EQ(saved().readString(G, "SelectedExtensions", {}), ";2:.b12:.bcdefghijkl2:.c3:.md4:.txt6:my ext");
    // The shell source reads the packed value back.
    EXPECT_EQ(ParseExtensionList(saved().readString(G, "SelectedExtensions", {})),
              QStringList({".b", ".bcdefghijkl", ".c", ".md", ".txt", "my ext"}));
}

TEST_F(SettingsDialogTest, SslTogglesThePortAndTheStoredPortWins) {
    settings.writeBool(E, "SSL", true);
    settings.writeInteger(E, "Port", 587);
    auto d = open();
    auto* port = child<QSpinBox>(*d, "sePort");
    auto* ssl = child<QCheckBox>(*d, "cbSSL");
    // Marked "not available yet" until e-mail comes; the e-mail feature removes the mark.
    port->setEnabled(true);
    ssl->setEnabled(true);
    EXPECT_TRUE(ssl->isChecked());
    EXPECT_EQ(port->value(), 587);
    port->setValue(2525);
    ssl->click();
    EXPECT_EQ(port->value(), 25);
    ssl->click();
    EXPECT_EQ(port->value(), 465);
    d->btnOKClick();
    EXPECT_EQ(saved().readInteger(E, "Port", 0), 465);
    EXPECT_TRUE(saved().readBool(E, "SSL", false));
}

TEST_F(SettingsDialogTest, SoundFileCases) {
    const QString sf = folders.SettingsFolder;
    WriteBytes(sf + "ding.wav", "RIFF ding");
    // A second sound that no setting refers to. It shows when the dialog clears the folder: OK
    // without choosing a file leaves it, OK after a choice removes it.
    WriteBytes(sf + "old.mp3", "ID3 old");
    settings.writeBool(G, "PlaySound", true);
    settings.writeString(G, "SoundFile", "ding.wav");
    {
        // Unchanged, still in the settings folder: kept.
        auto d = open();
        EXPECT_TRUE(child<QCheckBox>(*d, "cbPlaySound")->isChecked());
        EXPECT_TRUE(child<QPushButton>(*d, "btnPlaySound")->isEnabled());
        QString played;
        // Replaces the player with a recorder. The setting holds only the bare name, so the
        // recorded path proves that the dialog adds the settings folder.
        d->playSound = [&](const QString& path) { played = path; };
        child<QPushButton>(*d, "btnPlaySound")->click();
        EXPECT_EQ(played, sf + "ding.wav");
        d->btnOKClick();
        EXPECT_EQ(saved().readString(G, "SoundFile", {}), "ding.wav");
        EXPECT_TRUE(QFile::exists(sf + "ding.wav"));
        EXPECT_TRUE(QFile::exists(sf + "old.mp3"));
    }
    {
        // Choosing the file that already lies in the settings folder keeps it, removes the other sounds.
        auto d = open();
        d->chooseSoundFile = [&] { return sf + "ding.wav"; };
        child<QToolButton>(*d, "beSoundFileButton")->click();
        d->btnOKClick();
        EXPECT_EQ(saved().readString(G, "SoundFile", {}), "ding.wav");
        // Source and target are the same file here. Comparing the content and not just the name
        // would expose a copy that first removed or emptied its target.
        EXPECT_EQ(ReadBytes(sf + "ding.wav"), "RIFF ding");
        EXPECT_FALSE(QFile::exists(sf + "old.mp3"));
    }
    {
        // A new file from elsewhere replaces every other sound of the settings folder.
        const QString elsewhere = dir.path() + "/music/new.mp3";
        WriteBytes(elsewhere, "ID3 new");
        auto d = open();
        d->chooseSoundFile = [&] { return elsewhere; };
        child<QToolButton>(*d, "beSoundFileButton")->click();
        EXPECT_TRUE(child<QPushButton>(*d, "btnPlaySound")->isEnabled());
        d->btnOKClick();
        EXPECT_EQ(saved().readString(G, "SoundFile", {}), "new.mp3");
        EXPECT_EQ(ReadBytes(sf + "new.mp3"), "ID3 new");
        EXPECT_FALSE(QFile::exists(sf + "ding.wav"));
        // The chosen file is copied, not moved, so the user's own file must still be in its place.
        EXPECT_TRUE(QFile::exists(elsewhere));
    }
    {
        // A sound that vanished: the box opens unticked and OK switches the sound off.
        QFile::remove(sf + "new.mp3");
        auto d = open();
        EXPECT_FALSE(child<QCheckBox>(*d, "cbPlaySound")->isChecked());
        EXPECT_EQ(child<QLineEdit>(*d, "beSoundFile")->text(), "");
        EXPECT_FALSE(child<QPushButton>(*d, "btnPlaySound")->isEnabled());
        d->btnOKClick();
        // The fallback values here are the opposite of what is expected: a missing key would read
        // as "<missing>" or true and fail. The test therefore proves that OK wrote an empty name
        // and an explicit false.
        EXPECT_EQ(saved().readString(G, "SoundFile", "<missing>"), "");
        EXPECT_FALSE(saved().readBool(G, "PlaySound", true));
    }
    {
        // A chosen file that vanished before OK: the sound is switched off, nothing else is lost.
        const QString elsewhere = dir.path() + "/music/brief.wav";
        WriteBytes(elsewhere, "RIFF brief");
        auto d = open();
        // The block before left PlaySound off, and OK updated the shared settings, so the box must
        // be ticked again for the switching off to be visible.
        child<QCheckBox>(*d, "cbPlaySound")->setChecked(true);
        d->chooseSoundFile = [&] { return elsewhere; };
        child<QToolButton>(*d, "beSoundFileButton")->click();
        // Removed after the choice and before OK, so the failure comes at the moment of copying.
        // The change to cbText then shows that OK still writes the other settings.
        QFile::remove(elsewhere);
        child<QCheckBox>(*d, "cbText")->setChecked(false);
        d->btnOKClick();
        EXPECT_EQ(saved().readString(G, "SoundFile", "<missing>"), "");
        EXPECT_FALSE(saved().readBool(G, "PlaySound", true));
        EXPECT_FALSE(saved().readBool(G, "CopyText", true));
    }
}

TEST_F(SettingsDialogTest, CancelWritesNothing) {
    settings.writeString(G, "HotKey", "CTRL++A");
    auto d = open();
    // Taken after open(), which writes the file itself; an earlier snapshot would not be the state
    // the dialog started from.
    const QByteArray before = ReadBytes(folders.SettingsFile());
    const QStringList linesBefore = settings.lines();
    for (const KeyRow& row : KeyRows)
        Set(*d, row.kind, row.control, row.stored);
    // The loop leaves the hot key alone, because the row's stored text "CTRL+ALT+V" is not an item
    // of the key box. Changing a modifier gives Cancel a hot key edit to discard as well.
    child<QComboBox>(*d, "cbHK1")->setCurrentText("ALT");
    child<QPushButton>(*d, "btnCancel")->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(ReadBytes(folders.SettingsFile()), before);
    EXPECT_EQ(settings.lines(), linesBefore);
    EXPECT_TRUE(platform.autostartWrites.isEmpty());
}

TEST_F(SettingsDialogTest, StartWithTheDesktop) {
    platform.autostartExecutable = exe;
    {
        auto d = open();
        EXPECT_TRUE(child<QCheckBox>(*d, "cbStartup")->isChecked());
        d->btnOKClick(); // unchanged: the entry stays as it is
        EXPECT_TRUE(platform.autostartWrites.isEmpty());
        EXPECT_EQ(platform.autostartExecutable, exe);
    }
    {
        // An entry of another copy shows unticked; OK with the box clear removes it.
        platform.autostartExecutable = "/home/ann/old/brimora";
        auto d = open();
        EXPECT_FALSE(child<QCheckBox>(*d, "cbStartup")->isChecked());
        // The box was never touched, yet OK acts: what counts is whether its state agrees with the
        // entry found. In the block above the two agreed and nothing was written; here an entry
        // exists although the box is clear.
        d->btnOKClick();
        EXPECT_EQ(platform.autostartExecutable, "");
    }
    {
        // Ticking writes this executable; a failure is told and the other settings are written anyway.
        platform.autostartError = "Permission denied";
        auto d = open();
        child<QCheckBox>(*d, "cbStartup")->setChecked(true);
        child<QCheckBox>(*d, "cbConfirmExit")->setChecked(true);
        d->btnOKClick();
        // The fake records the attempt even when it reports an error, so the executable and the
        // wanted state can be checked in the failing case too.
        EXPECT_EQ(platform.autostartWrites.last(), (FakePlatform::AutostartWrite{exe, true}));
        EXPECT_EQ(messages.size(), 1);
        EXPECT_TRUE(saved().readBool(G, "ConfirmExit", false));
    }
}

TEST_F(SettingsDialogTest, DataFolderList) {
    const QString local = folders.AppFolder + "data/";
    const QString other = dir.path() + "/other/";
    const QString fresh = dir.path() + "/fresh/";
    QDir().mkpath(other + "BrimoraSettings");
    QDir().mkpath(fresh);
    // A stored first entry naming another folder is replaced by the local data folder.
    settings.writeString(G, "WorkingFolders", JoinCommaText({"/somewhere/else/", other, "/gone/"}));
    auto d = open();
    auto* list = child<QListWidget>(*d, "lbFolders");
    const auto texts = [list] {
        QStringList t;
        for (int i = 0; i < list->count(); ++i)
            t << list->item(i)->text();
        return t;
    };
    EXPECT_EQ(texts(), QStringList({local, other, "/gone/"}));
    EXPECT_EQ(child<QLineEdit>(*d, "txtCurrentFolder")->text(), local);

    d->chooseFolder = [&] { return other.chopped(1); }; // listed already
    child<QPushButton>(*d, "btnAddWorkingFolder")->click();
    d->chooseFolder = [&] { return fresh; };
    child<QPushButton>(*d, "btnAddWorkingFolder")->click();
    EXPECT_EQ(texts(), QStringList({local, other, "/gone/", fresh}));

    list->clearSelection(); // Delete with only the first entry selected deletes nothing
    list->item(0)->setSelected(true);
    child<QPushButton>(*d, "btnDeleteWorkingFolder")->click();
    EXPECT_EQ(texts().size(), 4);
    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    child<QPushButton>(*d, "btnDeleteWorkingFolder")->click();
    EXPECT_EQ(texts(), QStringList({local, other, fresh}));

    // Setting a folder as current: one without a settings folder becomes a new data folder when the user
    // agrees; double click does the same.
    list->setCurrentRow(2);
    d->findChild<QAction*>("SetAsCurrentWorkingFolder1")->trigger();
    EXPECT_TRUE(QFileInfo(fresh + "BrimoraSettings").isDir());
    EXPECT_EQ(child<QLineEdit>(*d, "txtCurrentFolder")->text(), fresh);
    EXPECT_TRUE(d->ChangedWorkingFolder);
    list->setCurrentRow(1);
    auto* importFrom = d->findChild<QAction*>("SetAsImportFromFolder1");
    importFrom->setEnabled(true); // marked "not available yet" until the import comes, which removes the mark
    importFrom->trigger();
    EXPECT_EQ(child<QLineEdit>(*d, "txtImportFrom")->text(), other);
    EXPECT_EQ(child<QLineEdit>(*d, "txtImportFrom")->toolTip(), other);
    d->btnOKClick();
    // The local folder is in use: the key goes into its settings, which are the home settings.
    EXPECT_EQ(saved().readString(G, "CurrentWorkingFolder", {}), fresh);
    EXPECT_EQ(saved().readString(G, "WorkingFolders", {}), JoinCommaText({local, other, fresh}));
    EXPECT_EQ(ReadCurrentWorkingFolder(folders), fresh);
}

TEST_F(SettingsDialogTest, AFolderThatCannotBeUsedIsRefusedWithAMessage) {
    const QString gone = dir.path() + "/gone/";
    // The "x" fills the first place, which the dialog replaces with the local data folder, so the
    // missing folder ends up in row 1.
    settings.writeString(G, "WorkingFolders", JoinCommaText({"x", gone}));
    auto d = open(false);
    child<QListWidget>(*d, "lbFolders")->setCurrentRow(1);
    d->findChild<QAction*>("SetAsCurrentWorkingFolder1")->trigger();
    EXPECT_FALSE(d->ChangedWorkingFolder);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("does not exist")) << messages[0].toStdString();
    // Declining to make an empty folder a data folder changes nothing.
    QDir().mkpath(gone);
    d->findChild<QAction*>("SetAsCurrentWorkingFolder1")->trigger();
    EXPECT_FALSE(d->ChangedWorkingFolder);
    EXPECT_FALSE(QFileInfo::exists(gone + "BrimoraSettings"));
}

TEST_F(SettingsDialogTest, ZipItemsConvertsTheFolderAfterAskingAndDecliningChangesNothing) {
    // One file at the top and one in a subfolder cover both kinds of item: the file becomes
    // "a.txt-File.zip" and the whole folder becomes "Docs-Folder.zip".
    WriteBytes(folders.WorkingFolder + "a.txt", "alpha");
    WriteBytes(folders.WorkingFolder + "Docs/b.txt", "beta");
    {
        auto d = open(false);
        child<QCheckBox>(*d, "cbZip")->setChecked(true);
        d->btnOKClick();
        // Declining also puts the box back, so what the dialog shows agrees with the form the
        // items are still in.
        EXPECT_FALSE(child<QCheckBox>(*d, "cbZip")->isChecked());
        EXPECT_FALSE(saved().readBool(G, "ZipFolder", true));
        EXPECT_TRUE(QFile::exists(folders.WorkingFolder + "a.txt"));
    }
    auto d = open(true);
    child<QCheckBox>(*d, "cbZip")->setChecked(true);
    d->btnOKClick(); // the real runner: a worker thread behind the progress window
    EXPECT_TRUE(saved().readBool(G, "ZipFolder", false));
    EXPECT_TRUE(settings.readBool(G, "ZipFolder", false));
    EXPECT_TRUE(QFile::exists(folders.WorkingFolder + "a.txt-File.zip"));
    EXPECT_TRUE(QFile::exists(folders.WorkingFolder + "Docs-Folder.zip"));
    EXPECT_FALSE(QFile::exists(folders.WorkingFolder + "a.txt"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // An error rolls back and says why; ZipFolder keeps the form the items are in.
    auto back = open(true);
    // Replaces the conversion with one that fails at once. Its zipped flag tells the form the
    // items are in after the rollback, and the dialog must take both the box and ZipFolder from
    // it, not from what the user asked for.
    back->convertItemStorage = [](bool) {
        ItemStorageConversion::Result r;
        r.outcome = ItemStorageConversion::Outcome::Failed;
        r.zipped = true;
        r.error = "Cannot unzip x: disk full";
        return r;
    };
    child<QCheckBox>(*back, "cbZip")->setChecked(false);
    back->btnOKClick();
    EXPECT_TRUE(child<QCheckBox>(*back, "cbZip")->isChecked());
    EXPECT_TRUE(saved().readBool(G, "ZipFolder", false));
    // Fatal because the next line reads the first message. The count of one holds only because
    // messages was still empty after the successful conversion.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("disk full"));
}

// The main window opens the dialog from the tray's "Settings" and from btnSettings, and applies after it
// closed: OK keeps the change in its settings; OK and Cancel both hand the preview its text size.
TEST(SettingsFromTheMainWindow, OpensFromTheTrayAndTheButtonAndApplies) {
    QTemporaryDir dir;
    // Declared before the window that is built over it, so it is destroyed after the window.
    AppContext ctx;
    ctx.folders = Folders::ForAppFolder(dir.path());
    QString error;
    ASSERT_TRUE(CreateDataFolders(ctx.folders, &error));
    ctx.platform = std::make_unique<FakePlatform>();
    // Differs from the default of 10, so a signal that carried the default instead of the setting
    // would be noticed.
    ctx.settings.writeInteger(Keys::General, "ClippedTextSize", 14);
    ASSERT_TRUE(SaveSettings(ctx.folders.SettingsFolder, ctx.settings));
    TfrmMain window(ctx);
    window.startUp();
    window.show();
    // Attached after startUp() and show(), so only signals raised from here on are counted.
    QSignalSpy fontSize(&window, &TfrmMain::clippedTextSizeChanged);

    const auto answerDialog = [](bool ok) {
        // The dialog is modal, so the call that opens it does not return until it is closed. The
        // answer is therefore queued beforehand and runs inside the dialog's own event loop. The
        // flag is captured by value because the outer lambda has returned by then.
        QTimer::singleShot(0, [ok] {
            auto* dialog = qobject_cast<TfrmSettings*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QCheckBox*>("cbHTML")->setChecked(false);
            if (ok)
                dialog->btnOKClick();
            else
                dialog->btnCancelClick();
        });
    };
    auto* tray = window.findChild<QAction*>("Settings1");
    ASSERT_NE(tray, nullptr);
    answerDialog(false);
    tray->trigger();
    // The key was never stored, so the fallback true is read as long as Cancel leaves the settings
    // alone.
    EXPECT_TRUE(ctx.settings.readBool(Keys::General, "CopyHTML", true)) << "Cancel wrote the change";
    ASSERT_EQ(fontSize.size(), 1);
    EXPECT_EQ(fontSize.at(0).at(0).toInt(), 14);

    answerDialog(true);
    window.findChild<QToolButton*>("btnSettings")->click();
    EXPECT_FALSE(ctx.settings.readBool(Keys::General, "CopyHTML", true));
    // The line above checked the settings in memory; loading the file separately shows that OK
    // changed both.
    IniObject saved;
    LoadSettings(ctx.folders.SettingsFile(), saved);
    EXPECT_FALSE(saved.readBool(Keys::General, "CopyHTML", true));
    // The spy counts from the start of the test: one signal after Cancel and one after OK.
    EXPECT_EQ(fontSize.size(), 2);
}

// Every feature of the dialog is in the program now: no control is marked as coming later, and the tools work.
TEST_F(SettingsDialogTest, NoControlIsMarkedAsComingLater) {
    auto dialog = open();
    for (QWidget* control : dialog->findChildren<QWidget*>())
        EXPECT_FALSE(control->toolTip().startsWith("Not available yet: ")) << control->objectName().toStdString();
    auto* importFrom = dialog->findChild<QAction*>("SetAsImportFromFolder1");
    ASSERT_TRUE(importFrom);
    EXPECT_TRUE(importFrom->isEnabled());
    for (const char* name : {"btnAddWorkingFolder", "cbZip", "cbText", "cbHK1", "txtImportFrom", "mLog", "txtName",
                             "txtEmail", "txtPassword", "txtServer", "sePort", "cbSSL"})
        EXPECT_TRUE(child<QWidget>(*dialog, name)->isEnabled()) << name;
}

// A NUL or an escape pasted into the dialog's text fields is not written: the next start reads the file, and
// every other setting is kept.
TEST_F(SettingsDialogTest, ControlCharactersPastedIntoFieldsLeaveTheFileReadable) {
    settings.writeInteger(G, "LimitItems", 42);
    auto d = open();
    const struct {
        const char* control;
        QString pasted;
        const char* key;
        QString stored;
    } fields[] = {
        {"txtName", QString("Ann") + QChar(0) + "Lee", "Name", "AnnLee"},
        {"txtServer", "smtp\x1b.example.org", "Server", "smtp.example.org"},
        {"txtEmail", QString("ann@example.org") + QChar(0), "Email", "ann@example.org"},
    };
    for (const auto& f : fields) {
        QLineEdit* edit = child<QLineEdit>(*d, f.control);
        QApplication::clipboard()->setText(f.pasted);
        edit->clear();
        edit->paste();
    }
    d->btnOKClick();
    IniObject reread;
    const SettingsReadResult read = LoadSettings(folders.SettingsFile(), reread);
    EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    EXPECT_EQ(reread.readInteger(G, "LimitItems", 0), 42);
    for (const auto& f : fields)
        EXPECT_EQ(reread.readString("Email", f.key, {}), f.stored) << f.control;
}

// The "Translations" tab against a product server on 127.0.0.1: the list, the downloads with the label and
// the status line, a failure half-way, no connection; and the requests never hold up the window.
TEST_F(SettingsDialogTest, TranslationsTabGetsTheListAndDownloadsTheSelectedLanguages) {
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.serve("/translations/translations.txt", "German\r\nSpanish\r\nFrench\r\n");
    server.serve("/translations/German.clf", "[Strings]\r\nSave=Speichern\r\n");
    server.serve("/translations/Spanish.clf", "[Strings]\r\nSave=Guardar\r\n");
    FakeNetworkState network;
    TranslationDownloads downloads(network, server.url(), [this] { return folders.SettingsFolder; });
    QSignalSpy finished(&downloads, &TranslationDownloads::downloadFinished);
    auto dialog = open();
    auto* tab = dialog->findChild<TranslationsTab*>();
    ASSERT_TRUE(tab);
    tab->showMessage = [this](const QString& text) { messages << text; };
    auto* list = child<QListWidget>(*dialog, "lbTranslations");
    auto* getList = child<QPushButton>(*dialog, "btnGetList");
    auto* download = child<QPushButton>(*dialog, "btnDownload");
    auto* done = child<QLabel>(*dialog, "lblDownloaded");
    auto* status = child<QLabel>(*dialog, "lblTranslationStatus");
    EXPECT_FALSE(getList->isEnabled()) << "no product server given yet";
    dialog->setTranslationDownloads(&downloads);
    EXPECT_TRUE(getList->isEnabled());
    EXPECT_FALSE(download->isEnabled());

    network.connected = false;
    getList->click();
    EXPECT_EQ(messages, QStringList({"You are not connected to the internet"}));
    EXPECT_EQ(list->count(), 0);
    network.connected = true;

    getList->click();
    EXPECT_TRUE(downloads.busy());
    EXPECT_FALSE(getList->isEnabled()) << "one request at a time";
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 3; }, 10000));
    EXPECT_EQ(list->item(0)->text(), "German");
    EXPECT_TRUE(download->isEnabled());

    // Spanish and German selected (bottom one first): downloaded top to bottom, the label shows.
    list->item(1)->setSelected(true);
    list->item(0)->setSelected(true);
    download->click();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(done->isHidden());
    EXPECT_EQ(ReadBytes(folders.SettingsFolder + "German.clf"), "[Strings]\r\nSave=Speichern\r\n");
    EXPECT_EQ(ReadBytes(folders.SettingsFolder + "Spanish.clf"), "[Strings]\r\nSave=Guardar\r\n");
    EXPECT_TRUE(status->text().isEmpty()) << status->text().toStdString();

    // French is not on the server: it stops there, the label stays hidden and the line says why.
    list->clearSelection();
    list->item(2)->setSelected(true);
    download->click();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(done->isHidden());
    EXPECT_TRUE(status->text().contains("French")) << status->text().toStdString();
    EXPECT_FALSE(QFile::exists(folders.SettingsFolder + "French.clf"));

    // A list that cannot be fetched leaves the one shown.
    server.remove("/translations/translations.txt");
    getList->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !downloads.busy(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(list->count(), 3);
    EXPECT_TRUE(status->text().startsWith("The list of languages could not be fetched"))
        << status->text().toStdString();
}

// "Check Data" runs the check off the window's thread: the log shows a line per object and the label the
// count; "Import Data" brings the items of another data folder, asking first and refusing the folder in use.
TEST_F(SettingsDialogTest, CheckDataShowsTheLogAndImportDataBringsTheItems) {
    SystemClock clock;
    ItemSourceInfo source;
    Repository repository(folders, settings, clock, source);
    ASSERT_TRUE(repository.LoadRepository(true));
    ItemRecord kept;
    kept.Caption = "kept.txt";
    kept.ContentType = ContentKind::File;
    ItemRecord gone = kept;
    gone.Caption = "gone.txt";
    repository.table().append(kept);
    repository.table().append(gone);
    WriteBytes(folders.WorkingFolder + "kept.txt", "k");
    WriteBytes(folders.WorkingFolder + "stray.txt", "s");

    auto dialog = open();
    dialog->setRepository(&repository, nullptr);
    child<QPushButton>(*dialog, "btnCheckData")->click();
    const QString log = child<QPlainTextEdit>(*dialog, "mLog")->toPlainText();
    EXPECT_EQ(log, "Checking kept.txt: OK\nChecking gone.txt: Deleted\nChecking " + folders.WorkingFolder +
                       "kept.txt: OK\nChecking " + folders.WorkingFolder + "stray.txt: Deleted");
    EXPECT_EQ(child<QLabel>(*dialog, "lblProblems")->text(), "2 Problems were found and fixed");
    EXPECT_EQ(repository.table().rowCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(folders.WorkingFolder + "stray.txt"));

    // The folder in use is refused with a message; another data folder is imported after the question.
    auto* importFrom = child<QLineEdit>(*dialog, "txtImportFrom");
    importFrom->setText(folders.WorkingFolder);
    child<QPushButton>(*dialog, "btnImportData")->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("in use"));
    QTemporaryDir other;
    Folders otherFolders = Folders::ForAppFolder(other.path());
    ASSERT_TRUE(CreateDataFolders(otherFolders, nullptr));
    {
        IniObject otherSettings;
        FakeClock otherClock;
        Repository second(otherFolders, otherSettings, otherClock, source);
        ASSERT_TRUE(second.LoadRepository(true));
        second.table().append(kept);
        ItemRecord page;
        page.Caption = "Page";
        page.ContentType = ContentKind::Html;
        page.TheContent = "<p>Page</p>";
        second.table().append(page);
        WriteBytes(otherFolders.WorkingFolder + "kept.txt", "other");
    }
    QStringList questions;
    dialog->askYesNo = [&](const QString& q) {
        questions << q;
        return true;
    };
    importFrom->setText(otherFolders.WorkingFolder);
    child<QPushButton>(*dialog, "btnImportData")->click();
    EXPECT_EQ(questions, QStringList{"WARNING: Make sure that both data folders ARE NOT zipped, continue?"});
    ASSERT_EQ(repository.table().rowCount(), 3);
    EXPECT_EQ(repository.table().row(1).Caption, "kept.txt1.txt");
    EXPECT_EQ(repository.table().row(2).ContentType, ContentKind::Html);
    EXPECT_EQ(ReadBytes(folders.WorkingFolder + "kept.txt1.txt"), "other");
    EXPECT_EQ(messages.size(), 1);
}

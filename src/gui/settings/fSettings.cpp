/*
 * Builds the settings dialog, fills it from the settings object and writes it back on OK. The
 * constructor installs function members for choosers, questions and long jobs, builds the widgets
 * tab by tab, then loads them. Edits stay in the widgets until btnOKClick copies them into
 * m_settings, records the working folder, takes in the sound, saves the file and, if the zip box
 * changed, converts the items. The data check, the import and the version check act at once,
 * without OK. List choices are stored by text or by index, so the entries are part of the stored
 * format.
 */
#include "settings/fSettings.h"

#include "capture/TextLines.h"
#include "common/AppFolders.h"
#include "i18n/TranslateForm.h"
#include "i18n/TranslationsTab.h"
#include "i18n/Translator.h"
#include "online/SecureConnection.h"
#include "online/UpdateCommands.h"
#include "platform/Platform.h"
#include "repository/DataCheck.h"
#include "repository/Import.h"
#include "settings/ConversionRunner.h"
#include "settings/CurrentWorkingFolderSetting.h"
#include "settings/DataToolRunner.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Upper end of the size, count and day boxes; it fits in an int. Despite the name it is not the
// value for no limit: the hint beside the buttons gives 0 for that.
constexpr int Unlimited = 999999999;

// Sets the object name and hands the same pointer back, so a widget can be created, named and
// stored or added in one expression. showPage finds tabs by these names.
template <typename W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QCheckBox* Check(const char* name, const QString& caption, QWidget* parent) {
    return Named(new QCheckBox(caption, parent), name);
}

// The range must be set before a value is loaded, since setValue clamps to it: a stored clipped
// text size of 4 shows as 6 in its 6 to 76 box, and OK then stores 6.
QSpinBox* Spin(const char* name, int minimum, int maximum, QWidget* parent) {
    auto* box = Named(new QSpinBox(parent), name);
    box->setRange(minimum, maximum);
    return box;
}

// The order of the entries matters where the index is stored (cbGraphicsStore, cbHTMLStore,
// cbDCOptions); the hot key and format boxes store the text instead.
QComboBox* Combo(const char* name, const QStringList& items, QWidget* parent) {
    auto* box = Named(new QComboBox(parent), name); // a fixed list: the user picks, never types
    box->addItems(items);
    return box;
}

QLabel* Label(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

// A row of widgets, left aligned, with a stretch at its end. A label ending in a colon names the field after it
// (its accessible name).
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
    // The row starts without a parent; the layout it is added to takes it over. The widgets
    // already have theirs from creation.
    auto* row = new QHBoxLayout;
    QLabel* caption = nullptr;
    for (QWidget* w : widgets) {
        auto* label = qobject_cast<QLabel*>(w);
        // caption holds the label just before w, if it ends in a colon. In "Clipped text size:",
        // spin box, "px" the spin box becomes the buddy, and the next assignment clears caption,
        // so later widgets are not tied to it.
        if (caption && !label && !caption->buddy()) caption->setBuddy(w);
        caption = label && label->text().trimmed().endsWith(u':') ? label : nullptr;
        row->addWidget(w);
    }
    row->addStretch();
    return row;
}

// Selects the item with exactly this text; none when no item has it.
void SelectText(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly));
}

// An index outside the list selects nothing rather than a wrong entry: 3 in the three-entry
// cbHTMLStore gives -1. The test runs on the 64-bit value before the cast to int, so a huge number
// cannot wrap into range. btnOKClick later stores 0 for an empty selection.
void SelectIndex(QComboBox* box, qint64 index) {
    box->setCurrentIndex(index >= 0 && index < box->count() ? int(index) : -1);
}

// The 48 keys a hot key can end in: 26 letters, 10 digits and F1 to F12. The chosen text is
// stored, not its index, so the order here affects just the display.
QStringList HotKeyKeys() {
    QStringList keys;
    for (char c = 'A'; c <= 'Z'; ++c)
        keys << QString(QChar(c));
    for (char c = '0'; c <= '9'; ++c)
        keys << QString(QChar(c));
    for (int f = 1; f <= 12; ++f)
        keys << QStringLiteral("F%1").arg(f);
    return keys;
}

// Tells a sound in the settings folder, kept as a bare name such as ding.mp3, from a full path
// such as /music/ding.mp3. It looks for forward slashes, so a chosen path goes through
// fromNativeSeparators first. Empty text counts as bare; callers test for it themselves.
bool IsBare(const QString& path) {
    return !path.contains(u'/');
}

} // namespace

TfrmSettings::TfrmSettings(IniObject& settings, const Folders& folders, Platform& platform,
                           const QString& executablePath, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_folders(folders), m_platform(platform),
      m_executablePath(executablePath) {
    // An empty string from a chooser means that nothing was chosen; value(0) gives the same for an
    // empty list. The handlers check that the two choosers are set before calling them, but
    // askYesNo, showMessage, convertItemStorage and runDataTool are called without a check, so
    // these must stay set.
    chooseFolder = [this] {
        QFileDialog dialog(this, Tr("Choose a data folder"));
        dialog.setObjectName(QStringLiteral("sbdWorkingFolder"));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    chooseSoundFile = [this] {
        QFileDialog dialog(this, Tr("Choose a sound"));
        dialog.setObjectName(QStringLiteral("odSound"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({QStringLiteral("MP3 (*.mp3)"), QStringLiteral("WAV (*.wav)")});
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    askYesNo = [this](const QString& question) {
        return QMessageBox::question(this, QStringLiteral("Brimora"), question, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    showMessage = [this](const QString& text) { QMessageBox::warning(this, QStringLiteral("Brimora"), text); };
    // The bool becomes a filled optional, so false means unzip here; the empty optional, which
    // resumes an interrupted conversion, is not passed from this dialog.
    convertItemStorage = [this](bool zip) { return ConversionRunner::Run(m_folders, zip, this); };
    // Both runners block in a local event loop until the work has ended, which lets callers pass
    // lambdas that capture locals by reference. A replacement must also return after the work is
    // finished, not before.
    runDataTool = [this](const QString& caption, const std::function<void(const DataToolHooks&)>& work,
                         const std::function<void(const QStringList&)>& showLog) {
        DataToolRunner::Run(caption, this, work, showLog);
    };
    // buildWindow creates the widgets that FormCreate fills, so it must run first. The buttons
    // that need the repository or the update commands stay disabled until setRepository and
    // setUpdateCommands are called.
    buildWindow();
    FormCreate();
    pcSettings->setCurrentIndex(0);
    cbText->setFocus(); // the first setting, so the keyboard starts there
    TranslateForm(*this);
}

// Empty when the stored format is not in the list, because then no entry is selected.
QString TfrmSettings::dateFormatText() const {
    return cbDateFormat->currentText();
}
QString TfrmSettings::timeFormatText() const {
    return cbTimeFormat->currentText();
}

// ---------------------------------------------------------------------------------------------------------
// Building

void TfrmSettings::buildWindow() {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(UiText("Settings"));
    // A tool window: no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    pcSettings = Named(new QTabWidget(this), "pcSettings");
    pcSettings->setUsesScrollButtons(false); // the window is as wide as its tabs: every tab in sight
    pcSettings->addTab(buildGeneralTab(), UiText("General"));
    pcSettings->addTab(buildAdvancedTab(), UiText("Advanced"));
    pcSettings->addTab(buildDataFoldersTab(), UiText("Data Folders"));
    pcSettings->addTab(buildTranslationsTab(), UiText("Translations"));
    pcSettings->addTab(buildEmailTab(), UiText("Email\\Facebook"));
    pcSettings->addTab(buildSystemTab(), UiText("System"));
    pcSettings->addTab(buildIntegrityTab(), UiText("Integrity"));

    btnOK = Named(new QPushButton(UiText("OK"), this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = Named(new QPushButton(UiText("Cancel"), this), "btnCancel");
    connect(btnOK, &QPushButton::clicked, this, &TfrmSettings::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSettings::btnCancelClick);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Named(Label(UiText("0 means unlimit"), this), "lblUnlimit"));
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcSettings);
    layout->addLayout(bottom);
}

QWidget* TfrmSettings::buildGeneralTab() {
    auto* tab = Named(new QWidget, "tsGeneral");
    auto* store = Named(new QGroupBox(UiText("Brimora should store:"), tab), "gbStore");
    auto* grid = new QGridLayout(store);
    cbText = Check("cbText", UiText("Text"), store);
    cbGraphics = Check("cbGraphics", UiText("Graphics"), store);
    // Stored by index: Ask is 0, Image 1, File 2. Inserting or reordering entries would change the
    // meaning of saved settings. cbHTMLStore below works the same way, with HTML 0, TEXT 1 and
    // Both 2.
    cbGraphicsStore = Combo("cbGraphicsStore", {UiText("Ask"), UiText("Image"), UiText("File")}, store);
    cbFiles = Check("cbFiles", UiText("Files"), store);
    seFileSize = Spin("seFileSize", 0, Unlimited, store);
    cbFolders = Check("cbFolders", UiText("Folders"), store);
    seFolderSize = Spin("seFolderSize", 0, Unlimited, store);
    cbEmails = Check("cbEmails", UiText("Emails"), store);
    cbURLs = Check("cbURLs", UiText("URLs"), store);
    cbRTF = Check("cbRTF", QStringLiteral("RTF"), store);
    cbHTML = Check("cbHTML", QStringLiteral("HTML"), store);
    cbHTMLStore = Combo("cbHTMLStore", {QStringLiteral("HTML"), QStringLiteral("TEXT"), UiText("Both")}, store);

    grid->addWidget(cbText, 0, 0);
    grid->addWidget(cbGraphics, 1, 0);
    grid->addLayout(Row({Label(UiText("Store:"), store), cbGraphicsStore}), 1, 1);
    grid->addWidget(cbFiles, 2, 0);
    grid->addLayout(Row({Label(UiText("Only when size <"), store), seFileSize, Label(QStringLiteral("KB"), store)}), 2,
                    1);
    grid->addWidget(cbFolders, 3, 0);
    grid->addLayout(Row({Label(UiText("Only when size <"), store), seFolderSize, Label(QStringLiteral("KB"), store)}),
                    3, 1);
    grid->addWidget(cbEmails, 4, 0);
    grid->addWidget(cbURLs, 5, 0);
    grid->addWidget(cbRTF, 6, 0);
    grid->addWidget(cbHTML, 7, 0);
    grid->addLayout(Row({Label(UiText("Store:"), store), cbHTMLStore}), 7, 1);
    grid->setColumnStretch(1, 1);

    seClippedTextSize = Spin("seClippedTextSize", 6, 76, tab);
    seWarnLimit = Spin("seWarnLimit", 0, Unlimited, tab);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(store);
    layout->addLayout(
        Row({Label(UiText("Clipped text size:"), tab), seClippedTextSize, Label(QStringLiteral("px"), tab)}));
    auto* warn = Label(UiText("If no limits were set, Warn if files/folders are larger than:"), tab);
    warn->setWordWrap(true);
    layout->addLayout(Row({warn, seWarnLimit, Label(UiText("MB"), tab)}));
    layout->addStretch();

    connect(cbFiles, &QCheckBox::toggled, seFileSize, &QWidget::setEnabled);
    connect(cbFolders, &QCheckBox::toggled, seFolderSize, &QWidget::setEnabled);
    return tab;
}

QWidget* TfrmSettings::buildAdvancedTab() {
    auto* tab = Named(new QWidget, "tsAdvanced");
    cbStartMinimize = Check("cbStartMinimize", UiText("Start minimize"), tab);
    cbConfirmExit = Check("cbConfirmExit", UiText("Confirm exit"), tab);
    cbMinimizeX = Check("cbMinimizeX", UiText("X will minimize the application"), tab);
    seFileVersions = Spin("seFileVersions", 1, 50, tab);
    seOlderThanDays = Spin("seOlderThanDays", 0, Unlimited, tab);
    cbPlaySound = Check("cbPlaySound", UiText("Play a sound:"), tab);
    beSoundFile = Named(new QLineEdit(tab), "beSoundFile");
    // Read-only, so its text comes from the file chooser, FormCreate or writeSoundFile; a click on
    // it is caught in eventFilter, which opens the chooser.
    beSoundFile->setReadOnly(true);
    beSoundFile->setAccessibleName(UiText("Sound file"));
    beSoundFile->installEventFilter(this); // a click on the edit chooses a file too
    beSoundFileButton = Named(new QToolButton(tab), "beSoundFileButton");
    beSoundFileButton->setText(QStringLiteral("..."));
    btnPlaySound = Named(new QPushButton(UiText("Play"), tab), "btnPlaySound");
    btnPlaySound->setToolTip(UiText("Play the sound"));
    cbDCOptions = Combo("cbDCOptions", {UiText("Copy to clipboard"), UiText("Open/Edit content")}, tab);

    auto* limits = Named(new QGroupBox(UiText("Limits"), tab), "gbLimits");
    seLimitItems = Spin("seLimitItems", 0, Unlimited, limits);
    seLimitKB = Spin("seLimitKB", 0, Unlimited, limits);
    auto* note = Label(UiText("When the limit is reached, oldest items that are not protected will be deleted. "
                              "KB limit is approximate."),
                       limits);
    note->setWordWrap(true);
    auto* limitsLayout = new QVBoxLayout(limits);
    limitsLayout->addLayout(
        Row({Label(UiText("Items"), limits), seLimitItems, Label(QStringLiteral("KB"), limits), seLimitKB}));
    limitsLayout->addWidget(note);

    auto* sound = new QHBoxLayout;
    sound->addWidget(cbPlaySound);
    sound->addWidget(beSoundFile, 1);
    sound->addWidget(beSoundFileButton);
    sound->addWidget(btnPlaySound);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(cbStartMinimize);
    layout->addWidget(cbConfirmExit);
    layout->addWidget(cbMinimizeX);
    layout->addLayout(Row({Label(UiText("Same-file versions to keep:"), tab), seFileVersions}));
    layout->addLayout(
        Row({Label(UiText("Delete items that are older than:"), tab), seOlderThanDays, Label(UiText("days"), tab)}));
    layout->addLayout(sound);
    layout->addLayout(Row({Label(UiText("Double click on an item will:"), tab), cbDCOptions}));
    layout->addWidget(limits);
    layout->addStretch();

    // The edit and the chooser button follow the tick. The Play button does not: it depends on
    // whether the sound file exists, so a saved sound can be tried while the box is clear.
    connect(cbPlaySound, &QCheckBox::toggled, beSoundFile, &QWidget::setEnabled);
    connect(cbPlaySound, &QCheckBox::toggled, beSoundFileButton, &QWidget::setEnabled);
    connect(beSoundFileButton, &QToolButton::clicked, this, &TfrmSettings::beSoundFilePropertiesButtonClick);
    connect(btnPlaySound, &QPushButton::clicked, this, &TfrmSettings::btnPlaySoundClick);
    return tab;
}

QWidget* TfrmSettings::buildDataFoldersTab() {
    auto* tab = Named(new QWidget, "tsDataFolders");
    lbFolders = Named(new QListWidget(tab), "lbFolders");
    // Several entries can be deleted together; the current item, not the selection, decides which
    // folder the menu and the double click act on.
    lbFolders->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbFolders->setAccessibleName(UiText("Data folders"));
    lbFolders->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse events on an item view arrive at its viewport, so the filter goes there and not on the
    // list itself.
    lbFolders->viewport()->installEventFilter(this);
    txtCurrentFolder = Named(new QLineEdit(tab), "txtCurrentFolder");
    txtCurrentFolder->setReadOnly(true);
    txtImportFrom = Named(new QLineEdit(tab), "txtImportFrom");
    txtImportFrom->setReadOnly(true);
    btnAddWorkingFolder = Named(new QPushButton(UiText("Add"), tab), "btnAddWorkingFolder");
    btnDeleteWorkingFolder = Named(new QPushButton(UiText("Delete"), tab), "btnDeleteWorkingFolder");
    btnImportData = Named(new QPushButton(UiText("Import Data"), tab), "btnImportData");
    btnImportData->setEnabled(false); // until the repository is given (setRepository)
    cbZip = Check("cbZip", UiText("Zip items (local data only, will make things slower)"), tab);
    auto* experimental = Named(Label(UiText("EXPERIMENTAL"), tab), "lblExperimental");
    QFont bold = experimental->font();
    bold.setBold(true);
    experimental->setFont(bold);
    auto* explanation = Named(Label(UiText("The local data folder will always be the first item and it must "
                                           "exist for the application to work. Right click an item to see "
                                           "options."),
                                    tab),
                              "lblFoldersHint");
    explanation->setWordWrap(true);

    pmFolders = Named(new QMenu(this), "pmFolders");
    Named(pmFolders->addAction(UiText("Set As Current Working Folder"), this,
                               &TfrmSettings::SetAsCurrentWorkingFolder1Click),
          "SetAsCurrentWorkingFolder1");
    Named(pmFolders->addAction(UiText("Set As Import From Folder"), this, &TfrmSettings::SetAsImportFromFolder1Click),
          "SetAsImportFromFolder1");
    pmFolders->setToolTipsVisible(true);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnAddWorkingFolder);
    buttons->addWidget(btnDeleteWorkingFolder);
    buttons->addWidget(btnImportData);
    buttons->addStretch();
    auto* list = new QHBoxLayout;
    list->addWidget(lbFolders, 1);
    list->addLayout(buttons);
    auto* form = new QFormLayout;
    form->addRow(UiText("Current:"), txtCurrentFolder);
    form->addRow(UiText("Import From:"), txtImportFrom);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(explanation);
    layout->addLayout(list, 1);
    layout->addLayout(form);
    layout->addLayout(Row({cbZip, experimental}));

    connect(btnAddWorkingFolder, &QPushButton::clicked, this, &TfrmSettings::btnAddWorkingFolderClick);
    connect(btnDeleteWorkingFolder, &QPushButton::clicked, this, &TfrmSettings::btnDeleteWorkingFolderClick);
    connect(btnImportData, &QPushButton::clicked, this, &TfrmSettings::btnImportDataClick);
    // The signal's item is dropped; the slot works on currentItem, which the press has already set
    // to the clicked entry.
    connect(lbFolders, &QListWidget::itemDoubleClicked, this, &TfrmSettings::SetAsCurrentWorkingFolder1Click);
    // The position comes in viewport coordinates. eventFilter has made the entry under the pointer
    // current by the time the menu opens, and with no current entry there is no menu.
    connect(lbFolders, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (lbFolders->currentItem()) pmFolders->popup(lbFolders->viewport()->mapToGlobal(at));
    });
    connect(txtCurrentFolder, &QLineEdit::textChanged, txtCurrentFolder, &QWidget::setToolTip);
    connect(txtImportFrom, &QLineEdit::textChanged, txtImportFrom, &QWidget::setToolTip);
    return tab;
}

QWidget* TfrmSettings::buildTranslationsTab() {
    m_translationsTab = new TranslationsTab;
    return m_translationsTab;
}

void TfrmSettings::setTranslationDownloads(TranslationDownloads* downloads) {
    m_translationsTab->setDownloads(downloads);
}

QWidget* TfrmSettings::buildEmailTab() {
    auto* tab = Named(new QWidget, "tsEmail");
    txtName = Named(new QLineEdit(tab), "txtName");
    txtEmail = Named(new QLineEdit(tab), "txtEmail");
    txtPassword = Named(new QLineEdit(tab), "txtPassword");
    txtPassword->setEchoMode(QLineEdit::Password);
    txtServer = Named(new QLineEdit(tab), "txtServer");
    sePort = Spin("sePort", 0, 65535, tab);
    sePort->setAccessibleName(UiText("Port"));
    cbSSL = Check("cbSSL", QStringLiteral("SSL"), tab);
    cxLabel2 = Named(Label(QString(), tab), "cxLabel2");
    btnSSL = Named(new QPushButton(UiText("Download SSL support (This will download 2 files)"), tab), "btnSSL");
    // The system's OpenSSL provides secure connections: there is nothing to download.
    btnSSL->setEnabled(false);
    btnSSL->setToolTip(SecureConnectionProvidedText());
    auto* heading = Named(Label(UiText("The following is required for emailing and for sharing on Facebook"), tab),
                          "lblEmailHeading");
    heading->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(UiText("Name:"), txtName);
    form->addRow(UiText("Email:"), txtEmail);
    form->addRow(UiText("Password:"), txtPassword);
    form->addRow(UiText("Outgoing server:"), txtServer);
    form->addRow(UiText("Port:"), Row({sePort, cbSSL}));
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addWidget(cxLabel2);
    layout->addLayout(Row({btnSSL}));
    layout->addStretch();
    // clicked follows the user's own click, not setChecked, so loading the settings does not touch
    // the port. Ticking puts 465 and clearing puts 25, replacing whatever port was entered.
    connect(cbSSL, &QCheckBox::clicked, this, [this](bool checked) { sePort->setValue(checked ? 465 : 25); });
    return tab;
}

// name is a page's object name, such as tsDataFolders. findChild searches deeper levels too, so
// the name must be that of a page and not of a widget inside one. An unknown name leaves the
// current tab in place.
void TfrmSettings::showPage(const QString& name) {
    if (auto* page = pcSettings->findChild<QWidget*>(name)) pcSettings->setCurrentWidget(page);
}

QWidget* TfrmSettings::buildSystemTab() {
    auto* tab = Named(new QWidget, "tsSystem");
    // Entry 0 is empty and stands for no modifier; cbHK1PropertiesChange relies on this position
    // when it clears the second box. The texts are what JoinHotKey and SplitHotKey exchange with
    // the settings.
    const QStringList modifiers{QString(), QStringLiteral("CTRL"), QStringLiteral("ALT"), QStringLiteral("SHIFT")};
    cbHK1 = Combo("cbHK1", modifiers, tab);
    cbHK2 = Combo("cbHK2", modifiers, tab);
    cbHK3 = Combo("cbHK3", HotKeyKeys(), tab);
    cbHK1->setAccessibleName(UiText("Hot key, first modifier"));
    cbHK2->setAccessibleName(UiText("Hot key, second modifier"));
    cbHK3->setAccessibleName(UiText("Hot key, key"));

    auto* shows = Named(new QGroupBox(UiText("Hotkey will show"), tab), "gbHotkeyShows");
    cbLastUsed = Check("cbLastUsed", UiText("Last used"), shows);
    seLastUsedCount = Spin("seLastUsedCount", 1, 25, shows);
    cbMostUsed = Check("cbMostUsed", UiText("Most used"), shows);
    seMostUsedCount = Spin("seMostUsedCount", 1, 25, shows);
    cbFavorites = Check("cbFavorites", UiText("Favorites"), shows);
    auto* showsLayout = new QGridLayout(shows);
    showsLayout->addWidget(cbLastUsed, 0, 0);
    showsLayout->addWidget(seLastUsedCount, 0, 1);
    showsLayout->addWidget(cbMostUsed, 1, 0);
    showsLayout->addWidget(seMostUsedCount, 1, 1);
    showsLayout->addWidget(cbFavorites, 2, 0);

    cbStartup = Check("cbStartup", UiText("Start Brimora with the desktop"), tab);
    cbShowSideBar = Check("cbShowSideBar", UiText("Show Sidebar"), tab);

    auto* sources = Named(new QGroupBox(UiText("Sources"), tab), "gbSources");
    cbClipboard = Check("cbClipboard", UiText("Clipboard"), sources);
    cbShell = Check("cbShell", UiText("Shell changes"), sources);
    clbExtensions = Named(new QListWidget(sources), "clbExtensions");
    // Entries take their sorted place as they are added, so the list is also saved in that order.
    clbExtensions->setSortingEnabled(true);
    clbExtensions->setAccessibleName(UiText("Shell file extensions"));
    txtNewExtension = Named(new QLineEdit(sources), "txtNewExtension");
    btnAddExtension = Named(new QToolButton(sources), "btnAddExtension");
    btnAddExtension->setText(QStringLiteral("+"));
    btnAddExtension->setToolTip(UiText("Add extension"));
    btnAddExtension->setEnabled(false);
    btnAllExtensions = Named(new QPushButton(UiText("All"), sources), "btnAllExtensions");
    btnNoneExtensions = Named(new QPushButton(UiText("None"), sources), "btnNoneExtensions");
    auto* sourcesLayout = new QGridLayout(sources);
    sourcesLayout->addWidget(cbClipboard, 0, 0);
    sourcesLayout->addWidget(cbShell, 1, 0);
    sourcesLayout->addWidget(clbExtensions, 2, 0, 1, 2);
    sourcesLayout->addLayout(Row({txtNewExtension, btnAddExtension}), 3, 0, 1, 2);
    sourcesLayout->addLayout(Row({btnAllExtensions, btnNoneExtensions}), 4, 0, 1, 2);

    // The format texts themselves are stored, so after a change to one here, a saved setting with
    // the old text no longer finds its entry.
    cbDateFormat =
        Combo("cbDateFormat",
              {QStringLiteral("dd/mm/yyyy"), QStringLiteral("mm/dd/yyyy"), QStringLiteral("yyyy-mm-dd")}, tab);
    cbTimeFormat = Combo("cbTimeFormat", {QStringLiteral("hh:nn"), QStringLiteral("h:nn ampm")}, tab);

    auto* left = new QVBoxLayout;
    left->addWidget(Label(UiText("Define a hot key:"), tab));
    left->addLayout(Row({cbHK1, Label(QStringLiteral("+"), tab), cbHK2, Label(QStringLiteral("+"), tab), cbHK3}));
    left->addWidget(shows);
    left->addWidget(cbStartup);
    left->addWidget(cbShowSideBar);
    auto* formats = new QFormLayout;
    formats->addRow(UiText("Date format:"), cbDateFormat);
    formats->addRow(UiText("Time format:"), cbTimeFormat);
    left->addLayout(formats);
    left->addStretch();
    auto* layout = new QHBoxLayout(tab);
    layout->addLayout(left);
    layout->addWidget(sources, 1);

    // These fire for changes made by code as well as by the user, hence the signal blocking in
    // fillHotKey and in the two handlers.
    connect(cbHK1, &QComboBox::currentIndexChanged, this, &TfrmSettings::cbHK1PropertiesChange);
    connect(cbHK2, &QComboBox::currentIndexChanged, this, &TfrmSettings::cbHK1PropertiesChange);
    connect(cbHK3, &QComboBox::currentIndexChanged, this, &TfrmSettings::cbHK3PropertiesChange);
    connect(cbShell, &QCheckBox::toggled, clbExtensions, &QWidget::setEnabled);
    connect(txtNewExtension, &QLineEdit::textChanged, this,
            [this](const QString& text) { btnAddExtension->setEnabled(!text.isEmpty()); });
    connect(btnAddExtension, &QToolButton::clicked, this, &TfrmSettings::btnAddExtensionClick);
    connect(btnAllExtensions, &QPushButton::clicked, this, [this] { setAllExtensions(true); });
    connect(btnNoneExtensions, &QPushButton::clicked, this, [this] { setAllExtensions(false); });
    return tab;
}

QWidget* TfrmSettings::buildIntegrityTab() {
    auto* tab = Named(new QWidget, "tsIntegrity");
    btnCheckVersion = Named(new QPushButton(UiText("Check Version"), tab), "btnCheckVersion");
    btnCheckVersion->setEnabled(false); // until the version check is given (setUpdateCommands)
    connect(btnCheckVersion, &QPushButton::clicked, this, &TfrmSettings::btnCheckVersionClick);
    lblWait = Named(Label(UiText("Please wait..."), tab), "lblWait");
    lblWait->setVisible(false);
    cbCheckVersion = Check("cbCheckVersion", UiText("Check version when application starts"), tab);
    btnCheckData = Named(new QPushButton(UiText("Check Data"), tab), "btnCheckData");
    btnCheckData->setEnabled(false); // until the repository is given (setRepository)
    connect(btnCheckData, &QPushButton::clicked, this, &TfrmSettings::btnCheckDataClick);
    mLog = Named(new QPlainTextEdit(tab), "mLog");
    mLog->setAccessibleName(UiText("Data check log"));
    mLog->setReadOnly(true);
    mLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    mLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblProblems = Named(Label(QString(), tab), "lblProblems");
    lblProblems->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(Row({btnCheckVersion, lblWait}));
    layout->addWidget(cbCheckVersion);
    layout->addLayout(Row({btnCheckData}));
    layout->addWidget(mLog, 1);
    layout->addWidget(lblProblems);
    return tab;
}

// The pointers are kept and used later by the buttons, so both objects must stay valid while the
// dialog can run a check or an import. A null repository disables both buttons again.
void TfrmSettings::setRepository(Repository* repository, const Clock* clock) {
    m_repository = repository;
    m_clock = clock;
    btnCheckData->setEnabled(repository != nullptr);
    btnImportData->setEnabled(repository != nullptr);
}

// Runs the check on the worker thread while its log lines are appended here on the GUI thread.
// result is captured by reference and read after runDataTool returns, when the worker has ended.
// The problem text is set even when the check stopped with an error.
void TfrmSettings::btnCheckDataClick() {
    if (!m_repository) return;
    mLog->clear();
    lblProblems->clear();
    DataCheck::Result result; // the progress window is modal: the button cannot be pressed again meanwhile
    runDataTool(
        Tr("Checking the data..."),
        [&](const DataToolHooks& hooks) { result = DataCheck(*m_repository, m_settings, m_clock, hooks).Run(); },
        [this](const QStringList& lines) { mLog->appendPlainText(lines.join(u'\n')); });
    lblProblems->setText(DataCheck::ProblemsText(result.problems));
    if (!result.error.isEmpty())
        showMessage(result.error + QStringLiteral("\nThe check stopped there; what it fixed before is kept."));
}

// Stops without a word when CannotImport flags its refusal as silent, and with a message
// otherwise. Then it asks, imports on the worker thread without a log callback, and reports. A run
// with neither an error nor skipped items shows nothing.
void TfrmSettings::btnImportDataClick() {
    if (!m_repository) return;
    const QString source = txtImportFrom->text();
    bool silent = false;
    const QString refusal = Import::CannotImport(m_folders, source, &silent);
    if (!refusal.isEmpty()) {
        if (!silent) showMessage(refusal);
        return;
    }
    if (!askYesNo(Tr("WARNING: Make sure that both data folders ARE NOT zipped, continue") + u'?')) return;
    Import::Result result;
    runDataTool(Tr("Importing the items of %1...").arg(source.trimmed()),
                [&](const DataToolHooks& hooks) { result = Import(*m_repository, hooks).Run(source); }, {});
    // Both parts can apply: an error comes first, then a blank line and the skipped items. With
    // skipped items alone, the message starts directly with their heading.
    QString message;
    if (!result.error.isEmpty())
        message = result.error + QStringLiteral("\nThe import stopped there; the %1 items imported before are kept. "
                                                "Import again to go on from there.")
                                     .arg(result.imported);
    if (!result.skipped.isEmpty())
        message += (message.isEmpty() ? QString() : QStringLiteral("\n\n")) + Tr("These items were not imported:") +
                   u'\n' + result.skipped.join(u'\n');
    if (!message.isEmpty()) showMessage(message);
}

void TfrmSettings::setUpdateCommands(UpdateCommands* updates) {
    m_updates = updates;
    btnCheckVersion->setEnabled(updates != nullptr);
}

// Downloads at once when a newer build exists (no question: the button says what it does). When the updater
// has started, the dialog closes with Tag -1 and the main window closes as on "Exit".
void TfrmSettings::btnCheckVersionClick() {
    if (!m_updates) return;
    if (!m_updates->IsConnected()) {
        lblWait->setText(UpdateCommands::NotConnectedText());
        lblWait->setVisible(true);
        return;
    }
    // Disabled for the length of the check, so it cannot be started twice from here; the callback
    // or the refused start below enables it again.
    btnCheckVersion->setEnabled(false);
    lblWait->setText(Tr("Please wait..."));
    lblWait->setVisible(true);
    const bool started = m_updates->CheckVersionFromDialog(this, [this](VersionCheck::Outcome outcome) {
        btnCheckVersion->setEnabled(true);
        if (outcome == VersionCheck::Outcome::UpdaterStarted) {
            lblWait->setVisible(false);
            // Tag is set before reject, so the code that opened the dialog finds it when the
            // dialog returns. Closing this way does not save the edits made in the tabs.
            Tag = -1;
            reject();
        } else if (outcome == VersionCheck::Outcome::CannotReach) {
            lblWait->setText(UpdateCommands::CannotReachText());
        } else {
            lblWait->setVisible(false);
        }
    });
    if (!started) { // the check at start runs still
        btnCheckVersion->setEnabled(true);
        lblWait->setText(UpdateCommands::CheckingText());
    }
}

// ---------------------------------------------------------------------------------------------------------
// Filling

void TfrmSettings::FormCreate() {
    // Loading leaves ChangeHotKey false because fillHotKey blocks the signals of its boxes. From
    // then on the two flags tell of the user's own changes.
    ChangedWorkingFolder = false;
    ChangeHotKey = false;
    const IniObject& s = m_settings;
    // Email: SSL before Port, so the stored port wins over the one that ticking SSL puts.
    txtName->setText(DialogSenderName(s));
    txtEmail->setText(Read(s, Keys::EmailAddress));
    txtPassword->setText(Read(s, Keys::EmailPass));
    cbSSL->setChecked(Read(s, Keys::EmailSSL));
    txtServer->setText(Read(s, Keys::EmailServer));
    sePort->setValue(int(Read(s, Keys::EmailPort)));
    cbClipboard->setChecked(Read(s, Keys::ClipboardAsSource));
    cbShell->setChecked(Read(s, Keys::ShellAsSource));
    // A new box is clear, so loading false emits no toggled signal and the connected widgets would
    // stay enabled. The same holds for the file, folder and sound widgets below.
    clbExtensions->setEnabled(cbShell->isChecked());
    fillExtensions();
    fillHotKey();
    SelectText(cbDateFormat, Read(s, Keys::DateFormat));
    SelectText(cbTimeFormat, Read(s, Keys::TimeFormat));
    cbLastUsed->setChecked(Read(s, Keys::LastUsed));
    cbMostUsed->setChecked(Read(s, Keys::MostUsed));
    cbFavorites->setChecked(Read(s, Keys::Favorites));
    seLastUsedCount->setValue(int(Read(s, Keys::LastUsedCount)));
    seMostUsedCount->setValue(int(Read(s, Keys::MostUsedCount)));
    seWarnLimit->setValue(int(Read(s, Keys::WarnLimit)));
    cbZip->setChecked(Read(s, Keys::ZipFolder));
    // The form the items are in now. btnOKClick compares the box with it to decide on a
    // conversion.
    CurrentlyZipped = cbZip->isChecked();
    cbText->setChecked(Read(s, Keys::CopyText));
    cbShowSideBar->setChecked(Read(s, Keys::ShowSidebar));
    cbEmails->setChecked(Read(s, Keys::CopyEmails));
    cbURLs->setChecked(Read(s, Keys::CopyURLs));
    cbHTML->setChecked(Read(s, Keys::CopyHTML));
    cbRTF->setChecked(Read(s, Keys::CopyRTF));
    cbGraphics->setChecked(Read(s, Keys::CopyGraphics));
    cbFiles->setChecked(Read(s, Keys::CopyFiles));
    seFileSize->setEnabled(cbFiles->isChecked());
    cbFolders->setChecked(Read(s, Keys::CopyFolders));
    seFolderSize->setEnabled(cbFolders->isChecked());
    seFileSize->setValue(int(Read(s, Keys::FileSize)));
    seFolderSize->setValue(int(Read(s, Keys::FolderSize)));
    cbCheckVersion->setChecked(Read(s, Keys::CheckVersionStartup));
    cbPlaySound->setChecked(Read(s, Keys::PlaySound));
    beSoundFile->setEnabled(cbPlaySound->isChecked());
    beSoundFileButton->setEnabled(cbPlaySound->isChecked());
    beSoundFile->setText(Read(s, Keys::SoundFile));
    SelectIndex(cbHTMLStore, Read(s, Keys::HTMLStore));
    SelectIndex(cbGraphicsStore, Read(s, Keys::GraphicsStore));
    SelectIndex(cbDCOptions, Read(s, Keys::DoubleClickOption));
    seLimitItems->setValue(int(Read(s, Keys::LimitItems)));
    seLimitKB->setValue(int(Read(s, Keys::LimitKB)));
    cbStartMinimize->setChecked(Read(s, Keys::StartMinimize));
    cbConfirmExit->setChecked(Read(s, Keys::ConfirmExit));
    cbMinimizeX->setChecked(Read(s, Keys::MinimizeX));
    seOlderThanDays->setValue(int(Read(s, Keys::OlderThanDays)));
    seFileVersions->setValue(int(Read(s, Keys::FileVersionsToKeep)));
    seClippedTextSize->setValue(int(Read(s, Keys::ClippedTextSize)));

    const QString expiry = Read(s, Keys::AccessTokenExpiration);
    cxLabel2->setText(Tr("Facebook's access token expiration date:") + u' ' +
                      (expiry.isEmpty() ? QStringLiteral("N/A") : expiry));

    // Folders: the local data folder is always the first entry, whatever was stored there.
    const QString local = m_folders.AppFolder + QStringLiteral("data/");
    // The default is the local folder as one quoted entry. A stored list of A, B, C becomes local,
    // B, C: the first entry is overwritten, not moved down.
    QStringList folders = SplitCommaText(s.readString(Keys::General, Keys::WorkingFolders, u'"' + local + u'"'));
    if (folders.isEmpty()) folders.append(local);
    folders[0] = local;
    lbFolders->clear();
    for (const QString& f : folders) {
        auto* item = new QListWidgetItem(f, lbFolders);
        item->setToolTip(f); // the hint is the entry under the pointer
    }
    lbFolders->setCurrentRow(0);
    txtCurrentFolder->setText(ReadCurrentWorkingFolder(m_folders));

    // A sound that is not in the settings folder any more cannot be played.
    const QString sound = beSoundFile->text().trimmed();
    if (sound.isEmpty() || !QFileInfo::exists(m_folders.SettingsFolder + sound)) {
        // Clearing the box also disables the edit and its chooser through toggled. If OK follows
        // with no new sound chosen, writeSoundFile stores an empty name and PlaySound false.
        cbPlaySound->setChecked(false);
        beSoundFile->clear();
        btnPlaySound->setEnabled(false);
    } else {
        btnPlaySound->setEnabled(true);
    }

    // Read from the desktop, not from the settings, so a change made outside the program shows
    // here.
    cbStartup->setChecked(m_platform.AutostartEnabled(m_executablePath));
}

// Rebuilds the list from the stored entries, or from the built-in ones when none are stored. Empty
// entries and exact duplicates are skipped; .TXT and .txt count as different here, since the match
// is case-sensitive. Once OK has stored a list, the ticks come from SelectedExtensions, so an
// extension outside it shows as clear.
void TfrmSettings::fillExtensions() {
    clbExtensions->clear();
    const QString list = Read(m_settings, Keys::ExtensionsList);
    const QStringList entries = list.isEmpty() ? BuiltInExtensions() : SplitCommaText(list);
    const QString packed = Read(m_settings, Keys::SelectedExtensions);
    for (const QString& e : entries) {
        if (e.isEmpty() || !clbExtensions->findItems(e, Qt::MatchFixedString | Qt::MatchCaseSensitive).isEmpty())
            continue;
        auto* item = new QListWidgetItem(e, clbExtensions);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The built-in list comes all ticked; a stored list is ticked as SelectedExtensions says.
        const bool checked = list.isEmpty() || (!packed.isEmpty() && PackedHasExtension(packed, e));
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

// Loading must not set ChangeHotKey either, which both handlers do whenever they run. An empty
// modifier matches entry 0; a key that is not in cbHK3 leaves that box without a selection.
void TfrmSettings::fillHotKey() {
    const auto parts = SplitHotKey(Read(m_settings, Keys::HotKey));
    // Shown as stored: the box rules apply to the user's changes, not to what was saved.
    for (QComboBox* box : {cbHK1, cbHK2, cbHK3})
        box->blockSignals(true);
    SelectText(cbHK1, parts[0]);
    SelectText(cbHK2, parts[1]);
    SelectText(cbHK3, parts[2]);
    for (QComboBox* box : {cbHK1, cbHK2, cbHK3})
        box->blockSignals(false);
}

// ---------------------------------------------------------------------------------------------------------
// Small handlers

void TfrmSettings::cbHK3PropertiesChange() {
    // A key needs at least one modifier. Picking F5 while both modifier boxes are empty puts the
    // key box back to no selection; with CTRL in either box F5 stays. The blocker keeps the reset
    // from calling this handler again.
    if (cbHK1->currentText().isEmpty() && cbHK2->currentText().isEmpty() && cbHK3->currentIndex() != -1) {
        const QSignalBlocker block(cbHK3);
        cbHK3->setCurrentIndex(-1);
    }
    ChangeHotKey = true;
}

// Serves both modifier boxes. Clearing the last modifier drops the key through
// cbHK3PropertiesChange. Picking the same modifier twice empties the second box: CTRL + CTRL + A
// becomes CTRL + A, and the key stays because the first box still holds CTRL.
void TfrmSettings::cbHK1PropertiesChange() {
    cbHK3PropertiesChange();
    if (!cbHK1->currentText().isEmpty() && cbHK1->currentText() == cbHK2->currentText()) {
        const QSignalBlocker block(cbHK2);
        cbHK2->setCurrentIndex(0);
    }
    ChangeHotKey = true;
}

// Puts the chosen path in the edit and sets the Play button by whether the file exists. Nothing is
// copied yet: until OK the edit shows the full path, and writeSoundFile then takes the sound into
// the settings folder and shortens the text to its bare name.
void TfrmSettings::beSoundFilePropertiesButtonClick() {
    const QString chosen = chooseSoundFile ? chooseSoundFile() : QString();
    if (chosen.isEmpty()) return;
    beSoundFile->setText(QDir::fromNativeSeparators(chosen));
    const QString text = beSoundFile->text().trimmed();
    const QString path = IsBare(text) ? m_folders.SettingsFolder + text : text;
    btnPlaySound->setEnabled(!text.isEmpty() && QFileInfo(path).isFile());
}

// Plays a saved sound from the settings folder, or a newly chosen one from where it lies, before
// it is copied. Without a playSound function the click does nothing.
void TfrmSettings::btnPlaySoundClick() {
    const QString text = beSoundFile->text().trimmed();
    if (text.isEmpty()) return;
    const QString path = IsBare(text) ? m_folders.SettingsFolder + text : text;
    if (playSound) playSound(path);
}

// Adds extensions with a leading dot and in lower case: TXT is added as .txt, ticked. When .txt is
// already listed, the edit shows .TXT, with the dot put in front, and the existing entry keeps its
// tick state.
void TfrmSettings::btnAddExtensionClick() {
    QString text = txtNewExtension->text();
    if (text.isEmpty()) return;
    if (!text.startsWith(u'.')) text.prepend(u'.');
    const QString extension = text.toLower();
    if (!clbExtensions->findItems(extension, Qt::MatchFixedString | Qt::MatchCaseSensitive).isEmpty()) {
        txtNewExtension->setText(text); // already listed: nothing changes, the edit keeps what was typed
        return;
    }
    auto* item = new QListWidgetItem(extension, clbExtensions);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    txtNewExtension->clear();
}

void TfrmSettings::setAllExtensions(bool checked) {
    for (int i = 0; i < clbExtensions->count(); ++i)
        clbExtensions->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// ---------------------------------------------------------------------------------------------------------
// Data folders

void TfrmSettings::btnAddWorkingFolderClick() {
    const QString chosen = chooseFolder ? chooseFolder() : QString();
    if (chosen.isEmpty()) return;
    // Brought to forward slashes and a closing slash before comparing, so the same folder is found
    // whether it was chosen as /data/b or /data/b/. The comparison is by text, and a folder that
    // is already listed is ignored without a message.
    const QString folder = WithSlash(QDir::fromNativeSeparators(chosen));
    for (int i = 0; i < lbFolders->count(); ++i)
        if (lbFolders->item(i)->text() == folder) return;
    auto* item = new QListWidgetItem(folder, lbFolders);
    item->setToolTip(folder);
}

void TfrmSettings::btnDeleteWorkingFolderClick() {
    if (lbFolders->count() > 0) lbFolders->item(0)->setSelected(false); // the local data folder stays
    // selectedItems returns a separate list, so deleting items does not disturb the loop; deleting
    // a QListWidgetItem also takes it out of the widget. The folder on disk is untouched, and the
    // stored list changes on OK.
    for (QListWidgetItem* item : lbFolders->selectedItems())
        delete item;
}

// Makes the current entry the working folder after a chain of checks: it must exist, and if it has
// no BrimoraSettings folder it must be writable and the user must agree to make it a new data
// folder. That subfolder is created at once; the switch itself is recorded by
// writeCurrentWorkingFolder on OK. A refusal on the way leaves txtCurrentFolder as it was.
void TfrmSettings::SetAsCurrentWorkingFolder1Click() {
    QListWidgetItem* item = lbFolders->currentItem();
    if (!item) return;
    const QString folder = WithSlash(item->text());
    if (!QFileInfo(folder).isDir()) {
        showMessage(Tr("The folder %1 does not exist, so it cannot be the data folder.").arg(folder));
        return;
    }
    // The BrimoraSettings subfolder marks a data folder. One that has it is taken without the
    // write test and without a question.
    if (!QFileInfo(folder + QStringLiteral("BrimoraSettings")).isDir()) {
        if (!QFileInfo(folder).isWritable()) {
            showMessage(Tr("Brimora cannot write in %1, so it cannot be the data folder.").arg(folder));
            return;
        }
        if (!askYesNo(
                QStringLiteral("%1 is not a Brimora data folder yet. Make it a new, empty data folder?").arg(folder)))
            return;
        if (!QDir().mkpath(folder + QStringLiteral("BrimoraSettings"))) {
            showMessage(Tr("Brimora cannot create its settings folder in %1.").arg(folder));
            return;
        }
    }
    txtCurrentFolder->setText(folder);
    ChangedWorkingFolder = true;
}

void TfrmSettings::SetAsImportFromFolder1Click() {
    if (QListWidgetItem* item = lbFolders->currentItem()) txtImportFrom->setText(item->text());
}

// Watches two widgets. A press on the folder list is handled here and still passed on to the list.
// A release on the sound edit opens the chooser and is swallowed; the isEnabled test keeps the
// chooser shut while the sound box is clear.
bool TfrmSettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbFolders->viewport() && event->type() == QEvent::MouseButtonPress) {
        // Any button picks the entry under the pointer alone, so a right click acts on that entry.
        if (QListWidgetItem* item = lbFolders->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            lbFolders->clearSelection();
            lbFolders->setCurrentItem(item);
            item->setSelected(true);
        }
    }
    if (watched == beSoundFile && event->type() == QEvent::MouseButtonRelease && beSoundFile->isEnabled()) {
        beSoundFilePropertiesButtonClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------
// Writing

void TfrmSettings::btnCancelClick() {
    reject();
}

// A failed save is reported but not undone in memory: m_settings keeps the new values.
void TfrmSettings::saveSettings() {
    QString error;
    if (!SaveSettings(m_folders.SettingsFolder, m_settings, &error)) showMessage(error);
}

// The order matters. The widgets go into m_settings first; the working folder and the sound
// follow, and the sound may change entries again; then comes autostart, and one save takes in the
// lot. The conversion is last because it records the new form itself. If the sound cannot be
// copied, autostart is skipped, but the settings are still saved and the dialog stays open with
// the error.
void TfrmSettings::btnOKClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    IniObject& s = m_settings;
    s.writeString(Keys::Email, Keys::EmailName, txtName->text());
    Write(s, Keys::EmailAddress, txtEmail->text());
    Write(s, Keys::EmailPass, txtPassword->text());
    Write(s, Keys::EmailSSL, cbSSL->isChecked());
    Write(s, Keys::EmailServer, txtServer->text());
    Write(s, Keys::EmailPort, sePort->value());
    // A format that is not among the items (another language's) is kept rather than emptied.
    if (cbDateFormat->currentIndex() >= 0) Write(s, Keys::DateFormat, cbDateFormat->currentText());
    if (cbTimeFormat->currentIndex() >= 0) Write(s, Keys::TimeFormat, cbTimeFormat->currentText());
    Write(s, Keys::ClipboardAsSource, cbClipboard->isChecked());
    Write(s, Keys::ShellAsSource, cbShell->isChecked());
    // Two lists are stored, the complete one and the ticked part, so fillExtensions can bring back
    // clear entries as well as ticked ones.
    QStringList all, ticked;
    for (int i = 0; i < clbExtensions->count(); ++i) {
        all << clbExtensions->item(i)->text();
        if (clbExtensions->item(i)->checkState() == Qt::Checked) ticked << clbExtensions->item(i)->text();
    }
    Write(s, Keys::SelectedExtensions, PackExtensions(ticked));
    Write(s, Keys::ExtensionsList, JoinCommaText(all));
    Write(s, Keys::HotKey, JoinHotKey(cbHK1->currentText(), cbHK2->currentText(), cbHK3->currentText()));
    Write(s, Keys::LastUsed, cbLastUsed->isChecked());
    Write(s, Keys::MostUsed, cbMostUsed->isChecked());
    Write(s, Keys::Favorites, cbFavorites->isChecked());
    Write(s, Keys::LastUsedCount, seLastUsedCount->value());
    Write(s, Keys::MostUsedCount, seMostUsedCount->value());
    // The file says the form the items are in; the conversion below writes the new value once it is done.
    Write(s, Keys::ZipFolder, CurrentlyZipped);
    Write(s, Keys::ShowSidebar, cbShowSideBar->isChecked());
    Write(s, Keys::CopyText, cbText->isChecked());
    Write(s, Keys::CopyEmails, cbEmails->isChecked());
    Write(s, Keys::CopyURLs, cbURLs->isChecked());
    Write(s, Keys::CopyHTML, cbHTML->isChecked());
    Write(s, Keys::CopyRTF, cbRTF->isChecked());
    Write(s, Keys::CopyGraphics, cbGraphics->isChecked());
    Write(s, Keys::CopyFiles, cbFiles->isChecked());
    Write(s, Keys::CopyFolders, cbFolders->isChecked());
    Write(s, Keys::FileSize, seFileSize->value());
    Write(s, Keys::FolderSize, seFolderSize->value());
    // With no entry selected currentIndex is -1; max turns that into 0, the first entry, so a
    // stored index that matched nothing is replaced on OK.
    Write(s, Keys::HTMLStore, std::max(0, cbHTMLStore->currentIndex()));
    Write(s, Keys::GraphicsStore, std::max(0, cbGraphicsStore->currentIndex()));
    Write(s, Keys::CheckVersionStartup, cbCheckVersion->isChecked());
    Write(s, Keys::PlaySound, cbPlaySound->isChecked());
    Write(s, Keys::DoubleClickOption, std::max(0, cbDCOptions->currentIndex()));
    Write(s, Keys::LimitItems, seLimitItems->value());
    Write(s, Keys::LimitKB, seLimitKB->value());
    Write(s, Keys::OlderThanDays, seOlderThanDays->value());
    Write(s, Keys::FileVersionsToKeep, seFileVersions->value());
    Write(s, Keys::StartMinimize, cbStartMinimize->isChecked());
    Write(s, Keys::ConfirmExit, cbConfirmExit->isChecked());
    Write(s, Keys::MinimizeX, cbMinimizeX->isChecked());
    Write(s, Keys::ClippedTextSize, seClippedTextSize->value());
    Write(s, Keys::WarnLimit, seWarnLimit->value());
    QStringList folders;
    for (int i = 0; i < lbFolders->count(); ++i)
        folders << lbFolders->item(i)->text();
    s.writeString(Keys::General, Keys::WorkingFolders, JoinCommaText(folders));

    writeCurrentWorkingFolder();
    QString soundError;
    const bool soundOk = writeSoundFile(&soundError);
    if (soundOk) {
        // Skipped just when the box is ticked and the entry exists already. Ticked without an
        // entry adds it; a clear box goes to SetAutostart whether or not an entry was found.
        if (cbStartup->isChecked() != m_platform.AutostartEnabled(m_executablePath) || !cbStartup->isChecked()) {
            QString error;
            // A clear box removes the entry, also one that starts another copy of the program.
            if (!m_platform.SetAutostart(m_executablePath, cbStartup->isChecked(), &error) && !error.isEmpty())
                showMessage(Tr("Failed. Brimora could not change its entry in the desktop's autostart "
                               "folder."));
        }
    }

    // Final step, also after a failed step: save, then convert the items when "Zip items" changed.
    saveSettings();
    // Restored before the conversion, which first asks a question and then sets its own busy
    // cursor.
    QApplication::restoreOverrideCursor();
    // By now the old ZipFolder value has been saved, so answering No to the question leaves the
    // setting in step with the items.
    if (cbZip->isChecked() != CurrentlyZipped) ConvertItemStorage();
    if (!soundOk) {
        showMessage(soundError); // the dialog stays open
        return;
    }
    accept();
}

// Records the working folder shown in the dialog. If that folder is gone by the time of OK, the
// one in m_folders takes its place in the edit and is recorded instead. On failure the flag is
// cleared, since no change was recorded.
void TfrmSettings::writeCurrentWorkingFolder() {
    if (!QFileInfo(txtCurrentFolder->text()).isDir()) txtCurrentFolder->setText(m_folders.WorkingFolder);
    QString error;
    if (!StoreCurrentWorkingFolder(m_folders, m_settings, WithSlash(txtCurrentFolder->text()), &error)) {
        showMessage(Tr("Brimora could not record the data folder to use: %1").arg(error));
        ChangedWorkingFolder = false;
    }
}

// Decides from the edit's text. A path to an existing file is brought into the settings folder and
// stored as a bare name. A bare name that exists there is left alone. Otherwise, with an empty
// text or a file that is gone, the name is emptied and PlaySound switched off, whatever the box
// says. False comes back just when a copy or rename failed; error must point to a string, as it is
// written without a test.
bool TfrmSettings::writeSoundFile(QString* error) {
    const QString text = beSoundFile->text().trimmed();
    const QString settingsFolder = m_folders.SettingsFolder;
    if (!text.isEmpty() && !IsBare(text) && QFileInfo(text).isFile()) {
        const QString name = QFileInfo(text).fileName();
        // True when the chosen file is the one in the settings folder. Copying is then skipped,
        // and the loop below must spare it, or the sound would be deleted and not replaced.
        const bool alreadyThere =
            QFileInfo(text).absoluteFilePath() == QFileInfo(settingsFolder + name).absoluteFilePath();
        // Copied under a temporary name first, so the sounds it replaces go only once it is there.
        const QString staged = settingsFolder + name + QStringLiteral(".part");
        if (!alreadyThere) {
            // QFile::copy does not overwrite, so a .part file left behind earlier would make it
            // fail.
            QFile::remove(staged);
            if (!QFile::copy(text, staged)) {
                QFile::remove(staged);
                *error = Tr("Brimora could not copy the sound %1 into %2.").arg(text, settingsFolder);
                return false;
            }
        }
        // Clears out the other sounds. Choosing /music/ding.wav while beep.mp3 is there writes
        // ding.wav.part, removes beep.mp3, then renames the new file to ding.wav. The .part name
        // matches neither filter. An old ding.wav must go too, since QFile::rename does not
        // overwrite.
        for (const QString& old :
             QDir(settingsFolder).entryList({QStringLiteral("*.mp3"), QStringLiteral("*.wav")}, QDir::Files)) {
            if (alreadyThere && old == name) continue;
            QFile::remove(settingsFolder + old);
        }
        if (!alreadyThere && !QFile::rename(staged, settingsFolder + name)) {
            QFile::remove(staged);
            *error = Tr("Brimora could not copy the sound %1 into %2.").arg(text, settingsFolder);
            return false;
        }
        Write(m_settings, Keys::SoundFile, name);
        beSoundFile->setText(name);
    } else if (!text.isEmpty() && IsBare(text) && QFileInfo::exists(settingsFolder + text)) {
        // unchanged
    } else {
        Write(m_settings, Keys::SoundFile, QString());
        Write(m_settings, Keys::PlaySound, false);
    }
    return true;
}

// Runs after the other settings are saved. Answering No puts the box back to CurrentlyZipped.
// Otherwise the result's zipped field, and not the box, decides m_settings, CurrentlyZipped and
// the box: if zipping is cancelled and result.zipped is false, the box is cleared again and
// ZipFolder stays false.
void TfrmSettings::ConvertItemStorage() {
    const bool zip = cbZip->isChecked();
    if (!askYesNo(Tr("This process may take awhile, continue") + u'?')) {
        cbZip->setChecked(CurrentlyZipped);
        return; // ZipFolder was saved with its former value
    }
    const ItemStorageConversion::Result result = convertItemStorage(zip);
    // The conversion wrote the form the items are in into the settings file; the object says the same.
    Write(m_settings, Keys::ZipFolder, result.zipped);
    CurrentlyZipped = result.zipped;
    cbZip->setChecked(result.zipped);
    saveSettings();
    switch (result.outcome) {
    case ItemStorageConversion::Outcome::Done:
        // A finished conversion can still carry a text to show; without one it ends silently.
        if (!result.error.isEmpty()) showMessage(result.error);
        break;
    case ItemStorageConversion::Outcome::Cancelled:
        showMessage(Tr("The conversion was cancelled; the items are stored as before."));
        break;
    case ItemStorageConversion::Outcome::Failed:
        showMessage(result.error + u'\n' + Tr("The items are stored as before."));
        break;
    // Here the text comes from the conversion alone, without the line that the items are stored as
    // before.
    case ItemStorageConversion::Outcome::Unfinished:
        showMessage(result.error);
        break;
    }
}

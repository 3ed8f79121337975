#include "main/fMain.h"

#include "browse/GridColumns.h"
#include "capture/AlertWindowManager.h"
#include "capture/CaptureDispatcher.h"
#include "capture/CaptureHold.h"
#include "capture/CaptureUi.h"
#include "capture/ClipboardCapture.h"
#include "capture/FileCopyJob.h"
#include "capture/FileDrop.h"
#include "capture/LastCopiedBox.h"
#include "capture/PlatformSourceInfo.h"
#include "capture/PlaySoundFile.h"
#include "capture/RepositoryCaptureStore.h"
#include "capture/ShellSource.h"
#include "common/AppFolders.h"
#include "common/WindowPlacement.h"
#include "grid/FilterBox.h"
#include "grid/ItemGrid.h"
#include "grid/ItemTableModel.h"
#include "grid/SmallImages.h"
#include "i18n/LanguageBox.h"
#include "i18n/QtTexts.h"
#include "i18n/TranslateForm.h"
#include "i18n/TranslationDownloads.h"
#include "i18n/Translator.h"
#include "items/ItemCommands.h"
#include "items/ItemMenu.h"
#include "items/SelectionCommands.h"
#include "main/PanelHeightKeeper.h"
#include "main/StatusLine.h"
#include "online/SecureConnection.h"
#include "online/UpdateCommands.h"
#include "online/UpdaterHandOver.h"
#include "platform/DesktopOpen.h"
#include "platform/FileWatcher.h"
#include "platform/GlobalHotKey.h"
#include "platform/KeySender.h"
#include "platform/NetworkState.h"
#include "platform/SecretStoreFactory.h"
#include "preview/ItemPreview.h"
#include "preview/ItemPreviewAdapter.h"
#include "preview/PreviewWebView.h"
#include "quickaccess/QuickAccess.h"
#include "reminders/ReminderCommand.h"
#include "reminders/ReminderNotice.h"
#include "reminders/ReminderScheduler.h"
#include "reminders/ReminderWindow.h"
#include "reminders/fCalendar.h"
#include "repository/FileItems.h"
#include "repository/Repository.h"
#include "screencapture/ScreenCapture.h"
#include "settings/ConversionRunner.h"
#include "settings/ItemStorageFormQuestion.h"
#include "settings/SecretKeeper.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/fSettings.h"
#include "sharing/CommentsLink.h"
#include "sharing/FacebookShareCommand.h"
#include "sharing/ShareRules.h"
#include "sharing/fEmail.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDebug>
#include <QDesktopServices>
#include <QGridLayout>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>
#include <stdexcept>

TfrmMain::TfrmMain(AppContext& context, QWidget* parent) : QMainWindow(parent), m_ctx(context) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Brimora %1").arg(QStringLiteral(BRIMORA_VERSION)));
    setWindowIcon(QIcon(QStringLiteral(":/brimora.svg")));
    fCurrentDay = QDate::currentDate().day();
    buildWindow();
}

TfrmMain::~TfrmMain() {
    InstallTranslator(nullptr);
    delete m_updates; // a running check is cancelled before the network state goes
    delete m_reminderWindow;
    delete m_quickAccess; // the sidebar and the menu read the repository's table
    m_quickAccess = nullptr;
    delete cn; // file work stops before the capture and the repository it reports to
    delete m_fileCopyJob;
    delete m_itemCommands; // before the capture whose flag it sets
    m_itemCommands = nullptr;
    delete m_capture; // before the repository it stores into
    m_capture = nullptr;
    delete m_preview; // its worker stops before the grid and the table it reads go
    m_preview = nullptr;
    delete m_grid; // before the repository whose table it shows
    m_grid = nullptr;
    if (frmCal) delete m_mainSplitter; // taken out of the window while the calendar shows
}

void TfrmMain::buildLanguages() {
    m_translator = std::make_unique<Translator>([this] { return m_ctx.folders.SettingsFolder; },
                                                [this] { return Read(m_ctx.settings, Keys::Language); });
    InstallTranslator(m_translator.get());
    TranslateQtTexts();
    m_languageBox = new LanguageBox([this] { return m_ctx.folders.SettingsFolder; }, this);
    statusBar()->addPermanentWidget(m_languageBox);
    connect(m_languageBox, &LanguageBox::chosen, this, &TfrmMain::languageChosen);
}

void TfrmMain::FillLangs() {
    m_translator->refresh(); // a file downloaded over the one in use
    m_languageBox->fill(Read(m_ctx.settings, Keys::Language));
    TranslateForm(*this);
    TranslateControlStrings();
}

void TfrmMain::languageChosen(const LanguageChoice& choice) {
    if (choice.action != LanguageChoice::Action::Nothing) {
        Write(m_ctx.settings, Keys::Language, choice.language);
        m_translator->refresh(); // the preview's worker composes its texts in it from now on
        saveSettings();
    }
    // The open windows and the grid's texts follow every change at once, back to English too.
    if (choice.action != LanguageChoice::Action::Nothing) {
        TranslateOpenWindows();
        TranslateControlStrings();
    }
    if (!choice.status.isEmpty()) m_statusPanel0->setText(TranslateText(choice.status));
}

void TfrmMain::TranslateControlStrings() {
    // The grid takes its own texts (group rows, summaries, filter drop-downs, date ranges) in the selected
    // language whenever it shows them; what it shows now is shown again.
    if (m_grid) m_grid->retranslate();
    if (m_tray) m_tray->setToolTip(TrayTip(cbActive->isChecked()));
}

QString TfrmMain::TrayTip(bool active) {
    return (QStringLiteral("Brimora - ") + (active ? Tr("Active") : Tr("Inactive"))).left(127);
}

void TfrmMain::buildWindow() {
    auto* toolBar = addToolBar(UiText("Tools"));
    m_toolBar = toolBar;
    toolBar->setObjectName(QStringLiteral("tbMain"));
    toolBar->setMovable(false);
    cbActive = new QCheckBox(UiText("Active"), toolBar);
    cbActive->setObjectName(QStringLiteral("cbActive"));
    cbActive->setChecked(true);
    toolBar->addWidget(cbActive);
    connect(cbActive, &QCheckBox::clicked, this, &TfrmMain::cbActiveClick);
    toolBar->addSeparator();
    auto* lblLastCopied = new QLabel(UiText("Last copied:"), toolBar);
    lblLastCopied->setObjectName(QStringLiteral("lblLastCopied"));
    toolBar->addWidget(lblLastCopied);
    lvSelected = new LastCopiedBox(toolBar);
    lvSelected->setObjectName(QStringLiteral("lvSelected"));
    lvSelected->setFixedSize(260, 30);
    toolBar->addWidget(lvSelected);
    awProcessing = new AlertWindowManager(this);

    m_mainSplitter = new QSplitter(Qt::Vertical, this);
    m_mainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    m_mainSplitter->setHandleWidth(7);
    Panel1 = new QWidget(m_mainSplitter);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QGridLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    // The empty-repository label lies over the grid (which joins the same cell) and lets the mouse through.
    lblNoItems1 = new QLabel(UiText("There are no items in the repository"), Panel1);
    lblNoItems1->setObjectName(QStringLiteral("lblNoItems1"));
    lblNoItems1->setAlignment(Qt::AlignCenter);
    lblNoItems1->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont labelFont(QStringLiteral("Segoe UI"));
    labelFont.setPixelSize(27);
    labelFont.setBold(true);
    lblNoItems1->setFont(labelFont);
    panelLayout->addWidget(lblNoItems1, 0, 0);
    auto* previewArea = new QWidget(m_mainSplitter);
    previewArea->setObjectName(QStringLiteral("pnlPreview"));
    (new QVBoxLayout(previewArea))->setContentsMargins(0, 0, 0, 0);
    m_mainSplitter->addWidget(Panel1);
    m_mainSplitter->addWidget(previewArea);
    m_mainSplitter->setChildrenCollapsible(false);
    setCentralWidget(m_mainSplitter);

    m_statusPanel0 = new StatusLine(this);
    statusBar()->setObjectName(QStringLiteral("dxStatusBar1"));
    statusBar()->addWidget(m_statusPanel0);
    buildLanguages();

    Timer3.setInterval(60 * 60 * 1000);
    connect(&Timer3, &QTimer::timeout, this, &TfrmMain::Timer3Timer);
    Timer2.setInterval(500);
    connect(&Timer2, &QTimer::timeout, this, &TfrmMain::Timer2Timer);
}

void TfrmMain::buildTray() {
    pmMain = new QMenu(this);
    pmMain->setObjectName(QStringLiteral("pmMain"));
    auto* sidebar = pmMain->addAction(UiText("Show sidebar"));
    sidebar->setObjectName(QStringLiteral("Showsidebar1"));
    sidebar->setCheckable(true);
    connect(sidebar, &QAction::triggered, this, [this](bool checked) { m_quickAccess->Showsidebar1Click(checked); });
    auto* settings = pmMain->addAction(UiText("Settings"));
    settings->setObjectName(QStringLiteral("Settings1"));
    connect(settings, &QAction::triggered, this, &TfrmMain::btnSettingsClick);
    auto* site = pmMain->addAction(UiText("Site"), this, &TfrmMain::Site1Click);
    site->setObjectName(QStringLiteral("Site1"));
    site->setEnabled(!m_ctx.config.ProductServerUrl.isEmpty());
    auto* update = pmMain->addAction(UiText("Update"));
    update->setObjectName(QStringLiteral("Update1"));
    update->setEnabled(!m_ctx.config.ProductServerUrl.isEmpty()); // the server publishes the versions
    connect(update, &QAction::triggered, m_updates, &UpdateCommands::Update1Click);
    pmMain->setToolTipsVisible(true);
    pmMain->addSeparator();
    pmMain->addAction(UiText("Exit"), this, &TfrmMain::Exit1Click)->setObjectName(QStringLiteral("Exit1"));
    connect(pmMain, &QMenu::aboutToShow, this,
            [this, sidebar] { sidebar->setChecked(Read(m_ctx.settings, Keys::ShowSidebar)); });

    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setObjectName(QStringLiteral("trayIcon"));
    m_tray->setToolTip(TrayTip(cbActive->isChecked()));
    m_tray->setContextMenu(pmMain);
    connect(m_tray, &QSystemTrayIcon::activated, this, &TfrmMain::trayActivated);
    m_tray->show();
    // Due reminders are told by a notification at the tray icon, which the reminder window keeps clear of.
    auto* notice = new ReminderNotice(*m_tray, this);
    connect(m_reminderWindow, &ReminderWindow::notify, notice, &ReminderNotice::show);
    connect(notice, &ReminderNotice::shown, m_reminderWindow, &ReminderWindow::placeOnScreen);
}

void TfrmMain::startUp() {
    // Step 12: the repository of the settled working folder (settings were read before the lock).
    FinishItemStorageConversion(m_ctx.folders);
    LoadRepositoryTable();
    CheckItemStorageForm();
    AttachSecrets();
    updateEmptyLabel();
    EmptyFolder(m_ctx.folders.TempFolder, false); // step 13
    restorePlacement();                           // step 14
    QString purgeError;                           // step 15
    m_repository->PurgeByAge(&purgeError);
    if (!purgeError.isEmpty()) reportStartProblem(purgeError);
    // Step 16. At the first start (no height stored) the grid takes most of the height.
    const bool splitterStored = m_ctx.settings.hasKey(Keys::MainSplitter.section, Keys::MainSplitter.name);
    new PanelHeightKeeper(*m_mainSplitter,
                          splitterStored ? std::optional<int>(int(Read(m_ctx.settings, Keys::MainSplitter)))
                                         : std::nullopt,
                          [this](int height) {
                              Write(m_ctx.settings, Keys::MainSplitter, height);
                              saveSettings();
                          });
    cbActive->setChecked(Read(m_ctx.settings, Keys::BrimoraActive)); // step 17
    buildUpdateCommands();
    buildTray();             // step 19
    startClipboardCapture(); // step 20
    buildItemCommands();
    buildSharing();
    buildScreenCapture();
    startFileSources();
    // Watching starts once every kind has its way in: a file list on the clipboard at start needs the
    // file sources' handler, or it is dropped.
    m_capture->start([this] { return m_ctx.platform->ClipboardOwnerWindow(); },
                     [this] { return m_ctx.platform->ClipboardOwnerLeft(); });
    FillLangs();                   // step 22
    ApplyHotKey();                 // step 24
    LoadSecureConnectionSupport(); // step 25: secure connections are the system's, nothing to load
    m_grid->collapseAllGroups();   // step 26
    m_grid->FocusFirstRecord();
    if (Read(m_ctx.settings, Keys::ShellAsSource)) // step 27
        StartShellWatcher();
    m_scheduler->start(); // reminders that fell due while the program was not running show now
    Timer3.start();
}

void TfrmMain::buildUpdateCommands() {
    m_networkState = CreateNetworkState();
    VersionCheck::Setup check;
    check.serverUrl = m_ctx.config.ProductServerUrl;
    check.publicKey = m_ctx.config.UpdatePublicKey;
    check.programPath = m_ctx.executablePath;
    m_updates = new UpdateCommands(*m_networkState, check, this);
    m_translationDownloads = new TranslationDownloads(
        *m_networkState, m_ctx.config.ProductServerUrl, [this] { return m_ctx.folders.SettingsFolder; }, this);
    // New languages appear in the status bar's box, also when the dialog was closed meanwhile.
    connect(m_translationDownloads, &TranslationDownloads::downloadFinished, this, [this] { FillLangs(); });
    connect(m_updates, &UpdateCommands::statusMessage, m_statusPanel0, &QLabel::setText);
    connect(m_updates, &UpdateCommands::restoreRequested, this, &TfrmMain::bringToFront);
    connect(m_updates, &UpdateCommands::closeForUpdateRequested, this, [this] {
        fCloseForUpdate = true;
        close();
    });
}

// The other way to begin: it builds no repository, tray or capture, and closeEvent tests those
// pointers before use. The window then waits for Timer2, whose first tick comes after half a
// second.
void TfrmMain::startUpdater() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Timer2.start();
}

void TfrmMain::restorePlacement() {
    const QScreen* screen = QApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1280, 1024);
    const WindowPlacement p = ComputeWindowPlacement(m_ctx.settings, screenSize);
    resize(p.geometry.size());
    move(p.geometry.topLeft());
    // Maximising comes last, after the normal size and position are set, so that leaving the
    // maximised state has a geometry to go back to.
    if (p.maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Posted with a zero timer so that showing is finished before the function runs, since it may
    // hide the window again or open a message box. Two show events before the timer fires post it
    // twice; VersionChecked makes the second run return at once.
    if (!VersionChecked && !m_ctx.updaterMode) QTimer::singleShot(0, this, &TfrmMain::formActivateOnce);
}

void TfrmMain::formActivateOnce() {
    if (VersionChecked) return;
    VersionChecked = true;
    if (Read(m_ctx.settings, Keys::StartMinimize)) minimizeToTray();
    m_statusPanel0->clearResults(); // a message that still holds (the hot key is taken) stays
    if (!m_startProblems.isEmpty()) {
        m_statusPanel0->setText(m_startProblems.last());
        const QString text = m_startProblems.join('\n');
        m_startProblems.clear();
        QMessageBox::warning(this, QStringLiteral("Brimora"), text);
    }
    OfferItemStorageConversion();
    // Runs off the window's thread; its status text shows meanwhile and is cleared in every outcome.
    if (m_updates && Read(m_ctx.settings, Keys::CheckVersionStartup)) m_updates->CheckVersionAtStart();
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Keeps 125 pixels free beside the panel: a window width of 800 gives 675, and a window
    // narrower than 125 gives 0 rather than a negative width.
    m_statusPanel0->setFixedWidth(std::max(0, width() - 125));
}

// Hiding waits for the next pass of the event loop, once this state change has been handled.
// Without a visible tray icon the window stays merely minimised, where the user can still reach
// it.
void TfrmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // A minimised window lives in the tray, not in the task bar.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_tray && m_tray->isVisible() &&
        QSystemTrayIcon::isSystemTrayAvailable())
        QTimer::singleShot(0, this, &QWidget::hide);
}

void TfrmMain::minimizeToTray() {
    if (m_tray && QSystemTrayIcon::isSystemTrayAvailable())
        hide();
    else
        showMinimized(); // without a tray host the window must stay reachable
}

void TfrmMain::bringToFront() {
    // Only the minimised bit is cleared, so a window that was maximised before it was minimised
    // comes back maximised.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TfrmMain::trayActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::Trigger) return; // the context menu opens by itself on a right click
    // A click brings a hidden, minimised or covered window forward; only one already in view goes
    // to the tray. So a window behind another program takes two clicks to hide: the first raises
    // it, the second hides it.
    if (!isVisible() || isMinimized() || m_ctx.platform->IsWindowCovered(winId()))
        bringToFront();
    else
        minimizeToTray();
}

void TfrmMain::cbActiveClick(bool checked) {
    Write(m_ctx.settings, Keys::BrimoraActive, checked);
    saveSettings();
    if (m_tray) m_tray->setToolTip(TrayTip(checked));
}

void TfrmMain::Site1Click() {
    QDesktopServices::openUrl(QUrl(m_ctx.config.ProductServerUrl));
}

void TfrmMain::Exit1Click() {
    // The flag lets closeEvent pass the minimise-on-close setting but not the exit question.
    // close() runs closeEvent before it returns, so the flag can be reset here; after an answer of
    // No, the window's close button minimises again if the setting says so.
    fExitRequested = true;
    close();
    fExitRequested = false;
}

void TfrmMain::reportStartProblem(const QString& message) {
    if (!VersionChecked) m_startProblems << message; // the first activation clears the status bar: told again then
    m_statusPanel0->setText(message);
}

void TfrmMain::closeForSessionEnd() {
    // The session is ending: nothing on the way out may wait for an answer.
    m_sessionEnding = true;
    // Besides the update hand-over, this flag serves here to skip both the minimise setting and
    // the exit question in closeEvent. m_sessionEnding in turn makes a failed save write to stderr
    // instead of opening a box.
    fCloseForUpdate = true;
    close();
}

void TfrmMain::Timer3Timer() {
    const int day = QDate::currentDate().day();
    // With a tick each hour the grid learns of a new day at most about an hour late while the
    // program keeps running: ticks at 23:40 and 00:40 move the groups at 00:40. On the day's other
    // ticks the numbers are equal and nothing happens.
    if (day != fCurrentDay) {
        fCurrentDay = day;
        if (m_grid) m_grid->dayChanged(QDate::currentDate()); // relative date groups move on to the new day
    }
}

void TfrmMain::Timer2Timer() {
    Timer2.stop();
    if (!m_handOver) m_handOver = std::make_unique<UpdaterHandOver>(m_ctx.folders.AppFolder);
    const UpdaterHandOver::Step step = m_handOver->run();
    if (step == UpdaterHandOver::Step::TryAgain) {
        Timer2.start();
        return;
    }
    // The updater shows nothing; why it gave up goes to standard error.
    if (step == UpdaterHandOver::Step::GiveUp)
        std::fprintf(stderr, "Brimora: %s\n", m_handOver->errorText().toLocal8Bit().constData());
    fCloseForUpdate = true;
    close();
}

void TfrmMain::AttachSecrets() {
    if (!m_secrets) {
        m_secretStore = CreateSecretStore();
        m_secrets = std::make_unique<SecretKeeper>(*m_secretStore, m_ctx.settings);
    }
    bool changed = false;
    for (const QString& problem : m_secrets->Attach(m_ctx.folders.SettingsFolder, &changed))
        reportStartProblem(problem);
    if (changed) saveSettings();
}

void TfrmMain::saveSettings() {
    if (m_ctx.updaterMode) return;
    QString error;
    if (SaveSettings(m_ctx.folders.SettingsFolder, m_ctx.settings, &error)) return;
    if (m_sessionEnding)
        std::fprintf(stderr, "Brimora: %s\n", error.toLocal8Bit().constData());
    else
        QMessageBox::warning(this, QStringLiteral("Brimora"), error); // the change stays in memory
}

void TfrmMain::updateEmptyLabel() {
    lblNoItems1->setVisible(!m_repository || m_repository->table().isEmpty());
    lblNoItems1->raise();
}

void TfrmMain::LoadRepositoryTable() {
    m_sourceInfo = std::make_unique<PlatformSourceInfo>(*m_ctx.platform);
    m_repository = std::make_unique<Repository>(m_ctx.folders, m_ctx.settings, m_clock, *m_sourceInfo);
    // Connected before LoadRepository(), so that problems and label changes signalled during the
    // first load are not lost.
    connect(m_repository.get(), &Repository::problem, this, &TfrmMain::reportStartProblem);
    connect(m_repository.get(), &Repository::emptyLabelChanged, this, [this] { updateEmptyLabel(); });
    QString error;
    if (!m_repository->LoadRepository(true, &error) && !error.isEmpty()) reportStartProblem(error);
    // The grid comes before the preview, which takes a reference to it. The reminders come after
    // both, since they connect to the item menu made inside buildGrid() and to the preview. The
    // layout file is named before LoadGridLayout() is called.
    buildGrid();
    buildPreview();
    m_grid->setIconList(&m_repository->icons());
    m_grid->setLayoutFile(m_repository->layoutPath());
    m_grid->loadFromSettings(); // the group list and the "Last Used" format
    m_grid->LoadGridLayout();
    buildReminders();
    buildQuickAccess();
}

void TfrmMain::buildGrid() {
    m_grid = new ItemGrid(m_repository->table(), m_ctx.settings, Panel1);
    static_cast<QGridLayout*>(Panel1->layout())->addWidget(m_grid, 0, 0);
    lblNoItems1->raise();

    // Tool bar, right end: the calendar, cards and layout buttons, then the filter box.
    auto* spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolsEnd = m_toolBar->addWidget(spacer);
    btnDeleteSelected = new QToolButton(m_toolBar);
    btnDeleteSelected->setObjectName(QStringLiteral("btnDeleteSelected"));
    btnDeleteSelected->setToolTip(UiText("Delete Selected"));
    btnDeleteSelected->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    btnDeleteSelected->setIconSize(QSize(24, 24));
    btnDeleteSelected->setFixedSize(31, 35);
    btnDeleteSelected->setAutoRaise(true);
    m_toolBar->addWidget(btnDeleteSelected);
    btnCalendar = new QToolButton(m_toolBar);
    btnCalendar->setObjectName(QStringLiteral("btnCalendar"));
    btnCalendar->setToolTip(UiText("Show/Hide calendar"));
    btnCalendar->setIcon(CalendarButtonIcon());
    btnCalendar->setIconSize(QSize(24, 24));
    btnCalendar->setFixedSize(31, 35);
    btnCalendar->setAutoRaise(true);
    btnCalendar->setCheckable(true);
    m_toolBar->addWidget(btnCalendar);
    btnSettings = new QToolButton(m_toolBar);
    btnSettings->setObjectName(QStringLiteral("btnSettings"));
    btnSettings->setText(UiText("&Settings")); // Alt+S
    btnSettings->setToolTip(UiText("Settings"));
    btnSettings->setAutoRaise(true);
    connect(btnSettings, &QToolButton::clicked, this, &TfrmMain::btnSettingsClick);
    m_toolBar->addWidget(btnSettings);
    // The grid made its buttons hidden; their tool bar actions show them.
    m_toolBar->addWidget(m_grid->cardsButton())->setVisible(true);
    m_toolBar->addWidget(m_grid->saveLayoutButton())->setVisible(true);
    m_toolBar->addSeparator();
    m_toolBar->addWidget(m_grid->filterBox())->setVisible(true);

    buildSelectionCommands();
    // The link to the support address, when the installation names one.
    if (!m_ctx.config.SupportAddress.isEmpty()) {
        m_toolBar->addSeparator();
        m_toolBar->addWidget(new CommentsLink(m_ctx.config.SupportAddress, *m_desktopOpen, m_toolBar));
    }

    // The grid's messages are about the data layout; Default Layout writes a readable one.
    connect(m_grid, &ItemGrid::statusMessage, m_statusPanel0,
            [this](const QString& text) { m_statusPanel0->showAbout(StatusTopic::DataLayout, text); });
    connect(m_grid->defaultLayoutAction(), &QAction::triggered, m_statusPanel0,
            [this] { m_statusPanel0->withdraw(StatusTopic::DataLayout); });
    connect(m_grid, &ItemGrid::tableMouseDown, m_statusPanel0, &StatusLine::clearMessage);
    connect(m_grid, &ItemGrid::settingsChanged, this, &TfrmMain::saveSettings);
    connect(m_grid, &ItemGrid::tableShownChanged, btnCalendar, &QWidget::setEnabled);
    connect(m_grid, &ItemGrid::currentItemChanged, m_repository.get(), &Repository::setCurrentId);
    connect(m_repository.get(), &Repository::currentChanged, m_grid, &ItemGrid::focusItem);
}

void TfrmMain::buildSelectionCommands() {
    m_desktopOpen = CreateDesktopOpen();
    m_selectionCommands = new SelectionCommands(*m_grid, *m_repository, this, this);
    m_itemMenu = new ItemMenu(*m_grid, *m_repository, *m_selectionCommands, *m_desktopOpen, this);
    connect(m_grid, &ItemGrid::itemMenuRequested, m_itemMenu, &ItemMenu::popup);
    connect(btnDeleteSelected, &QToolButton::clicked, m_selectionCommands, &SelectionCommands::btnDeleteSelectedClick);
    connect(m_grid, &ItemGrid::deleteRequested, m_selectionCommands, &SelectionCommands::btnDeleteSelectedClick);
    connect(m_selectionCommands, &SelectionCommands::statusMessage, m_statusPanel0, &StatusLine::showMessage);
    connect(m_selectionCommands, &SelectionCommands::quickListsChanged, this, &TfrmMain::quickListsChanged);
}

void TfrmMain::buildReminders() {
    m_scheduler = new ReminderScheduler(*m_repository, m_clock, this);
    m_reminderCommand = new ReminderCommand(*m_repository, m_clock, this, this);
    m_reminderWindow = new ReminderWindow(*m_scheduler, *m_repository);
    m_reminderWindow->setWindowIcon(windowIcon());
    connect(m_reminderWindow, &ReminderWindow::openItemRequested, this, [this](qint32 id) {
        bringToFront();
        m_grid->focusItem(id);
    });
    m_itemMenu->setCommandAvailable(ItemMenu::Command::Reminder, true);
    connect(m_itemMenu, &ItemMenu::reminderRequested, this, [this] {
        if (const qint32 id = m_grid->focusedItemId()) m_reminderCommand->setOrCancel(id);
    });
    connect(m_preview, &ItemPreview::reminderRequested, m_reminderCommand, &ReminderCommand::setOrCancel);
    connect(btnCalendar, &QToolButton::toggled, this, &TfrmMain::btnCalendarClick);
}

void TfrmMain::btnCalendarClick(bool down) {
    if (down && !frmCal) {
        TfrmCalendar::Services services;
        services.iconFor = [this](qint32 contentType) { return m_grid->model().contentTypeIcon(contentType); };
        services.workingFolder = [this] { return m_ctx.folders.WorkingFolder; };
        services.isTextFile = LooksLikeTextFile;
        takeCentralWidget(); // the grid and the preview stay as they are, hidden
        m_mainSplitter->hide();
        frmCal = new TfrmCalendar(m_repository->table(), *m_desktopOpen, services, this);
        connect(frmCal, &TfrmCalendar::noProgram, m_itemCommands, &ItemCommands::NoProgramFor);
        setCentralWidget(frmCal);
        frmCal->show();
    } else if (!down && frmCal) {
        frmCal->close();
        setCentralWidget(m_mainSplitter); // frees the panel
        frmCal = nullptr;
        m_mainSplitter->show();
        updateEmptyLabel();
    }
    m_grid->cardsButton()->setEnabled(!down);
}

void TfrmMain::quickListsChanged() {
    // Null until startClipboardCapture(), although the signal is connected earlier. The calls go
    // through the capture's UI object, which is given hooks there that update the quick access
    // menu and lists.
    if (!m_capture) return;
    m_capture->ui().UpdateHKMenu();
    m_capture->ui().RefreshQuickLists();
}

void TfrmMain::buildQuickAccess() {
    m_quickAccess = new QuickAccess(
        m_ctx.settings, m_repository->table(), CreateGlobalHotKey(), CreateKeySender(),
        [this](qint32 id) { return copyItemForHotKey(id, false); }, this);
    m_quickAccess->setSidebarCopy([this](qint32 id) { return copyItemForHotKey(id, true); });
    m_quickAccess->setIconList(&m_repository->icons());
    connect(m_quickAccess, &QuickAccess::statusMessage, m_statusPanel0,
            [this](const QString& text) { m_statusPanel0->showAbout(StatusTopic::HotKey, text); });
    connect(m_quickAccess, &QuickAccess::hotKeyRegistered, m_statusPanel0,
            [this] { m_statusPanel0->withdraw(StatusTopic::HotKey); });
    connect(m_quickAccess, &QuickAccess::settingsChanged, this, &TfrmMain::saveSettings);
    connect(m_quickAccess, &QuickAccess::ShowFocusedItem, m_grid, &ItemGrid::rebuildPreviewRequested);
    m_quickAccess->recreateSidebar(); // LoadRepository creates the sidebar from the setting
    // Another working folder: its settings may say otherwise; a new sidebar either way.
    connect(m_repository.get(), &Repository::workingFolderSwitched, m_quickAccess, &QuickAccess::recreateSidebar,
            Qt::QueuedConnection);
}

void TfrmMain::ApplyHotKey() {
    m_quickAccess->ApplyHotKey();
}

void TfrmMain::RebuildSidebar() {
    m_quickAccess->recreateSidebar();
}

void TfrmMain::showHotKeyMenu() {
    if (m_quickAccess) m_quickAccess->showMenu();
}

bool TfrmMain::pasteItem(qint32 id) {
    return m_quickAccess && m_quickAccess->pasteItem(id);
}

// The copy command for the hot-key menu and the sidebar (the copy button's Tag 1): a picture goes as the image
// unless a file manager is in front.
bool TfrmMain::copyItemForHotKey(qint32 id, bool sidebar) {
    if (!m_itemCommands) return false;
    if (m_preview) m_preview->focusedByUser(id); // the user chose the entry: its web page may load
    return m_itemCommands->CopyToClipboard(id, sidebar ? CopySender::Sidebar : CopySender::HotKeyMenu).ok();
}

// Handles one text command and returns its answer; an empty array means the command is not one of
// these. "paste 42" loses its first six characters, leaving 42, and gives ok or the message that
// there is no item 42. "paste x" and "paste 0" are refused as not being an item ID, and "paste"
// without the space falls through to the empty answer.
QByteArray TfrmMain::RunQuickAccessCommand(const QByteArray& command) {
    if (command == "menu") {
        showHotKeyMenu();
        return m_quickAccess ? QByteArray("ok") : QByteArray("error: not ready");
    }
    if (command.startsWith("paste ")) {
        bool ok = false;
        const qint32 id = command.mid(6).trimmed().toInt(&ok);
        if (!ok || id <= 0) return "error: " + command.mid(6).trimmed() + " is not an item ID.";
        return pasteItem(id) ? QByteArray("ok") : "error: There is no item " + QByteArray::number(id) + ".";
    }
    return {};
}

void TfrmMain::buildPreview() {
    QWidget* area = m_mainSplitter->widget(1);
    m_preview = new ItemPreview(m_repository->table(), *m_grid, m_ctx.settings, m_ctx.folders, *awProcessing, area);
    area->layout()->addWidget(m_preview);
    connect(m_grid, &ItemGrid::rebuildPreviewRequested, m_preview, &ItemPreview::RebuildFocused);
    // The preview shows the focused item, however the focus moved.
    connect(m_grid, &ItemGrid::focusMoved, m_preview, &ItemPreview::FollowFocus);
    connect(m_grid, &ItemGrid::focusedByUser, m_preview, &ItemPreview::focusedByUser);
    connect(m_grid, &ItemGrid::clearPreviewRequested, m_preview, &ItemPreview::ClearPreview);
    connect(this, &TfrmMain::clippedTextSizeChanged, m_preview, &ItemPreview::applyTextFont);
    // The Protected, Reminder and Favorite cells: the preview handles the click, then asks for the change.
    connect(m_grid, &ItemGrid::cellClicked, m_preview, &ItemPreview::CellClick);
    connect(m_preview, &ItemPreview::protectToggleRequested, m_selectionCommands, &SelectionCommands::toggleProtected);
    // A stored item is focused by the grid, then shown.
    connect(&m_repository->table(), &ItemTable::rowsInserted, m_preview, &ItemPreview::ShowFocusedItem,
            Qt::QueuedConnection);
    // An e-mail address item shows the composer, which sends with the account of the e-mail settings.
    m_preview->setEmailComposerFactory([this](const QString& address, QWidget* parent) -> QWidget* {
        auto* frmEmailer = new TfrmEmail(address, TfrmEmail::SettingsComplete(m_ctx.settings), m_ctx.settings, parent);
        frmEmailer->openEmailSettings = [this] { showSettings(QStringLiteral("tsEmail")); };
        frmEmailer->missingPassword = [this] {
            return m_secrets ? m_secrets->MissingReason(SecretKeeper::Secrets().first()) : QString();
        };
        connect(frmEmailer, &TfrmEmail::statusMessage, m_statusPanel0, &StatusLine::showMessage);
        frmEmailer->resultAfterClose = [status = QPointer<StatusLine>(m_statusPanel0)](const QString& text) {
            if (status) status->showMessage(text);
        };
        return frmEmailer;
    });
    connect(m_preview, &ItemPreview::favoriteToggled, this, [this] {
        if (!m_capture) return;
        m_capture->ui().UpdateHKMenu();
        m_capture->ui().RefreshQuickLists();
    });
}

void TfrmMain::startClipboardCapture() {
    // Like joining the viewer chain: the clipboard's content at start is handled as a change.
    m_capture = new ClipboardCapture(*m_repository, m_ctx.settings, this, cbActive, lvSelected, *awProcessing);
    m_capture->ui().setQuickListHooks([this] { m_quickAccess->UpdateHKMenu(); },
                                      [this] { m_quickAccess->RefreshQuickLists(); });
    m_capture->ui().setStatusNote([this](const QString& note) { m_statusPanel0->setText(note); });
    // The stored pictures' hashes are worked out on a worker once the window is up.
    QTimer::singleShot(0, m_capture, [this] { m_capture->store().images().startIndexing(); });
}

void TfrmMain::buildItemCommands() {
    m_itemCommands =
        new ItemCommands(*m_repository, m_ctx.settings, *m_ctx.platform, m_capture->dispatcher(), *m_desktopOpen, this);
    m_itemCommands->setFocusedItemSource([this] { return m_grid->focusedItemId(); });
    m_itemCommands->setSelectedItemsSource([this] { return m_grid->selectedItemIds(); });
    m_previewAccess = std::make_unique<ItemPreviewAdapter>(*m_preview, m_repository->table());
    m_itemCommands->setPreview(m_previewAccess.get());
    // An HTML item cannot be opened or edited.
    connect(m_preview, &ItemPreview::openEditAllowed, m_itemCommands->editOpenButton(), &QWidget::setEnabled);
    for (QToolButton* button : {m_itemCommands->copyButton(), m_itemCommands->editOpenButton(),
                                m_itemCommands->addTextButton(), m_itemCommands->saveAsButton()})
        m_toolBar->insertWidget(m_toolsEnd, button);
    // The item menu's Copytoclipboard1 and Opencontent1 run these commands.
    m_itemMenu->setCommandAvailable(ItemMenu::Command::Copy, true);
    m_itemMenu->setCommandAvailable(ItemMenu::Command::Open, true);
    connect(m_itemMenu, &ItemMenu::copyRequested, m_itemCommands, [this] { m_itemCommands->CopyCurrentToClipboard(); });
    connect(m_itemMenu, &ItemMenu::openRequested, m_itemCommands, &ItemCommands::Opencontent1Click);
    connect(m_itemCommands, &ItemCommands::statusMessage, m_statusPanel0, &StatusLine::showMessage);
    connect(m_grid, &ItemGrid::copyRequested, m_itemCommands, [this] { m_itemCommands->CopyCurrentToClipboard(); });
    connect(m_grid, &ItemGrid::openRequested, m_itemCommands, &ItemCommands::OpenOrEditItem);
    connect(m_grid, &ItemGrid::tableMouseDown, m_itemCommands, &ItemCommands::GridMouseDown);
}

void TfrmMain::buildSharing() {
    HttpOptions http;
    http.certificateFile = m_ctx.config.TrustedCertificates;
    m_share = new FacebookShareCommand(
        m_ctx.settings, [this] { return saveSecrets(); }, FacebookEndpointsFrom(m_ctx.config), http, m_clock, this);
    m_itemMenu->setCommandAvailable(ItemMenu::Command::ShareOnFacebook, true);
    connect(m_itemMenu, &ItemMenu::shareOnFacebookRequested, m_share, [this] {
        if (const auto row = m_repository->table().recordById(m_grid->focusedItemId()))
            m_share->ShareRecord(*row, m_ctx.folders);
    });
    connect(m_share, &FacebookShareCommand::statusMessage, m_statusPanel0, &StatusLine::showMessage);
    // The sign-in runs in the preview's web view; its pages report back, and focusing another item ends it.
    connect(m_share, &FacebookShareCommand::signInRequested, m_preview,
            [this](const QString& url) { m_preview->showSignInPage(QUrl(url)); });
    connect(m_preview, &ItemPreview::pageLoaded, m_share,
            [this](const QUrl& url) { m_share->DocumentComplete(url.toString(QUrl::FullyEncoded)); });
    connect(m_preview, &ItemPreview::rebuilt, m_share, [this] {
        if (m_share->waitingForSignIn()) m_share->Abandon();
    });
    connect(m_share, &FacebookShareCommand::showItemRequested, m_preview, &ItemPreview::ShowFocusedItem);
    m_preview->webView()->trustCertificates(FacebookShareCommand::ReadCertificates(m_ctx.config.TrustedCertificates));
}

bool TfrmMain::saveSecrets() {
    bool changed = false;
    const QStringList problems = m_secrets ? m_secrets->Store(&changed) : QStringList();
    if (!problems.isEmpty()) m_statusPanel0->showMessage(problems.join(u' '));
    QString error;
    if (SaveSettings(m_ctx.folders.SettingsFolder, m_ctx.settings, &error)) return problems.isEmpty();
    m_statusPanel0->showMessage(error);
    return false;
}

void TfrmMain::buildScreenCapture() {
    m_screenCapture = new ScreenCapture(m_capture->store().images(), *m_repository, *m_itemCommands, this);
    m_toolBar->insertWidget(m_toolsEnd, m_screenCapture->addImageButton());
    connect(m_screenCapture, &ScreenCapture::showFocusedItemRequested, m_preview, &ItemPreview::ShowFocusedItem);
}

void TfrmMain::startFileSources() {
    m_fileItems = std::make_unique<FileItems>(*m_repository, m_ctx.settings);
    m_fileCopyJob = new FileCopyJob(*m_fileItems, *awProcessing, this);
    m_fileCopyJob->setBringToFront([this] { bringToFront(); });
    m_fileDrop = new FileDrop(this, *m_fileCopyJob, *m_repository, m_capture->ui());
    cn = new ShellSource(m_ctx.settings, *m_repository, *m_fileCopyJob, m_capture->ui(), CreateFileWatcher(), this);
    connect(cn, &ShellSource::problem, m_statusPanel0,
            [this](const QString& text) { m_statusPanel0->showAbout(StatusTopic::ShellWatch, text); });
    // Copied files: the dispatcher waits for each (events keep running) and retries on an error.
    m_capture->store().setFileItemHandler([this](const QString& path, bool copyFromWithin) {
        const AddFileResult result = m_fileCopyJob->AddFileItemAndWait(path, copyFromWithin);
        if (!result.error.isEmpty()) throw std::runtime_error(result.error.toStdString());
        return result.handled;
    });
}

void TfrmMain::StartShellWatcher() {
    cn->ApplySettings();
}

void TfrmMain::FinishItemStorageConversion(const Folders& folders) {
    if (!ItemStorageConversion::Pending(folders)) return;
    const bool inUse = folders.WorkingFolder == m_ctx.folders.WorkingFolder;
    const auto run = [&] { return ConversionRunner::Run(folders, std::nullopt, nullptr); };
    const auto result = inUse ? ConvertItemStorageHeld(run) : run();
    if (!result.error.isEmpty()) m_startProblems << result.error;
}

ItemStorageConversion::Result
TfrmMain::ConvertItemStorageHeld(const std::function<ItemStorageConversion::Result()>& convert) {
    std::optional<CaptureHold> hold;
    if (m_capture && m_fileCopyJob) {
        hold.emplace(m_capture->dispatcher(), *m_fileCopyJob, [this](bool paused) {
            if (paused)
                m_statusPanel0->showAbout(StatusTopic::CapturePaused,
                                          Tr("Capture is paused while the items are converted; what is "
                                             "copied meanwhile is stored when the conversion ends."));
            else
                m_statusPanel0->withdraw(StatusTopic::CapturePaused);
        });
        hold->begin();
    }
    const ItemStorageConversion::Result result = convert();
    // What waited is stored in the form the folder is in now.
    Write(m_ctx.settings, Keys::ZipFolder, result.zipped);
    return result;
}

void TfrmMain::CheckItemStorageForm() {
    m_storageForm = ItemStorageConversion::FormOf(m_ctx.folders);
    m_formNotice = NoticeItemStorageForm(m_storageForm, Read(m_ctx.settings, Keys::ZipFolder));
    if (!m_formNotice || !m_formNotice->changeSetting) return;
    Write(m_ctx.settings, Keys::ZipFolder, m_formNotice->zippedNow);
    saveSettings();
}

void TfrmMain::OfferItemStorageConversion() {
    if (!m_formNotice) return;
    const ItemStorageFormNotice notice = *std::exchange(m_formNotice, std::nullopt);
    // Not modal for the thread: capture goes on while the question waits.
    auto* box =
        new QMessageBox(QMessageBox::Question, QStringLiteral("Brimora"),
                        ItemStorageFormQuestion(m_storageForm, notice), QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(QStringLiteral("msgItemStorageForm"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box, zip = notice.offerZip] {
        if (box->standardButton(box->clickedButton()) != QMessageBox::Yes) return;
        const auto result = ConvertItemStorageHeld([&] { return ConversionRunner::Run(m_ctx.folders, zip, this); });
        if (!result.error.isEmpty()) QMessageBox::warning(this, QStringLiteral("Brimora"), result.error);
    });
    box->open();
}

void TfrmMain::btnSettingsClick() {
    showSettings({});
}

void TfrmMain::showSettings(const QString& page) {
    auto* dialog = new TfrmSettings(m_ctx.settings, m_ctx.folders, *m_ctx.platform, m_ctx.executablePath, this);
    dialog->convertItemStorage = [this, dialog](bool zip) {
        return ConvertItemStorageHeld([&] { return ConversionRunner::Run(m_ctx.folders, zip, dialog); });
    };
    if (!page.isEmpty()) dialog->showPage(page);
    dialog->playSound = [this](const QString& path) { PlaySoundFile(path, this); };
    dialog->setRepository(m_repository.get(), &m_clock);
    if (!m_ctx.config.ProductServerUrl.isEmpty()) {
        dialog->setUpdateCommands(m_updates);
        dialog->setTranslationDownloads(m_translationDownloads);
    }
    const bool ok = dialog->exec() == QDialog::Accepted;
    const int tag = dialog->Tag;
    const bool changedFolder = dialog->ChangedWorkingFolder;
    const bool changeHotKey = dialog->ChangeHotKey;
    const QString format = dialog->dateFormatText() + u' ' + dialog->timeFormatText();
    delete dialog;
    if (tag == -1) {
        Exit1Click(); // an update was started: the program ends as on "Exit", asking when ConfirmExit is on
        return;
    }
    if (ok) {
        bool secretsChanged = false;
        const QStringList secretProblems = m_secrets->Store(&secretsChanged);
        if (secretsChanged) saveSettings();
        if (!secretProblems.isEmpty()) m_statusPanel0->showMessage(secretProblems.join(u' '));
        m_grid->setDateTimeFormat(format);
        if (changedFolder) {
            Folders next = m_ctx.folders;
            next.SwitchWorkingFolder(SettledWorkingFolder(m_ctx.folders));
            if (next.WorkingFolder != m_ctx.folders.WorkingFolder) FinishItemStorageConversion(next);
            const QString before = m_ctx.folders.WorkingFolder;
            QString error;
            if (!m_repository->LoadRepository(false, &error) && !error.isEmpty())
                m_statusPanel0->showAbout(StatusTopic::WorkingFolder, error);
            else
                m_statusPanel0->withdraw(StatusTopic::WorkingFolder);
            AttachSecrets();         // the new folder's settings name their own secrets
            m_translator->refresh(); // the new folder has its own language files and Language
            if (m_ctx.folders.WorkingFolder != before) {
                m_grid->setLayoutFile(m_repository->layoutPath());
                m_grid->loadFromSettings();
                m_grid->LoadGridLayout();
            }
            m_grid->collapseAllGroups();
            m_grid->FocusFirstRecord();
        }
        if (changeHotKey) ApplyHotKey();
    }
    RebuildSidebar();
    m_statusPanel0->withdraw(StatusTopic::ShellWatch); // told again if watching meets the limit again
    cn->ApplySettings();                               // stopped, and started again when ShellAsSource is on
    emit clippedTextSizeChanged(int(Read(m_ctx.settings, Keys::ClippedTextSize)));
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (m_closed) {
        event->accept();
        return;
    }
    if (!fCloseForUpdate && !fExitRequested && !m_ctx.updaterMode && Read(m_ctx.settings, Keys::MinimizeX)) {
        event->ignore();
        minimizeToTray();
        return;
    }
    if (!fCloseForUpdate && !m_ctx.updaterMode && Read(m_ctx.settings, Keys::ConfirmExit)) {
        if (QMessageBox::question(this, QStringLiteral("Brimora"), Tr("Are you sure you want to exit?"),
                                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    // An edit in place or a new text not stored yet is stored, or the user is asked as for any unsaved document;
    // not when the session ends or an update closes the program, where nothing may wait for an answer.
    if (m_itemCommands && !m_itemCommands->SaveBeforeClose(!fCloseForUpdate && !m_ctx.updaterMode)) {
        event->ignore();
        return;
    }
    m_closed = true;
    if (m_quickAccess) {
        m_quickAccess->ReleaseHotKey();
        m_quickAccess->freeSidebar();
    }
    if (cn) cn->Stop();
    if (m_fileCopyJob) m_fileCopyJob->cancelAll();
    if (m_tray) m_tray->hide();
    if (!m_ctx.updaterMode) {
        // The updater personality writes nothing: the settings stay as the program wrote them.
        const QRect frame(pos(), (isMaximized() ? normalGeometry() : geometry()).size());
        StoreWindowPlacement(m_ctx.settings, frame, isMaximized());
        saveSettings();
        // Table changes still waiting (an icon rebuild, a content conversion, a save the disk refused).
        QString tableError;
        if (m_repository && !m_repository->SavePendingChanges(&tableError)) qWarning().noquote() << tableError;
    }
    Timer3.stop();
    event->accept();
    QApplication::quit();
}

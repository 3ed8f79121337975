#include "main/fMain.h"

#include "browse/FilterBox.h"
#include "browse/ItemGrid.h"
#include "browse/SmallImages.h"
#include "capture/AlertWindowManager.h"
#include "capture/CaptureUi.h"
#include "capture/ClipboardCapture.h"
#include "capture/FileCopyJob.h"
#include "capture/FileDrop.h"
#include "capture/PlatformSourceInfo.h"
#include "capture/RepositoryCaptureStore.h"
#include "capture/ShellSource.h"
#include "common/AppFolders.h"
#include "common/WindowPlacement.h"
#include "online/UpdaterHandOver.h"
#include "platform/FileWatcher.h"
#include "repository/FileItems.h"
#include "repository/Repository.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QGridLayout>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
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
    delete cn; // file work stops before the capture and the repository it reports to
    delete m_fileCopyJob;
    delete m_capture; // before the repository it stores into
    m_capture = nullptr;
    delete m_grid; // before the repository whose table it shows
    m_grid = nullptr;
}

QString TfrmMain::TrayTip(bool active) {
    return (QStringLiteral("Brimora - ") + (active ? QStringLiteral("Active") : QStringLiteral("Inactive"))).left(127);
}

void TfrmMain::buildWindow() {
    auto* toolBar = addToolBar(QStringLiteral("Tools"));
    m_toolBar = toolBar;
    toolBar->setObjectName(QStringLiteral("tbMain"));
    toolBar->setMovable(false);
    cbActive = new QCheckBox(QStringLiteral("Active"), toolBar);
    cbActive->setObjectName(QStringLiteral("cbActive"));
    cbActive->setChecked(true);
    toolBar->addWidget(cbActive);
    connect(cbActive, &QCheckBox::clicked, this, &TfrmMain::cbActiveClick);
    toolBar->addSeparator();
    auto* lblLastCopied = new QLabel(QStringLiteral("Last copied:"), toolBar);
    lblLastCopied->setObjectName(QStringLiteral("lblLastCopied"));
    toolBar->addWidget(lblLastCopied);
    lvSelected = new QListWidget(toolBar);
    lvSelected->setObjectName(QStringLiteral("lvSelected"));
    lvSelected->setFlow(QListView::LeftToRight);
    lvSelected->setFixedSize(260, 30);
    lvSelected->setIconSize(QSize(24, 24));
    lvSelected->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvSelected->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    lblNoItems1 = new QLabel(QStringLiteral("There are no items in the repository"), Panel1);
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
    m_mainSplitter->addWidget(Panel1);
    m_mainSplitter->addWidget(previewArea);
    m_mainSplitter->setChildrenCollapsible(false);
    setCentralWidget(m_mainSplitter);
    connect(m_mainSplitter, &QSplitter::splitterMoved, this, [this] {
        Write(m_ctx.settings, Keys::MainSplitter, m_mainSplitter->sizes().value(0));
        saveSettings();
    });

    m_statusPanel0 = new QLabel(this);
    m_statusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    statusBar()->setObjectName(QStringLiteral("dxStatusBar1"));
    statusBar()->addWidget(m_statusPanel0);

    Timer3.setInterval(60 * 60 * 1000);
    connect(&Timer3, &QTimer::timeout, this, &TfrmMain::Timer3Timer);
    Timer2.setInterval(500);
    connect(&Timer2, &QTimer::timeout, this, &TfrmMain::Timer2Timer);
}

void TfrmMain::buildTray() {
    pmMain = new QMenu(this);
    pmMain->setObjectName(QStringLiteral("pmMain"));
    auto* sidebar = pmMain->addAction(QStringLiteral("Show sidebar"));
    sidebar->setObjectName(QStringLiteral("Showsidebar1"));
    sidebar->setCheckable(true);
    sidebar->setEnabled(false); // the sidebar comes with the quick lists
    auto* settings = pmMain->addAction(QStringLiteral("Settings"));
    settings->setObjectName(QStringLiteral("Settings1"));
    settings->setEnabled(false); // the settings dialog comes later
    auto* site = pmMain->addAction(QStringLiteral("Site"), this, &TfrmMain::Site1Click);
    site->setObjectName(QStringLiteral("Site1"));
    site->setEnabled(!m_ctx.config.ProductServerUrl.isEmpty());
    auto* update = pmMain->addAction(QStringLiteral("Update"));
    update->setObjectName(QStringLiteral("Update1"));
    update->setEnabled(false); // the version check comes later
    pmMain->addSeparator();
    pmMain->addAction(QStringLiteral("Exit"), this, &TfrmMain::Exit1Click)->setObjectName(QStringLiteral("Exit1"));
    connect(pmMain, &QMenu::aboutToShow, this,
            [this, sidebar] { sidebar->setChecked(Read(m_ctx.settings, Keys::ShowSidebar)); });

    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setObjectName(QStringLiteral("trayIcon"));
    m_tray->setToolTip(TrayTip(cbActive->isChecked()));
    m_tray->setContextMenu(pmMain);
    connect(m_tray, &QSystemTrayIcon::activated, this, &TfrmMain::trayActivated);
    m_tray->show();
}

void TfrmMain::startUp() {
    // Step 12: the repository of the settled working folder (settings were read before the lock).
    LoadRepositoryTable();
    updateEmptyLabel();
    EmptyFolder(m_ctx.folders.TempFolder, false); // step 13
    restorePlacement();                           // step 14
    QString purgeError;                           // step 15
    m_repository->PurgeByAge(&purgeError);
    if (!purgeError.isEmpty()) reportStartProblem(purgeError);
    m_mainSplitter->setSizes({int(Read(m_ctx.settings, Keys::MainSplitter)), // step 16
                              std::max(100, height() - int(Read(m_ctx.settings, Keys::MainSplitter)))});
    cbActive->setChecked(Read(m_ctx.settings, Keys::BrimoraActive)); // step 17
    buildTray();                                                     // step 19
    startClipboardCapture();                                         // step 20
    startFileSources();
    // Only now that every handler is in place: the content found at start may be a file list.
    m_capture->start([this] { return m_ctx.platform->ClipboardOwnerWindow(); });
    FillLangs();                   // step 22
    ApplyHotKey();                 // step 24
    LoadSecureConnectionSupport(); // step 25
    m_grid->collapseAllGroups();   // step 26
    m_grid->FocusFirstRecord();
    if (Read(m_ctx.settings, Keys::ShellAsSource)) // step 27
        StartShellWatcher();
    Timer3.start();
}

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
    if (p.maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!VersionChecked && !m_ctx.updaterMode) QTimer::singleShot(0, this, &TfrmMain::formActivateOnce);
}

void TfrmMain::formActivateOnce() {
    if (VersionChecked) return;
    VersionChecked = true;
    if (Read(m_ctx.settings, Keys::StartMinimize)) minimizeToTray();
    if (Read(m_ctx.settings, Keys::CheckVersionStartup)) CheckVersionAtStart();
    m_statusPanel0->clear();
    if (!m_startProblems.isEmpty()) {
        m_statusPanel0->setText(m_startProblems.last());
        const QString text = m_startProblems.join('\n');
        m_startProblems.clear();
        QMessageBox::warning(this, QStringLiteral("Brimora"), text);
    }
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    m_statusPanel0->setFixedWidth(std::max(0, width() - 125));
}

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
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TfrmMain::trayActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::Trigger) return; // the context menu opens by itself on a right click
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
    fCloseForUpdate = true;
    close();
}

void TfrmMain::Timer3Timer() {
    const int day = QDate::currentDate().day();
    if (day != fCurrentDay) {
        fCurrentDay = day;
        if (m_grid) m_grid->dayChanged(QDate::currentDate()); // relative date groups move on to the new day
    }
}

void TfrmMain::Timer2Timer() {
    Timer2.stop();
    if (!m_handOver) m_handOver = std::make_unique<UpdaterHandOver>(m_ctx.folders.AppFolder);
    if (m_handOver->run() == UpdaterHandOver::Step::TryAgain) {
        Timer2.start();
        return;
    }
    fCloseForUpdate = true;
    close();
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
    connect(m_repository.get(), &Repository::problem, this, &TfrmMain::reportStartProblem);
    connect(m_repository.get(), &Repository::emptyLabelChanged, this, [this] { updateEmptyLabel(); });
    QString error;
    if (!m_repository->LoadRepository(true, &error) && !error.isEmpty()) reportStartProblem(error);
    buildGrid();
    m_grid->setIconList(&m_repository->icons());
    m_grid->setLayoutFile(m_repository->layoutPath());
    m_grid->loadFromSettings(); // the group list and the "Last Used" format
    m_grid->LoadGridLayout();
}

void TfrmMain::buildGrid() {
    m_grid = new ItemGrid(m_repository->table(), m_ctx.settings, Panel1);
    static_cast<QGridLayout*>(Panel1->layout())->addWidget(m_grid, 0, 0);
    lblNoItems1->raise();

    // Tool bar, right end: the calendar, cards and layout buttons, then the filter box.
    auto* spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    btnCalendar = new QToolButton(m_toolBar);
    btnCalendar->setObjectName(QStringLiteral("btnCalendar"));
    btnCalendar->setToolTip(QStringLiteral("Show/Hide calendar"));
    btnCalendar->setIcon(CalendarButtonIcon());
    btnCalendar->setIconSize(QSize(24, 24));
    btnCalendar->setFixedSize(31, 35);
    btnCalendar->setAutoRaise(true);
    btnCalendar->setCheckable(true); // the calendar panel comes later
    m_toolBar->addWidget(btnCalendar);
    // The grid made its buttons hidden; their tool bar actions show them.
    m_toolBar->addWidget(m_grid->cardsButton())->setVisible(true);
    m_toolBar->addWidget(m_grid->saveLayoutButton())->setVisible(true);
    m_toolBar->addSeparator();
    m_toolBar->addWidget(m_grid->filterBox())->setVisible(true);

    pmItem = new QMenu(this); // the item commands join it with their features
    pmItem->setObjectName(QStringLiteral("pmItem"));
    pmItem->addSeparator()->setObjectName(QStringLiteral("N4"));
    pmItem->addAction(m_grid->saveLayoutAction());
    pmItem->addAction(m_grid->defaultLayoutAction());

    connect(m_grid, &ItemGrid::statusMessage, m_statusPanel0, &QLabel::setText);
    connect(m_grid, &ItemGrid::tableMouseDown, m_statusPanel0, &QLabel::clear);
    connect(m_grid, &ItemGrid::settingsChanged, this, &TfrmMain::saveSettings);
    connect(m_grid, &ItemGrid::tableShownChanged, btnCalendar, &QWidget::setEnabled);
    connect(m_grid, &ItemGrid::itemMenuRequested, pmItem, [this](const QPoint& at) { pmItem->popup(at); });
    connect(m_grid, &ItemGrid::currentItemChanged, m_repository.get(), &Repository::setCurrentId);
    connect(m_repository.get(), &Repository::currentChanged, m_grid, &ItemGrid::focusItem);
}

void TfrmMain::startClipboardCapture() {
    // Like joining the viewer chain: the clipboard's content at start is handled as a change.
    m_capture = new ClipboardCapture(*m_repository, m_ctx.settings, this, cbActive, lvSelected, *awProcessing);
}

void TfrmMain::startFileSources() {
    m_fileItems = std::make_unique<FileItems>(*m_repository, m_ctx.settings);
    m_fileCopyJob = new FileCopyJob(*m_fileItems, *awProcessing, this);
    m_fileCopyJob->setBringToFront([this] { bringToFront(); });
    m_fileDrop = new FileDrop(this, *m_fileCopyJob, *m_repository, m_capture->ui());
    cn = new ShellSource(m_ctx.settings, *m_repository, *m_fileCopyJob, m_capture->ui(), CreateFileWatcher(), this);
    connect(cn, &ShellSource::problem, m_statusPanel0, &QLabel::setText);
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
        if (QMessageBox::question(this, QStringLiteral("Brimora"), QStringLiteral("Are you sure you want to exit?"),
                                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    m_closed = true;
    if (cn) cn->Stop();
    if (m_fileCopyJob) m_fileCopyJob->cancelAll();
    if (m_tray) m_tray->hide();
    if (!m_ctx.updaterMode) {
        // The updater personality writes nothing: the settings stay as the program wrote them.
        const QRect frame(pos(), (isMaximized() ? normalGeometry() : geometry()).size());
        StoreWindowPlacement(m_ctx.settings, frame, isMaximized());
        saveSettings();
    }
    Timer3.stop();
    event->accept();
    QApplication::quit();
}

#pragma once

#include "common/Clock.h"
#include "main/AppContext.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>

class AlertWindowManager;
class ClipboardCapture;
class FileCopyJob;
class FileDrop;
class FileItems;
class ItemGrid;
class ShellSource;
class PlatformSourceInfo;
class QCheckBox;
class QListWidget;
class QToolBar;
class QToolButton;
class UpdaterHandOver;
class QMenu;
class QSplitter;
class Repository;

// The main window: owns the run's services and wires them; the logic lives in the services.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(AppContext& context, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Start-up after the folders are settled (the window's FormCreate from step 11 on).
    void startUp();
    // Updater personality: no folders, no settings, no tray; only the hand-over timer.
    void startUpdater();

    // Closing without the exit question (desktop session end, update).
    void closeForSessionEnd();
    void bringToFront();

    static QString TrayTip(bool active);
    bool closeForUpdate() const { return fCloseForUpdate; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildWindow();
    void buildTray();
    void restorePlacement();
    void formActivateOnce();
    // A problem in the status bar; one met while starting is told again once the window is up (the first
    // activation clears the status bar).
    void reportStartProblem(const QString& message);
    void saveSettings();
    void updateEmptyLabel();
    void trayActivated(QSystemTrayIcon::ActivationReason reason);
    void cbActiveClick(bool checked);
    void Site1Click();
    void Exit1Click();
    void Timer3Timer();
    void Timer2Timer();
    void minimizeToTray();

    // Seams for work that comes with later features; each does nothing yet.
    void LoadRepositoryTable();
    void FillLangs() {}
    void ApplyHotKey() {}
    void LoadSecureConnectionSupport() {}
    void StartShellWatcher();
    void startFileSources();
    void CheckVersionAtStart() {}
    void startClipboardCapture();
    // The grid in Panel1, its tool bar buttons and filter box, and its wiring to the repository.
    void buildGrid();

    AppContext& m_ctx;
    QCheckBox* cbActive = nullptr;
    QListWidget* lvSelected = nullptr; // "Last copied:"
    SystemClock m_clock;
    std::unique_ptr<PlatformSourceInfo> m_sourceInfo;
    std::unique_ptr<Repository> m_repository;
    AlertWindowManager* awProcessing = nullptr;
    ClipboardCapture* m_capture = nullptr;
    std::unique_ptr<FileItems> m_fileItems;
    FileCopyJob* m_fileCopyJob = nullptr; // copies of copied, dropped and changed files, off this thread
    FileDrop* m_fileDrop = nullptr;
    ShellSource* cn = nullptr; // the shell change source
    ItemGrid* m_grid = nullptr;
    QToolBar* m_toolBar = nullptr;
    QToolButton* btnCalendar = nullptr;
    QMenu* pmItem = nullptr;
    QSplitter* m_mainSplitter = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* lblNoItems1 = nullptr;
    QLabel* m_statusPanel0 = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* pmMain = nullptr;
    QTimer Timer2;
    QTimer Timer3;
    std::unique_ptr<UpdaterHandOver> m_handOver;

    bool VersionChecked = false;
    QStringList m_startProblems;  // problems met while starting, shown once the window is up
    bool m_sessionEnding = false; // closing for the end of the session: problems go to standard error
    int fCurrentDay = 0;
    int fCurrentSelectedRow = -1;
    bool fCloseForUpdate = false;
    bool fExitRequested = false;
    bool m_closed = false;
    int UpdateRetries = 0;
};

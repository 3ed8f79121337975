#pragma once

#include "common/Clock.h"
#include "main/AppContext.h"
#include "repository/ItemStorageConversion.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class AlertWindowManager;
class ClipboardCapture;
class FileCopyJob;
class FileDrop;
class FileItems;
class DesktopOpen;
class SelectionCommands;
class StatusLine;
class ItemCommands;
class ItemGrid;
class LastCopiedBox;
class ItemMenu;
class ReminderCommand;
class ScreenCapture;
class ReminderScheduler;
class ReminderWindow;
class TfrmCalendar;
class ItemPreview;
class ItemPreviewAccess;
class ShellSource;
class PlatformSourceInfo;
class QuickAccess;
class QCheckBox;
class QToolBar;
class QToolButton;
class UpdaterHandOver;
class TranslationDownloads;
class UpdateCommands;
class NetworkState;
class QMenu;
class QSplitter;
class Repository;
class SecretKeeper;
class FacebookShareCommand;
class SecretStore;
class LanguageBox;
class Translator;
struct LanguageChoice;

// The main window: owns the run's services and wires them; the logic lives in the services.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(AppContext& context, QWidget* parent = nullptr);
    // The item commands (copy back and the others); null before start-up.
    ItemCommands* itemCommands() const { return m_itemCommands; }
    ~TfrmMain() override;

    // Start-up after the folders are settled (the window's FormCreate from step 11 on).
    void startUp();
    // Updater personality: no folders, no settings, no tray; only the hand-over timer.
    void startUpdater();

    // Closing without the exit question (desktop session end, update).
    void closeForSessionEnd();
    void bringToFront();
    // A problem the user must know of: in the status bar, and in a message once the window is first shown.
    void reportProblem(const QString& message) { reportStartProblem(message); }

    // The hot-key menu at the pointer, and a paste as if chosen there (`brimora-cli menu`, `paste`).
    void showHotKeyMenu();
    bool pasteItem(qint32 id);
    // The hot-key menu's script commands ("menu", "paste ID"); an empty answer for any other command.
    QByteArray RunQuickAccessCommand(const QByteArray& command);

    static QString TrayTip(bool active);
    // The settings dialog, then what changed in it is applied.
    void btnSettingsClick();
    // Runs a conversion of the item storage of the working folder in use with capture and the file jobs
    // held (the status bar says so); what waited is stored afterwards, in the form convert left.
    ItemStorageConversion::Result ConvertItemStorageHeld(const std::function<ItemStorageConversion::Result()>& convert);
    // The settings dialog on the tab named page (its object name; empty: the first), then the same.
    void showSettings(const QString& page);

signals:
    // The preview's text size (ClippedTextSize) after the settings dialog closed.
    void clippedTextSizeChanged(int points);

public:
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
    // The secrets of the settings loaded last: into the desktop's keyring, or from there.
    void AttachSecrets();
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
    // Finishes a zip conversion of the data folder that an earlier run left half done.
    void FinishItemStorageConversion(const Folders& folders);
    // Compares the form the items are stored in with ZipFolder; the folder wins, and the matching
    // conversion is offered once the window is up.
    void CheckItemStorageForm();
    void OfferItemStorageConversion();
    void RebuildSidebar();
    // The language box in the status bar with the installed languages; translates the window.
    void FillLangs();
    void buildLanguages();
    void languageChosen(const LanguageChoice& choice);
    // The grid's own texts (grouping panel, filter pop-ups, summaries) in the selected language.
    void TranslateControlStrings();
    void ApplyHotKey();
    void StartShellWatcher();
    void startFileSources();
    // The version check: the tray menu's "Update", the settings dialog's button and the check at start.
    void buildUpdateCommands();
    void startClipboardCapture();
    // The grid in Panel1, its tool bar buttons and filter box, and its wiring to the repository.
    void buildGrid();
    // The item commands (delete, groups, protection, favourites) and the item menu.
    void buildSelectionCommands();
    // UpdateHKMenu and RefreshQuickLists after a change of the quick lists' items.
    void quickListsChanged();
    // The reminder scheduler, its window and the set/cancel command.
    void buildReminders();
    void btnCalendarClick(bool down);
    // The hot key, its menu and the sidebar, over the repository's table.
    void buildQuickAccess();
    bool copyItemForHotKey(qint32 id, bool sidebar);
    // Copy back, open/edit, save as and add text: their buttons, menu entries and the grid's commands.
    void buildItemCommands();
    // The screen capture (btnAddImage), which ends in the copy command.
    void buildScreenCapture();
    void buildSharing();
    // The secrets into the keyring (or the file) and the settings file written; false when either failed.
    bool saveSecrets();
    // The preview in the lower pane, wired to the grid.
    void buildPreview();

    AppContext& m_ctx;
    QCheckBox* cbActive = nullptr;
    LastCopiedBox* lvSelected = nullptr; // "Last copied:"
    SystemClock m_clock;
    std::unique_ptr<PlatformSourceInfo> m_sourceInfo;
    std::unique_ptr<Repository> m_repository;
    std::unique_ptr<SecretStore> m_secretStore;
    std::unique_ptr<SecretKeeper> m_secrets;
    std::unique_ptr<Translator> m_translator;
    LanguageBox* m_languageBox = nullptr;
    AlertWindowManager* awProcessing = nullptr;
    ClipboardCapture* m_capture = nullptr;
    std::unique_ptr<FileItems> m_fileItems;
    FileCopyJob* m_fileCopyJob = nullptr; // copies of copied, dropped and changed files, off this thread
    FileDrop* m_fileDrop = nullptr;
    ShellSource* cn = nullptr; // the shell change source
    ItemGrid* m_grid = nullptr;
    QuickAccess* m_quickAccess = nullptr;
    ItemCommands* m_itemCommands = nullptr;
    FacebookShareCommand* m_share = nullptr;
    ScreenCapture* m_screenCapture = nullptr; // btnAddImage
    QAction* m_toolsEnd = nullptr;            // the tool bar's stretch: the item command buttons stand before it
    ItemPreview* m_preview = nullptr;
    std::unique_ptr<ItemPreviewAccess> m_previewAccess; // the preview's viewers for in-place editing
    QToolBar* m_toolBar = nullptr;
    QToolButton* btnCalendar = nullptr;
    QToolButton* btnDeleteSelected = nullptr;
    std::unique_ptr<DesktopOpen> m_desktopOpen;
    SelectionCommands* m_selectionCommands = nullptr;
    ItemMenu* m_itemMenu = nullptr;           // pmItem
    ReminderScheduler* m_scheduler = nullptr; // the reminders of the item table, for the whole run
    ReminderCommand* m_reminderCommand = nullptr;
    ReminderWindow* m_reminderWindow = nullptr; // a window of its own (no parent): shown while we are hidden
    TfrmCalendar* frmCal = nullptr;
    QToolButton* btnSettings = nullptr;
    QSplitter* m_mainSplitter = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* lblNoItems1 = nullptr;
    StatusLine* m_statusPanel0 = nullptr;              // the status bar's message line
    std::optional<ItemStorageFormNotice> m_formNotice; // asked at the first activation
    ItemStorageConversion::FolderForm m_storageForm;   // what the question says was found
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* pmMain = nullptr;
    QTimer Timer2;
    QTimer Timer3;
    std::unique_ptr<UpdaterHandOver> m_handOver;
    std::unique_ptr<NetworkState> m_networkState;
    UpdateCommands* m_updates = nullptr;
    TranslationDownloads* m_translationDownloads = nullptr;

    bool VersionChecked = false;
    QStringList m_startProblems;  // problems met while starting, shown once the window is up
    bool m_sessionEnding = false; // closing for the end of the session: problems go to standard error
    int fCurrentDay = 0;
    bool fCloseForUpdate = false;
    bool fExitRequested = false;
    bool m_closed = false;
    int UpdateRetries = 0;
};

#pragma once

#include "common/Folders.h"
#include "repository/DataTools.h"
#include "repository/ItemStorageConversion.h"
#include "settings/IniObject.h"

#include <QDialog>
#include <functional>

class Clock;
class Platform;
class Repository;
class TranslationDownloads;
class TranslationsTab;
class UpdateCommands;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

// The settings dialog: shows every setting of the settings object, writes them back and saves the file on
// OK, leaves them untouched on Cancel. Its "Data Folders" tab keeps the list of data folders, chooses the
// one in use and converts the item storage between plain and zipped files. The main window applies what
// changed once the dialog has closed.
class TfrmSettings : public QDialog {
    Q_OBJECT
public:
    TfrmSettings(IniObject& settings, const Folders& folders, Platform& platform, const QString& executablePath,
                 QWidget* parent = nullptr);

    // Set by the dialog; read by the main window after OK.
    bool ChangedWorkingFolder = false;
    bool ChangeHotKey = false;
    // -1 when the dialog closed because an update was started (the main window then exits).
    int Tag = 0;
    QString dateFormatText() const;
    QString timeFormatText() const;

    // What opens other windows, replaceable so that tests answer without a person.
    std::function<QString()> chooseFolder;    // the folder browser; empty when cancelled
    std::function<QString()> chooseSoundFile; // the sound file dialog; empty when cancelled
    std::function<bool(const QString&)> askYesNo;
    std::function<void(const QString&)> showMessage;
    std::function<void(const QString&)> playSound;
    std::function<ItemStorageConversion::Result(bool zip)> convertItemStorage;
    // Runs the data check or the import (work) off the window's thread; by default behind a progress window.
    std::function<void(const QString& caption, const std::function<void(const DataToolHooks&)>& work,
                       const std::function<void(const QStringList&)>& showLog)>
        runDataTool;

    // The repository that "Check Data" and "Import Data" work on (both stay disabled without one); entries
    // changed after clock's "now" at the start of a check are spared.
    void setRepository(Repository* repository, const Clock* clock);

    // The version check behind "Check Version" (the button stays disabled without one).
    void setUpdateCommands(UpdateCommands* updates);
    // The requests behind the "Translations" tab (its tools stay disabled without them).
    void setTranslationDownloads(TranslationDownloads* downloads);

    // Opens on the tab of this object name ("tsEmail").
    void showPage(const QString& name);

    void btnOKClick();
    void btnCancelClick();
    void btnCheckVersionClick();
    void btnCheckDataClick();
    void btnImportDataClick();

private:
    void buildWindow();
    QWidget* buildGeneralTab();
    QWidget* buildAdvancedTab();
    QWidget* buildDataFoldersTab();
    QWidget* buildTranslationsTab();
    QWidget* buildEmailTab();
    QWidget* buildSystemTab();
    QWidget* buildIntegrityTab();

    void FormCreate();
    void fillExtensions();
    void fillHotKey();
    bool writeSoundFile(QString* error);
    void writeCurrentWorkingFolder();
    void ConvertItemStorage();
    void saveSettings();

    void cbHK1PropertiesChange();
    void cbHK3PropertiesChange();
    void beSoundFilePropertiesButtonClick();
    void btnPlaySoundClick();
    void btnAddExtensionClick();
    void setAllExtensions(bool checked);
    void btnAddWorkingFolderClick();
    void btnDeleteWorkingFolderClick();
    void SetAsCurrentWorkingFolder1Click();
    void SetAsImportFromFolder1Click();
    bool eventFilter(QObject* watched, QEvent* event) override;

    IniObject& m_settings;
    Folders m_folders;
    Platform& m_platform;
    QString m_executablePath;
    UpdateCommands* m_updates = nullptr;
    Repository* m_repository = nullptr;
    const Clock* m_clock = nullptr;
    bool CurrentlyZipped = false;

    QTabWidget* pcSettings = nullptr;
    // General
    QCheckBox *cbText = nullptr, *cbGraphics = nullptr, *cbFiles = nullptr, *cbFolders = nullptr;
    QCheckBox *cbEmails = nullptr, *cbURLs = nullptr, *cbRTF = nullptr, *cbHTML = nullptr;
    QComboBox *cbGraphicsStore = nullptr, *cbHTMLStore = nullptr;
    QSpinBox *seFileSize = nullptr, *seFolderSize = nullptr, *seClippedTextSize = nullptr, *seWarnLimit = nullptr;
    // Advanced
    QCheckBox *cbStartMinimize = nullptr, *cbConfirmExit = nullptr, *cbMinimizeX = nullptr, *cbPlaySound = nullptr;
    QSpinBox *seFileVersions = nullptr, *seOlderThanDays = nullptr, *seLimitItems = nullptr, *seLimitKB = nullptr;
    QLineEdit* beSoundFile = nullptr;
    QToolButton* beSoundFileButton = nullptr;
    QPushButton* btnPlaySound = nullptr;
    QComboBox* cbDCOptions = nullptr;
    // Data Folders
    QListWidget* lbFolders = nullptr;
    QLineEdit *txtCurrentFolder = nullptr, *txtImportFrom = nullptr;
    QPushButton *btnAddWorkingFolder = nullptr, *btnDeleteWorkingFolder = nullptr, *btnImportData = nullptr;
    QCheckBox* cbZip = nullptr;
    QMenu* pmFolders = nullptr;
    // Translations
    TranslationsTab* m_translationsTab = nullptr;
    // Email\Facebook
    QLineEdit *txtName = nullptr, *txtEmail = nullptr, *txtPassword = nullptr, *txtServer = nullptr;
    QSpinBox* sePort = nullptr;
    QCheckBox* cbSSL = nullptr;
    QLabel* cxLabel2 = nullptr;
    QPushButton* btnSSL = nullptr;
    // System
    QComboBox *cbHK1 = nullptr, *cbHK2 = nullptr, *cbHK3 = nullptr;
    QCheckBox *cbLastUsed = nullptr, *cbMostUsed = nullptr, *cbFavorites = nullptr;
    QSpinBox *seLastUsedCount = nullptr, *seMostUsedCount = nullptr;
    QCheckBox *cbStartup = nullptr, *cbShowSideBar = nullptr, *cbClipboard = nullptr, *cbShell = nullptr;
    QListWidget* clbExtensions = nullptr;
    QLineEdit* txtNewExtension = nullptr;
    QToolButton* btnAddExtension = nullptr;
    QPushButton *btnAllExtensions = nullptr, *btnNoneExtensions = nullptr;
    QComboBox *cbDateFormat = nullptr, *cbTimeFormat = nullptr;
    // Integrity
    QPushButton *btnCheckVersion = nullptr, *btnCheckData = nullptr;
    QLabel *lblWait = nullptr, *lblProblems = nullptr;
    QCheckBox* cbCheckVersion = nullptr;
    QPlainTextEdit* mLog = nullptr;
    // Bottom bar
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
};

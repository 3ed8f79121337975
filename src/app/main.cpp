#include "HugePageHeap.h"
#include "common/AppFolders.h"
#include "common/LocalTimeZone.h"
#include "diagnostics/BugReporter.h"
#include "diagnostics/CrashReportFile.h"
#include "diagnostics/ErrorHandler.h"
#include "i18n/QtTexts.h"
#include "i18n/Translator.h"
#include "items/ItemCommands.h"
#include "main/AppContext.h"
#include "main/SessionEndWatcher.h"
#include "main/SingleInstance.h"
#include "main/fMain.h"
#include "online/UpdaterHandOver.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <cfenv>
#include <cstdio>
#include <unistd.h>

namespace {
int Fail(const QString& message) {
    std::fprintf(stderr, "Brimora: %s\n", message.toLocal8Bit().constData());
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Brimora"), message, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("msgStartFailed"));
    box.exec();
    return 1;
}

// The language the data folder's settings name, read without changing anything there (another instance may
// be running on it); English when there is no such file.
QString StoredLanguage(const Folders& folders) {
    IniObject settings;
    settings.setLines(ReadSettingsFile(folders.SettingsFile(), false).lines);
    return Read(settings, Keys::Language);
}
} // namespace

// --help and --version answer on the terminal, before any display is opened.
bool AnswerCommandLine(int argc, char** argv, int* exitCode) {
    if (argc != 2) return false;
    const QByteArray arg(argv[1]);
    if (arg == "--version" || arg == "-v") {
        std::printf("brimora %s\n", BRIMORA_VERSION);
    } else if (arg == "--help" || arg == "-h") {
        std::printf("Usage: brimora [--help | --version]\n"
                    "Brimora keeps a history of everything you copy. Started without options it opens its\n"
                    "window (or its icon in the tray) and records every clipboard change.\n"
                    "\n"
                    "  -h, --help     show this help\n"
                    "  -v, --version  show the version\n"
                    "\n"
                    "Data: the \"data\" folder beside the program when that folder can be written (a portable\n"
                    "copy), else ~/.local/share/brimora/data. brimora-cli reads and writes its files.\n");
    } else {
        return false;
    }
    *exitCode = 0;
    return true;
}

int main(int argc, char** argv) {
    if (int code = 0; AnswerCommandLine(argc, argv, &code)) return code;
    StartWithHugePageHeap(argv);
    InstallCrashHandlers();
    ReadLocalTimeZoneOnce();
    // The preview's web engine (loaded when first needed) cannot run its sandbox as root (tests, CI).
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    BrimoraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brimora"));
    QApplication::setApplicationVersion(QStringLiteral(BRIMORA_VERSION));
    QApplication::setQuitOnLastWindowClosed(false); // the tray icon keeps the program alive

    AppContext ctx;
    ctx.executablePath = QApplication::applicationFilePath();
    ctx.folders = Folders::ForAppFolder(ResolveAppFolder(QApplication::applicationDirPath()));
    ctx.config = InstallConfig::Load(WithSlash(QApplication::applicationDirPath()));
    ctx.platform = CreatePlatform();
    ctx.updaterMode = IsUpdaterExecutable(ctx.executablePath);
    // Unhandled errors offer a bug report; secrets never appear in it.
    BugReporter bugReporter(ctx.config.SupportAddress, [&ctx] {
        return QStringList{Read(ctx.settings, Keys::EmailPass), Read(ctx.settings, Keys::AccessToken),
                           ctx.config.FacebookAppSecret};
    });
    SetBugReporter(&bugReporter);

    SessionEndWatcher sessionEnd;
    if (ctx.updaterMode) {
        // Only the hand-over runs: no folders, no settings, no tray icon, no clipboard.
        ctx.folders.AppFolder = WithSlash(QApplication::applicationDirPath());
        TfrmMain window(ctx);
        window.startUpdater();
        QObject::connect(&sessionEnd, &SessionEndWatcher::sessionEnding, &window, &TfrmMain::closeForSessionEnd);
        return app.exec();
    }

    // The working folder recorded in the home settings file, when it still holds its settings folder.
    ctx.folders.SwitchWorkingFolder(SettledWorkingFolder(ctx.folders));

    // The start's own messages (another instance holds the folder, it cannot be written) come before the
    // settings are loaded: they are in the language the folder's settings name. The window installs its own.
    const QString startLanguage = StoredLanguage(ctx.folders);
    Translator startTranslator([&ctx] { return ctx.folders.SettingsFolder; },
                               [startLanguage] { return startLanguage; });
    InstallTranslator(&startTranslator);
    TranslateQtTexts(); // the buttons of its message boxes

    // A second start on the same folder touches nothing: the lock is tried before any folder is created
    // when the folders exist already.
    SingleInstance instance;
    const bool foldersExisted = QDir(ctx.folders.SettingsFolder).exists();
    if (foldersExisted) {
        const auto result = instance.acquire(ctx.folders.SettingsFolder);
        if (result == SingleInstance::Result::OtherActivated) return 0;
        if (result == SingleInstance::Result::OtherRunning) return Fail(Tr("Brimora is already running."));
        if (result == SingleInstance::Result::CannotLock) return Fail(instance.errorText());
    }
    QString error;
    if (!CreateDataFolders(ctx.folders, &error)) return Fail(error);
    if (!foldersExisted) {
        const auto result = instance.acquire(ctx.folders.SettingsFolder);
        if (result == SingleInstance::Result::CannotLock) return Fail(instance.errorText());
        if (result != SingleInstance::Result::Acquired) return Fail(Tr("Brimora is already running."));
    }

    RemoveStaleSettingsFiles(ctx.folders);
    // The report a fatal error left at the last run is offered once the window is up; a new one goes there.
    const QString crashReport = TakeCrashReport(ctx.folders.SettingsFolder);
    SetCrashReportFolder(ctx.folders.SettingsFolder);
    // Only the program's own folder: the folder it was started from may hold the user's files.
    RemoveUpdaterLeftovers(ctx.folders.AppFolder);

    TfrmMain window(ctx);
    QObject::connect(&instance, &SingleInstance::showRequested, &window, &TfrmMain::bringToFront);
    QObject::connect(&sessionEnd, &SessionEndWatcher::sessionEnding, &window, &TfrmMain::closeForSessionEnd);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window] { window.closeForSessionEnd(); });
    window.startUp();
    if (!instance.listening()) {
        std::fprintf(stderr, "Brimora: %s\n", instance.listenError().toLocal8Bit().constData());
        window.reportProblem(instance.listenError());
    }
    instance.setCommandHandler([&window](const QByteArray& command, const SingleInstance::Note& note) {
        if (const QByteArray answer = window.RunQuickAccessCommand(command); !answer.isEmpty())
            return answer; // "menu", "paste ID"
        return window.itemCommands() ? window.itemCommands()->RunScriptCommand(command, note)
                                     : QByteArray("error: not ready");
    });
    window.show();
    if (!crashReport.isEmpty())
        QTimer::singleShot(0, &bugReporter, [&bugReporter, crashReport] { bugReporter.OfferCrashReport(crashReport); });
    return app.exec();
}

#include "common/AppFolders.h"
#include "diagnostics/ErrorHandler.h"
#include "main/AppContext.h"
#include "main/SessionEndWatcher.h"
#include "main/SingleInstance.h"
#include "main/fMain.h"
#include "online/UpdaterHandOver.h"

#include <QDir>
#include <QMessageBox>
#include <cfenv>
#include <cstdio>

namespace {
int Fail(const QString& message) {
    std::fprintf(stderr, "Brimora: %s\n", message.toLocal8Bit().constData());
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Brimora"), message, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("msgStartFailed"));
    box.exec();
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    InstallCrashHandlers();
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

    // A second start on the same folder touches nothing: the lock is tried before any folder is created
    // when the folders exist already.
    SingleInstance instance;
    const bool foldersExisted = QDir(ctx.folders.SettingsFolder).exists();
    if (foldersExisted) {
        const auto result = instance.acquire(ctx.folders.SettingsFolder);
        if (result == SingleInstance::Result::OtherActivated) return 0;
        if (result == SingleInstance::Result::OtherRunning) return Fail(QStringLiteral("Brimora is already running."));
    }
    QString error;
    if (!CreateDataFolders(ctx.folders, &error)) return Fail(error);
    if (!foldersExisted && instance.acquire(ctx.folders.SettingsFolder) != SingleInstance::Result::Acquired)
        return Fail(QStringLiteral("Brimora is already running."));

    RemoveStaleSettingsFiles(ctx.folders);
    // Only the program's own folder: the folder it was started from may hold the user's files.
    RemoveUpdaterLeftovers(ctx.folders.AppFolder);

    TfrmMain window(ctx);
    QObject::connect(&instance, &SingleInstance::showRequested, &window, &TfrmMain::bringToFront);
    QObject::connect(&sessionEnd, &SessionEndWatcher::sessionEnding, &window, &TfrmMain::closeForSessionEnd);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window] { window.closeForSessionEnd(); });
    window.startUp();
    window.show();
    return app.exec();
}

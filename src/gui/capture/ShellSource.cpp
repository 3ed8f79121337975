/*
 * Turns file system notifications into stored file items. ApplySettings decides whether the
 * watcher runs; a reported path passes the filter, goes to the copy job, and the job's callback
 * brings the repository and the host's menu and lists up to date. The watcher and the filter get
 * the same list of skipped folders, renewed at each start.
 */
#include "capture/ShellSource.h"

#include "capture/CaptureHost.h"
#include "diagnostics/ErrorHandler.h"
#include "platform/FileWatcher.h"
#include "repository/Repository.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <cstdio>

ShellSource::ShellSource(IniObject& settings, Repository& repository, FileCopyJob& job, CaptureHost& host,
                         std::unique_ptr<FileWatcher> watcher, QWidget* window)
    : QObject(window), m_settings(settings), m_repository(repository), m_job(job), m_host(host),
      m_watcher(std::move(watcher)), m_filter(settings, {}), m_window(window), m_roots{QDir::homePath()} {
    setObjectName(QStringLiteral("cn"));
    connect(m_watcher.get(), &FileWatcher::itemCreated, this, &ShellSource::HandleShellChange);
    connect(m_watcher.get(), &FileWatcher::itemUpdated, this, &ShellSource::HandleShellChange);
    connect(m_watcher.get(), &FileWatcher::itemRenamed, this,
            [this](const QString&, const QString& newPath) { HandleShellChange(newPath); });
    connect(m_watcher.get(), &FileWatcher::problem, this, &ShellSource::showProblem);
    connect(m_watcher.get(), &FileWatcher::watchingStarted, this, [this](int folders) {
        std::fprintf(stderr, "Brimora: watching %d folders for changed files (%lld ms)\n", folders,
                     static_cast<long long>(m_started.elapsed()));
    });
    // Another working folder is another folder to leave out.
    connect(&m_repository, &Repository::workingFolderSwitched, this, [this] {
        // Start reads the folders anew; a watch that is off stays off.
        if (watching()) Start();
    });
}

ShellSource::~ShellSource() {
    // Members are destroyed in reverse order, the filter before the watcher, so the watcher is
    // stopped while everything its signals lead to still exists.
    Stop();
}

QStringList ShellSource::skippedFolders() const {
    const Folders& folders = m_repository.folders();
    // Leaving out the working folder keeps the program's own writes there from coming back as
    // changed files.
    return {folders.AppFolder + QStringLiteral("data/"), folders.WorkingFolder, TrashFolder()};
}

void ShellSource::ApplySettings() {
    // Stopped in either case: a setting switched off ends the watch, and one left on begins it
    // afresh.
    Stop();
    if (Read(m_settings, Keys::ShellAsSource)) Start();
}

void ShellSource::Start() {
    const QStringList skipped = skippedFolders();
    m_filter.setSkippedFolders(skipped);
    // Started before Execute, so the time printed at watchingStarted includes setting up the
    // watch.
    m_started.start();
    m_watcher->Execute(m_roots, skipped);
}

void ShellSource::Stop() {
    m_watcher->Stop();
}

bool ShellSource::watching() const {
    return m_watcher->isWatching();
}

QString ShellSource::TrashFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/");
}

void ShellSource::HandleShellChange(const QString& path) {
    if (!m_filter.ShouldStore(path, m_host.ActiveBoxChecked())) return;
    m_job.AddFileItems({path}, false, FileCopyJob::Alert::WhenSlow, [this](const FileCopyJob::Result& result) {
        // The two checks are independent: a result may carry both a stored item and an error, and
        // then the lists are refreshed before the error is reported.
        if (result.lastStored) {
            m_host.UpdateEmptyLabel();
            m_repository.TouchCurrentItem(false);
            m_host.UpdateHKMenu();
            m_host.RefreshQuickLists();
        }
        if (!result.error.isEmpty()) ReportUnhandledError(result.error);
    });
}

void ShellSource::showProblem(const QString& message) {
    std::fprintf(stderr, "Brimora: %s\n", message.toLocal8Bit().constData());
    emit problem(message);
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Brimora"), message, QMessageBox::Ok, m_window);
    box->setObjectName(QStringLiteral("msgShellWatchLimit"));
    // open() returns at once, so the box lives on the heap and deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

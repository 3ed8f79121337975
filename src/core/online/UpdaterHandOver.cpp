/*
 * Puts the downloaded program in the old one's place, starts it, and clears up after an update.
 * Each call of UpdaterHandOver::run is one attempt, and refusals add up in m_retries, so the
 * caller keeps one object and calls again as long as it gets TryAgain. RemoveUpdaterLeftovers
 * works on its own, from the file names in a folder.
 */
#include "online/UpdaterHandOver.h"

#include "online/ExecutableInUse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <sys/stat.h>

bool IsUpdaterExecutable(const QString& executablePath) {
    return QFileInfo(executablePath).fileName().compare(QStringLiteral("brup"), Qt::CaseInsensitive) == 0;
}

UpdaterHandOver::UpdaterHandOver(const QString& appFolder) : m_appFolder(appFolder) {}

UpdaterHandOver::Step UpdaterHandOver::run() {
    if (!QFile::exists(newVersionPath())) {
        m_error = QStringLiteral("There is no new version to install in %1.").arg(m_appFolder);
        return Step::GiveUp;
    }
    // The program keeps its mode bits (runnable by its owner at least); a first install gets the download's.
    struct stat program {};
    // The mode has to be read now: the removal below takes the file away.
    const bool programExists = ::stat(QFile::encodeName(programPath()).constData(), &program) == 0;
    if (programExists && (ExecutableInUse(programPath()) || !QFile::remove(programPath()))) {
        ++m_retries;
        // The first two refusals return at once; the third waits another second before the last
        // attempt.
        if (m_retries == 3) QThread::msleep(1000);
        if (m_retries >= 4) {
            m_error = QStringLiteral("%1 still runs after %2 attempts to replace it: the update is given up.")
                          .arg(programPath())
                          .arg(m_retries);
            return Step::GiveUp;
        }
        return Step::TryAgain;
    }
    struct stat download {};
    // 07777 keeps the permission bits and drops the file type: 0100644 becomes 0644, and S_IXUSR
    // makes that 0744.
    const mode_t mode = programExists ? (program.st_mode & 07777) | S_IXUSR
                        : ::stat(QFile::encodeName(newVersionPath()).constData(), &download) == 0
                            ? (download.st_mode & 07777) | S_IXUSR
                            : 0700;
    // QFile::rename does not overwrite an existing file, so the old program had to be removed
    // first.
    if (!QFile::rename(newVersionPath(), programPath())) {
        m_error = QStringLiteral("Cannot move %1 to %2.").arg(newVersionPath(), programPath());
        return Step::GiveUp;
    }
    ::chmod(QFile::encodeName(programPath()).constData(), mode);
    QProcess::startDetached(programPath(), {}, m_appFolder);
    return Step::Done;
}

bool RemoveUpdaterLeftovers(const QString& folder, int waitMilliseconds) {
    bool removed = false;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (name.compare(QStringLiteral("brup"), Qt::CaseInsensitive) == 0) {
            // The wait is spent only when the updater's file is found; a folder without it costs
            // no delay.
            QThread::msleep(waitMilliseconds);
            removed |= QFile::remove(dir.filePath(name));
        }
    }
    for (const QString& name : dir.entryList(QDir::Files))
        if (name.compare(QStringLiteral("newversion"), Qt::CaseInsensitive) == 0)
            removed |= QFile::remove(dir.filePath(name));
    return removed;
}

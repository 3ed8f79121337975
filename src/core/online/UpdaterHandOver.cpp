/*
 * Swaps the program file for the downloaded one and cleans up afterwards. Each call of run() makes
 * one attempt and keeps the count of failures in the object, so the caller must use the same
 * object until it gets Done or GiveUp.
 */
#include "online/UpdaterHandOver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

bool IsUpdaterExecutable(const QString& executablePath) {
    return QFileInfo(executablePath).fileName().compare(QStringLiteral("brup"), Qt::CaseInsensitive) == 0;
}

// The folder must end with "/", since the file names are appended directly.
UpdaterHandOver::UpdaterHandOver(const QString& appFolder) : m_appFolder(appFolder) {}

UpdaterHandOver::Step UpdaterHandOver::run() {
    if (!QFile::exists(newVersionPath())) {
        m_error = QStringLiteral("There is no new version to install in %1.").arg(m_appFolder);
        return Step::GiveUp;
    }
    // The first two failures return at once, the third waits a second before returning, and the
    // fourth gives up.
    if (QFile::exists(programPath()) && !QFile::remove(programPath())) {
        ++m_retries;
        if (m_retries == 3)
            QThread::msleep(1000);
        if (m_retries >= 4) {
            m_error = QStringLiteral("The old program could not be replaced.");
            return Step::GiveUp;
        }
        return Step::TryAgain;
    }
    // QFile::rename does not overwrite an existing file, so the old program has to be gone by now.
    if (!QFile::rename(newVersionPath(), programPath())) {
        m_error = QStringLiteral("Cannot move %1 to %2.").arg(newVersionPath(), programPath());
        return Step::GiveUp;
    }
    // The new file may lack the right to run, which it needs before the start below.
    QFile::setPermissions(programPath(), QFile::permissions(programPath()) | QFileDevice::ExeOwner |
                                             QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    QProcess::startDetached(programPath(), {}, m_appFolder);
    return Step::Done;
}

bool RemoveUpdaterLeftovers(const QString& folder, int waitMilliseconds) {
    bool removed = false;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (name.compare(QStringLiteral("brup"), Qt::CaseInsensitive) == 0) {
            QThread::msleep(waitMilliseconds);
            removed |= QFile::remove(dir.filePath(name));
        }
    }
    // The folder is listed again because the first loop may have changed it.
    for (const QString& name : dir.entryList(QDir::Files))
        if (name.compare(QStringLiteral("newversion"), Qt::CaseInsensitive) == 0)
            removed |= QFile::remove(dir.filePath(name));
    return removed;
}

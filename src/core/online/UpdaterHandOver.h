#pragma once

#include <QString>

// The updater personality: the program started under the file name "brup" (any letter case) only
// replaces the program by the downloaded "NewVersion" and starts it.
bool IsUpdaterExecutable(const QString& executablePath);

// One run of the updater's 500 ms timer. The program's own executable may still be running (the old program
// has not ended yet, or its user declined to exit), so the hand-over is retried: the result says whether to
// run again. The fourth refusal gives up and leaves the old program as it is.
class UpdaterHandOver {
public:
    enum class Step { TryAgain, Done, GiveUp };
    explicit UpdaterHandOver(const QString& appFolder);
    Step run();
    QString programPath() const { return m_appFolder + QStringLiteral("brimora"); }
    QString newVersionPath() const { return m_appFolder + QStringLiteral("NewVersion"); }
    QString errorText() const { return m_error; }

private:
    QString m_appFolder;
    int m_retries = 0;
    QString m_error;
};

// Removes what a finished update leaves beside the program: "brup" (after a short wait, so that the
// updater has ended) and "NewVersion". Returns whether something was removed.
bool RemoveUpdaterLeftovers(const QString& folder, int waitMilliseconds = 1500);

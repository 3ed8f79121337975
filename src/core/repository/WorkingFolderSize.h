#pragma once

#include "common/Clock.h"

#include <QDateTime>
#include <QString>

// A running total of FolderSizeKB over the working folder, so that the size limit does not walk the
// folder for every row it considers. Counted by one walk when unknown (at start, after a folder switch),
// then kept up to date by the changes the repository makes. What it cannot see (files written by other
// programs, a file that grew by itself) makes it stale: a stale total is counted again, at most once a
// minute, the next time it is asked for; never once per deleted row.
class WorkingFolderSize {
public:
    explicit WorkingFolderSize(const Clock& clock) : m_clock(clock) {}
    void setFolder(const QString& workingFolder, const QString& containerPath);
    // Unknown: the next totalKB walks the folder.
    void invalidate() { m_knownKB = -1; }
    // The folder may have changed behind the total's back.
    void markStale() { m_stale = true; }
    bool known() const { return m_knownKB >= 0; }
    // The total, walking the folder first when unknown, or when stale and the last walk is a minute old.
    qint64 totalKB();
    void add(qint64 kb);
    // The item log changed size: replace its share of the total.
    void containerChanged();
    // How often the folder was walked (for tests and benchmarks).
    int walks() const { return m_walks; }

    static constexpr qint64 RecountIntervalMs = 60 * 1000;

private:
    const Clock& m_clock;
    QString m_folder;
    QString m_containerPath;
    qint64 m_knownKB = -1;
    qint64 m_containerKB = 0;
    bool m_stale = false;
    QDateTime m_lastWalk;
    int m_walks = 0;
};

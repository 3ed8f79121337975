/*
 * Keeps the size of a folder in KB as one measured total plus corrections. totalKB walks the
 * folder when the total is unknown or a stale one is due for recounting, and add and
 * containerChanged adjust a known total in between.
 */
#include "repository/WorkingFolderSize.h"

#include "common/FileSizes.h"

#include <algorithm>

void WorkingFolderSize::setFolder(const QString& workingFolder, const QString& containerPath) {
    m_folder = workingFolder;
    m_containerPath = containerPath;
    invalidate();
}

qint64 WorkingFolderSize::totalKB() {
    const QDateTime now = m_clock.now();
    // A negative span means the clock was set back; without this test a stale total could wait far
    // longer than a minute.
    const bool recount = m_stale && (!m_lastWalk.isValid() || m_lastWalk.msecsTo(now) >= RecountIntervalMs ||
                                     m_lastWalk.msecsTo(now) < 0);
    if (!known() || recount) {
        m_knownKB = FolderSizeKB(m_folder, 0);
        m_containerKB = std::max<qint64>(0, FileSizeKB(m_containerPath));
        m_stale = false;
        m_lastWalk = now;
        ++m_walks;
    }
    return m_knownKB;
}

void WorkingFolderSize::add(qint64 kb) {
    if (known()) m_knownKB = std::max<qint64>(0, m_knownKB + kb);
}

void WorkingFolderSize::containerChanged() {
    if (!known()) return;
    const qint64 now = std::max<qint64>(0, FileSizeKB(m_containerPath));
    m_knownKB = std::max<qint64>(0, m_knownKB + now - m_containerKB);
    m_containerKB = now;
}

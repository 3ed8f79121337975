/*
 * Keeps the newest lines in a queue under one mutex; lines() returns a copy, so callers read it
 * without the lock.
 */
#include "diagnostics/RecentLog.h"

void RecentLog::add(const QString& line) {
    QMutexLocker lock(&m_mutex);
    m_lines.push_back(line);
    while (int(m_lines.size()) > m_capacity)
        m_lines.pop_front();
}

QStringList RecentLog::lines() const {
    QMutexLocker lock(&m_mutex);
    return QStringList(m_lines.begin(), m_lines.end());
}

RecentLog& RecentLog::instance() {
    static RecentLog log;
    return log;
}

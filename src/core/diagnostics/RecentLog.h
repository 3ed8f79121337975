#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <deque>

// The last lines the program logged, kept in memory for bug reports. Any thread may add.
class RecentLog {
public:
    explicit RecentLog(int capacity = 50) : m_capacity(capacity) {}

    void add(const QString& line);
    QStringList lines() const;

    // The program's log (its warnings and messages) for the whole run.
    static RecentLog& instance();

private:
    mutable QMutex m_mutex;
    std::deque<QString> m_lines;
    int m_capacity;
};

#pragma once

#include "common/Clock.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <set>

class Repository;
class ItemTable;

// Watches the reminders of the item table (the items whose WithReminder is 4) and announces those
// whose ReminderDate has come. The reminders are kept in an index ordered by due time, updated from
// the table's changes, so that finding the next one never walks the table; one timer waits for the
// earliest. The timer is also re-armed at least every MaxWaitMs: a change of the system clock, the day
// change, or a machine that slept past a due time is noticed then (a monotonic timer does not run
// while the machine sleeps).
class ReminderScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr qint32 ReminderOn = 4;
    static constexpr int MaxWaitMs = 15 * 1000;

    ReminderScheduler(Repository& repository, const Clock& clock, QObject* parent = nullptr);

    // Indexes the table and announces what is due already (reminders that fell due while the program
    // was not running), then waits for the next.
    void start();
    // Announces the reminders due now that are not announced yet and re-arms the timer.
    void check();

    // Dismissing clears WithReminder; snoozing moves ReminderDate to now + seconds. One save each: false with
    // the reason when the disk refused it (the change is kept and written with the next save that works).
    bool dismiss(const QList<qint32>& ids, QString* error = nullptr);
    bool snooze(const QList<qint32>& ids, qint64 seconds, QString* error = nullptr);
    // Announced reminders put away unanswered (their window closed): they stay on, nothing is written, and
    // they are announced again once seconds have passed.
    void remindAgainLater(const QList<qint32>& ids, qint64 seconds);

    // The announced reminders that are still on.
    const QSet<qint32>& announced() const { return m_announced; }
    int reminderCount() const { return int(m_due.size()); }
    // When the next not yet announced reminder falls due; null when there is none.
    QDateTime nextDue() const;
    // How long the timer waits now, -1 when it is stopped.
    int timerWaitMs() const { return m_timer.isActive() ? m_timer.interval() : -1; }
    // Index entries looked at by the last check (tests: a check does not walk the table).
    int lastCheckVisited() const { return m_lastVisited; }

signals:
    // Reminders that have fallen due, in due order; each is announced once until it is snoozed.
    void remindersDue(const QList<qint32>& ids);

private:
    struct Entry {
        qint64 due;
        qint32 id;
        auto operator<=>(const Entry&) const = default;
    };
    void reindex();
    void follow(qint32 id);
    void forget(qint32 id);
    void arm();

    Repository& m_repository;
    ItemTable& m_table;
    const Clock& m_clock;
    std::set<Entry> m_due;
    QHash<qint32, qint64> m_dueOf; // ID -> key in m_due
    QSet<qint32> m_announced;
    QHash<qint32, QDateTime> m_announceAgainAt; // put away unanswered: ID -> when to announce it again
    QTimer m_timer;
    bool m_started = false;
    int m_lastVisited = 0;
};

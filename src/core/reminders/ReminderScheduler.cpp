/*
 * Keeps an index of the reminders that are switched on, ordered by due time, and a single-shot
 * timer that calls check when the next one falls due. The table's signals keep the index current,
 * but arm the timer only once start has run. check marks due ids in m_announced so that later
 * walks skip them; moving, snoozing or asking again later lifts the mark. Both check and the calls
 * that change a time go through arm, which sets the timer anew.
 */
#include "reminders/ReminderScheduler.h"

#include "repository/Repository.h"

#include <algorithm>

ReminderScheduler::ReminderScheduler(Repository& repository, const Clock& clock, QObject* parent)
    : QObject(parent), m_repository(repository), m_table(repository.table()), m_clock(clock) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ReminderScheduler::check);
    connect(&m_table, &ItemTable::afterPost, this, [this](qint32 id) {
        follow(id);
        if (m_started) arm();
    });
    connect(&m_table, &ItemTable::afterDelete, this, [this](qint32 id) {
        forget(id);
        m_announced.remove(id);
        m_announceAgainAt.remove(id);
    });
    connect(&m_table, &ItemTable::modelReset, this, [this] {
        reindex();
        if (m_started) arm();
    });
}

void ReminderScheduler::start() {
    m_started = true;
    reindex();
    check();
}

void ReminderScheduler::reindex() {
    m_due.clear();
    m_dueOf.clear();
    for (int r = 0; r < m_table.rowCount(); ++r)
        follow(m_table.idAt(r));
    // Marks without an entry in the rebuilt index are dropped, the others stay, so a model reset
    // does not by itself announce a reminder again.
    for (auto it = m_announced.begin(); it != m_announced.end();)
        it = m_dueOf.contains(*it) ? std::next(it) : m_announced.erase(it);
    for (auto it = m_announceAgainAt.begin(); it != m_announceAgainAt.end();)
        it = m_dueOf.contains(it.key()) ? std::next(it) : m_announceAgainAt.erase(it);
}

void ReminderScheduler::follow(qint32 id) {
    const auto row = m_table.findById(id);
    const bool on = row && (row->WithReminder & ReminderOn) != 0;
    const qint64 key = on ? ItemTable::DateKey(row->ReminderDate) : 0;
    const auto old = m_dueOf.constFind(id);
    if (old != m_dueOf.constEnd()) {
        // An edit that leaves the reminder alone ends here and keeps the announced mark.
        if (on && *old == key) return;
        // Must come before m_dueOf.erase, which would invalidate old, the source of the key.
        m_due.erase({*old, id});
        m_dueOf.erase(old);
        m_announced.remove(id); // snoozed or moved: announced again when it falls due
        m_announceAgainAt.remove(id);
    }
    if (!on) return;
    m_due.insert({key, id});
    m_dueOf.insert(id, key);
}

void ReminderScheduler::forget(qint32 id) {
    const auto old = m_dueOf.constFind(id);
    if (old == m_dueOf.constEnd()) return;
    m_due.erase({*old, id});
    m_dueOf.erase(old);
}

QDateTime ReminderScheduler::nextDue() const {
    for (const Entry& e : m_due) {
        if (m_announced.contains(e.id)) continue;
        const auto row = m_table.findById(e.id);
        return row ? row->ReminderDate : QDateTime();
    }
    return {};
}

void ReminderScheduler::check() {
    const qint64 now = ItemTable::DateKey(m_clock.now());
    for (auto it = m_announceAgainAt.begin(); it != m_announceAgainAt.end();) {
        if (ItemTable::DateKey(it.value()) > now) {
            ++it;
            continue;
        }
        m_announced.remove(it.key()); // its time is up: announced below with the others that are due
        it = m_announceAgainAt.erase(it);
    }
    QList<qint32> due;
    m_lastVisited = 0;
    // Announced reminders lie at the front (they are due already); the walk stops at the first future one.
    for (const Entry& e : m_due) {
        ++m_lastVisited;
        if (e.due > now) break;
        if (m_announced.contains(e.id)) continue;
        due.append(e.id);
    }
    // Marked before arm, whose nextDue skips announced ids; otherwise the timer would fire again
    // at once for the same reminders.
    for (qint32 id : due)
        m_announced.insert(id);
    arm();
    // Emitted last, with marks and timer settled, because a directly connected slot may call back
    // into dismiss or snooze.
    if (!due.isEmpty()) emit remindersDue(due);
}

void ReminderScheduler::arm() {
    QDateTime next = nextDue();
    for (const QDateTime& again : std::as_const(m_announceAgainAt))
        if (!next.isValid() || again < next) next = again;
    // No valid date but an unannounced entry left means its date is not valid: the wait is then 0
    // and check runs straight away.
    if (!next.isValid() && m_due.size() == size_t(m_announced.size())) {
        m_timer.stop();
        return;
    }
    qint64 wait = next.isValid() ? m_clock.now().msecsTo(next) : 0;
    // An overdue time gives 0, not a negative wait. A distant one is cut to MaxWaitMs: check then
    // finds nothing due and arms the timer again.
    wait = std::clamp<qint64>(wait, 0, MaxWaitMs);
    m_timer.start(int(wait));
}

bool ReminderScheduler::dismiss(const QList<qint32>& ids, QString* error) {
    return m_repository.UpdateItems(
        ids, [](ItemRecord& r) { r.WithReminder = 0; }, error);
}

void ReminderScheduler::remindAgainLater(const QList<qint32>& ids, qint64 seconds) {
    // The repeat time is held in memory and the stored ReminderDate stays as it is, unlike in
    // snooze. Ids that were not announced are passed over.
    const QDateTime at = m_clock.now().addSecs(seconds);
    for (qint32 id : ids)
        if (m_announced.contains(id)) m_announceAgainAt.insert(id, at);
    arm();
}

bool ReminderScheduler::snooze(const QList<qint32>& ids, qint64 seconds, QString* error) {
    const QDateTime until = m_clock.now().addSecs(seconds);
    const bool saved = m_repository.UpdateItems(
        ids, [&until](ItemRecord& r) { r.ReminderDate = until; }, error);
    for (qint32 id : ids)
        m_announced.remove(id); // even when the time did not move (snoozed twice within a second)
    arm();
    return saved;
}

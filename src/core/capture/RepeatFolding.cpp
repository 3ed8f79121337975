/*
 * Holds back a repeated change while its window runs. arrive() sets the held flag, msUntilDue()
 * tells how long to wait, and due() hands the change out and starts a new window.
 */
#include "capture/RepeatFolding.h"

#include <algorithm>

RepeatFolding::Arrival RepeatFolding::arrive(const Change& change, qint64 nowMs) {
    Arrival arrival;
    if (m_last && *m_last == change && nowMs - m_lastReportedMs < WindowMs) {
        m_held = true;
        return arrival;
    }
    if (m_held && m_last && !(*m_last == change)) arrival.reportFirst = m_last;
    m_held = false;
    m_last = change;
    m_lastReportedMs = nowMs;
    arrival.report = true;
    return arrival;
}

std::optional<RepeatFolding::Change> RepeatFolding::due(qint64 nowMs) {
    if (!m_held || nowMs - m_lastReportedMs < WindowMs) return std::nullopt;
    m_held = false;
    m_lastReportedMs = nowMs;
    return m_last;
}

qint64 RepeatFolding::msUntilDue(qint64 nowMs) const {
    if (!m_held) return -1;
    // After a report at 1000, a repeat held at 1200 is due in 300.
    return std::max<qint64>(0, m_lastReportedMs + WindowMs - nowMs);
}

/*
 * Gathers reminder texts and shows them as one tray message: at once when the icon has its place,
 * otherwise when a poll every 100 ms finds it placed or the wait has run out.
 */
#include "reminders/ReminderNotice.h"

#include <QSystemTrayIcon>

ReminderNotice::ReminderNotice(QSystemTrayIcon& tray, QObject* parent) : QObject(parent), m_tray(tray) {
    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        m_waited += m_poll.interval();
        if (trayPlaced() || m_waited >= PlaceWait) showWaiting();
    });
}

bool ReminderNotice::trayPlaced() const {
    // Until the tray host has taken the icon, it has no size, or lies at the screen's origin.
    const QRect place = m_tray.geometry();
    return !place.isEmpty() && place.topLeft() != QPoint(0, 0);
}

void ReminderNotice::show(const QString& title, const QString& text) {
    if (!m_tray.isVisible() || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    m_title = title;
    m_texts << text;
    if (trayPlaced()) {
        showWaiting();
    } else if (!m_poll.isActive()) {
        // A later show() during the poll joins the running wait, so repeated reminders cannot
        // prolong it.
        m_waited = 0;
        m_poll.start();
    }
}

void ReminderNotice::showWaiting() {
    m_poll.stop();
    if (m_texts.isEmpty()) return;
    m_tray.showMessage(m_title, m_texts.join(u'\n'), m_tray.icon());
    m_texts.clear();
    emit shown();
}

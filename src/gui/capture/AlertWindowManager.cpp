/*
 * Notices live in one list of guarded pointers, whose entries turn null by themselves once a
 * closed window is deleted. Showing a notice prunes those entries, positions the new window above
 * the visible ones and then displays it. Windows still open are deleted along with the manager.
 */
#include "capture/AlertWindowManager.h"

#include "capture/AlertWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

AlertWindowManager::AlertWindowManager(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("awProcessing"));
}

AlertWindowManager::~AlertWindowManager() {
    for (const QPointer<AlertWindow>& alert : std::as_const(m_alerts))
        delete alert.data();
}

AlertWindow* AlertWindowManager::show(const QString& caption, const QString& text, int displayMs) {
    auto* alert = new AlertWindow(caption, text);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alerts.removeAll(nullptr);
    place(alert);
    m_alerts.append(alert);
    alert->show();
    // The notice is the timer's context object, so closing it earlier drops the pending call.
    if (displayMs > 0) QTimer::singleShot(displayMs, alert, &QWidget::close);
    return alert;
}

void AlertWindowManager::close(AlertWindow* alert) {
    if (alert && m_alerts.contains(alert)) alert->close();
}

int AlertWindowManager::visibleCount() const {
    int count = 0;
    for (const QPointer<AlertWindow>& alert : m_alerts)
        count += alert && alert->isVisible();
    return count;
}

void AlertWindowManager::place(AlertWindow* alert) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The minimum over the visible notices finds the top of the stack: from 1031, a notice whose
    // top is 971 moves bottom to 963.
    int bottom = area.bottom() - 8;
    for (const QPointer<AlertWindow>& other : std::as_const(m_alerts))
        if (other && other->isVisible()) bottom = std::min(bottom, other->geometry().top() - 8);
    alert->move(area.right() - 8 - alert->width(), bottom - alert->height());
}

#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class QSystemTrayIcon;

// The desktop notification of due reminders, through the tray icon. A tray host places the icon a moment
// after the program starts; a notification shown before that (reminders that fell due while the program was
// not running) would point at the screen's corner. It waits until the icon has its place (at most
// PlaceWait ms, then it is shown all the same).
class ReminderNotice : public QObject {
    Q_OBJECT
public:
    static constexpr int PlaceWait = 5000;

    ReminderNotice(QSystemTrayIcon& tray, QObject* parent = nullptr);

    void show(const QString& title, const QString& text);

signals:
    // The notification is on screen: the reminder window keeps clear of it.
    void shown();

private:
    bool trayPlaced() const;
    void showWaiting();

    QSystemTrayIcon& m_tray;
    QTimer m_poll;
    int m_waited = 0;
    QString m_title;
    QStringList m_texts; // waiting for the icon's place
};

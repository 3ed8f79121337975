#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

// Turns SIGTERM and SIGHUP (the desktop session ending, a logout, `kill`) into a Qt signal, so the
// program closes in order: settings written, no question asked.
class SessionEndWatcher : public QObject {
    Q_OBJECT
public:
    explicit SessionEndWatcher(QObject* parent = nullptr);
    ~SessionEndWatcher() override;

Q_SIGNALS:
    void sessionEnding();

private:
    static void onSignal(int);
    static int s_fds[2];
    std::unique_ptr<QSocketNotifier> m_notifier;
};

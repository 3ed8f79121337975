/*
 * Carries a signal out of its handler into the event loop: onSignal writes one byte to one end of
 * a socket pair, the notifier wakes on the other end, and its lambda emits sessionEnding there,
 * where ordinary Qt code may run.
 */
#include "main/SessionEndWatcher.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

int SessionEndWatcher::s_fds[2] = {-1, -1};

SessionEndWatcher::SessionEndWatcher(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_fds) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(s_fds[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char c;
        if (::read(s_fds[1], &c, 1) == 1)
            Q_EMIT sessionEnding();
    });
    struct sigaction action = {};
    action.sa_handler = &SessionEndWatcher::onSignal;
    sigemptyset(&action.sa_mask);
    // Lets many interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

SessionEndWatcher::~SessionEndWatcher() {
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
}

void SessionEndWatcher::onSignal(int) {
    const char c = 1;
    [[maybe_unused]] auto written = ::write(s_fds[0], &c, 1); // only async-signal-safe calls here
}

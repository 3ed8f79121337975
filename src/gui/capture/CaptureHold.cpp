/*
 * Brings capturing to a standstill and lets it go again: begin holds the dispatcher, waits until
 * it is no longer busy, then does the same with the file jobs; end, also run by the destructor,
 * releases both.
 */
#include "capture/CaptureHold.h"

#include "capture/CaptureDispatcher.h"
#include "capture/FileCopyJob.h"

#include <QEventLoop>
#include <QTimer>

CaptureHold::CaptureHold(CaptureDispatcher& dispatcher, FileCopyJob& files, std::function<void(bool)> paused)
    : m_dispatcher(dispatcher), m_files(files), m_paused(std::move(paused)) {}

CaptureHold::~CaptureHold() {
    end();
}

void CaptureHold::waitUntil(const std::function<bool()>& done) {
    if (done()) return;
    // A nested event loop, so events are still handled and the work waited for can finish.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start();
    loop.exec();
}

void CaptureHold::begin() {
    if (m_holding) return;
    // Set before the waits, whose event loops could lead to begin being called again.
    m_holding = true;
    if (m_paused) m_paused(true);
    // The change at work may wait on a file request: the file jobs go on until it is done.
    m_dispatcher.setHeld(true);
    waitUntil([this] { return !m_dispatcher.busy(); });
    m_files.setHeld(true);
    waitUntil([this] { return !m_files.running(); });
}

void CaptureHold::end() {
    if (!m_holding) return;
    m_holding = false;
    m_files.setHeld(false);
    m_dispatcher.setHeld(false);
    if (m_paused) m_paused(false);
}

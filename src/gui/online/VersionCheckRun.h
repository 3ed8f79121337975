#pragma once

#include "online/VersionCheck.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

// One version check (or download) on a worker thread, so that the window keeps answering. finished comes
// on the thread that made the run. Destroying the run cancels the request and waits for the worker.
class VersionCheckRun : public QObject {
    Q_OBJECT
public:
    VersionCheckRun(VersionCheck check, bool checkOnly, QObject* parent = nullptr);
    ~VersionCheckRun() override;

signals:
    void finished(const VersionCheck::Result& result);

private:
    VersionCheck m_check;
    bool m_checkOnly;
    std::atomic_bool m_cancel{false};
    VersionCheck::Result m_result;
    std::unique_ptr<QThread> m_thread;
};

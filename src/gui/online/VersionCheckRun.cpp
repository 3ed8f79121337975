#include "online/VersionCheckRun.h"

VersionCheckRun::VersionCheckRun(VersionCheck check, bool checkOnly, QObject* parent)
    : QObject(parent), m_check(std::move(check)), m_checkOnly(checkOnly) {
    m_thread.reset(QThread::create([this] { m_result = m_check.CheckVersion(m_checkOnly, &m_cancel); }));
    connect(m_thread.get(), &QThread::finished, this, [this] { emit finished(m_result); });
    m_thread->start();
}

VersionCheckRun::~VersionCheckRun() {
    m_cancel = true;
    m_thread->wait();
}

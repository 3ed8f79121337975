#pragma once

#include "platform/FileWatcher.h"

#include <QThread>
#include <atomic>

// Watches folder trees through inotify on a thread of its own: the walk that adds one watch per folder
// (tens of thousands below a home folder) and the reading of events never hold up the caller's thread.
// Files are reported when they are closed after writing (created or updated) and when they are moved into
// place (renamed: how most editors save). Folders created later are watched as they appear, and the files
// already in them are reported as created. Roots and symbolic links to folders below them are followed to
// their real paths, each folder watched once (so a link loop ends); when no folder at all can be watched,
// problem() says so.
//
// inotify needs one watch per folder and the system limits them per user (fs.inotify.max_user_watches,
// or user.max_inotify_watches inside a user namespace); its event queue is limited too
// (fs.inotify.max_queued_events). Reaching either limit is reported through problem() once per Execute,
// so missing changes never go unnoticed.
class InotifyWatcher : public FileWatcher {
    Q_OBJECT
public:
    explicit InotifyWatcher(QObject* parent = nullptr);
    ~InotifyWatcher() override;

    void Execute(const QStringList& roots, const QStringList& skippedFolders) override;
    void Stop() override;
    bool isWatching() const override { return m_thread != nullptr; }

private:
    class Session;
    friend class Session;

    QThread* m_thread = nullptr;
    int m_stopFd = -1;
    std::atomic<int> m_generation{0};
};

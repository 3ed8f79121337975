#pragma once

#include "platform/FileWatcher.h"

// A file watcher for tests: remembers what it was asked to watch; the test emits the notifications.
class FakeFileWatcher : public FileWatcher {
    Q_OBJECT
public:
    using FileWatcher::FileWatcher;

    void Execute(const QStringList& roots, const QStringList& skippedFolders) override;
    void Stop() override;
    bool isWatching() const override { return m_watching; }

    QStringList roots;
    QStringList skippedFolders;
    int executeCount = 0;
    int stopCount = 0;

    // The watcher CreateFileWatcher made last, for tests that reach it through the code under test.
    static FakeFileWatcher* last;

private:
    bool m_watching = false;
};

/*
 * Records the folders and counts the calls without watching anything, so a test emits the signals
 * itself. The factory hands ownership to the caller and leaves a plain pointer for tests.
 */
#include "platform/fake/FakeFileWatcher.h"

FakeFileWatcher* FakeFileWatcher::last = nullptr;

void FakeFileWatcher::Execute(const QStringList& watchRoots, const QStringList& skipped) {
    roots = watchRoots;
    skippedFolders = skipped;
    ++executeCount;
    m_watching = true;
}

void FakeFileWatcher::Stop() {
    ++stopCount;
    m_watching = false;
}

std::unique_ptr<FileWatcher> CreateFileWatcher(QObject* parent) {
    auto watcher = std::make_unique<FakeFileWatcher>(parent);
    FakeFileWatcher::last = watcher.get();
    return watcher;
}

#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

// Reports files created, changed or renamed anywhere below a set of folders: the shell's change
// notifications on Windows, inotify here. Signals arrive on the thread that owns the watcher. Equal
// notifications (same kind, same paths) that arrive within about half a second are reported once, and a
// repeat held back that way is reported once more when the half second has passed (RepeatFolding).
class FileWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~FileWatcher() override = default;

    // Starts watching roots and every folder below them, leaving out hidden folders below a root and the
    // skipped folders with everything under them. An earlier watch is stopped first.
    virtual void Execute(const QStringList& roots, const QStringList& skippedFolders) = 0;
    virtual void Stop() = 0;
    virtual bool isWatching() const = 0;

signals:
    void itemCreated(const QString& path);
    void itemUpdated(const QString& path);
    void itemRenamed(const QString& oldPath, const QString& newPath);
    // Every folder found when watching started is watched now (or the limit below was reached).
    void watchingStarted(int folderCount);
    // Changes are being missed because a system limit was reached; the text says which and what to do.
    void problem(const QString& message);
};

// The watcher of this platform.
std::unique_ptr<FileWatcher> CreateFileWatcher(QObject* parent = nullptr);

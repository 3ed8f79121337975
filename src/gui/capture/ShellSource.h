#pragma once

#include "capture/FileCopyJob.h"
#include "capture/ShellChangeFilter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <memory>

class CaptureHost;
class FileWatcher;
class IniObject;
class QWidget;
class Repository;

// Files the desktop reports as created, changed or renamed, stored as file items when ShellAsSource is on
// and their extension is selected. Watching covers the home folder minus the program's own data folders
// and the trash; it starts and stops with ShellAsSource. A system limit that makes the watch incomplete is
// told to the user at once.
class ShellSource : public QObject {
    Q_OBJECT
public:
    // window parents the message about a reached limit.
    ShellSource(IniObject& settings, Repository& repository, FileCopyJob& job, CaptureHost& host,
                std::unique_ptr<FileWatcher> watcher, QWidget* window);
    ~ShellSource() override;

    void setRoots(QStringList roots) { m_roots = std::move(roots); }
    QStringList roots() const { return m_roots; }
    // The program's data folders (the default one and the working folder) and the trash.
    QStringList skippedFolders() const;

    // Stops watching and starts again when ShellAsSource is on: at start-up and after the settings dialog
    // closed with OK.
    void ApplySettings();
    void Start();
    void Stop();
    bool watching() const;

    // A file was created, changed or renamed to path.
    void HandleShellChange(const QString& path);

    // The desktop's trash folder (freedesktop: $XDG_DATA_HOME/Trash).
    static QString TrashFolder();

signals:
    // The watch is incomplete because a system limit was reached; the text says what and how to fix it.
    void problem(const QString& message);

private:
    void showProblem(const QString& message);

    IniObject& m_settings;
    Repository& m_repository;
    FileCopyJob& m_job;
    CaptureHost& m_host;
    std::unique_ptr<FileWatcher> m_watcher;
    ShellChangeFilter m_filter;
    QPointer<QWidget> m_window;
    QStringList m_roots;
    QElapsedTimer m_started;
};

#pragma once

#include <QObject>
#include <QStringList>

class CaptureHost;
class FileCopyJob;
class QMimeData;
class QWidget;
class Repository;

// Files and folders dropped on the main window are stored as file items, whatever the capture switch and
// the sources say; only AddFileItem's own settings apply. Every path arrives whole (no length cut). A drop
// of files anywhere on the window is the window's, also over a widget that takes text drops.
class FileDrop : public QObject {
    Q_OBJECT
public:
    FileDrop(QWidget* window, FileCopyJob& job, Repository& repository, CaptureHost& host);

    // The local files and folders a drop offers, in order; empty when it offers none.
    static QStringList DroppedPaths(const QMimeData* mime);
    void Drop(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    FileCopyJob& m_job;
    Repository& m_repository;
    CaptureHost& m_host;
};

/*
 * An event filter on the whole application picks out drags and drops aimed at the main window and
 * takes those that carry local files. Accepted paths go to the copy job as one request, whose
 * callback refreshes the window and reports an error. Other drags pass through untouched, so text
 * drops still reach the widgets.
 */
#include "capture/FileDrop.h"

#include "capture/CaptureHost.h"
#include "capture/FileCopyJob.h"
#include "diagnostics/ErrorHandler.h"
#include "repository/Repository.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

FileDrop::FileDrop(QWidget* window, FileCopyJob& job, Repository& repository, CaptureHost& host)
    : QObject(window), m_window(window), m_job(job), m_repository(repository), m_host(host) {
    setObjectName(QStringLiteral("fileDrop"));
    window->setAcceptDrops(true);
    // Seen before any widget of the window: a text box under the pointer would otherwise take the drop as
    // text (the filter box does).
    qApp->installEventFilter(this);
}

QStringList FileDrop::DroppedPaths(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls()) return paths;
    // A drop of two files and a web link yields two paths.
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths.append(url.toLocalFile());
    return paths;
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Dialogs are windows of their own, so window() differs from m_window and their drags are left
    // alone.
    if (!widget || widget->window() != m_window) return false;
    switch (type) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (DroppedPaths(drag->mimeData()).isEmpty()) return false;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        // Returning true keeps the event from the widget under the pointer.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = DroppedPaths(drop->mimeData());
        if (paths.isEmpty()) return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        Drop(paths);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

void FileDrop::Drop(const QStringList& paths) {
    m_job.AddFileItems(paths, false, FileCopyJob::Alert::WhenSlow, [this](const FileCopyJob::Result& result) {
        // Refreshed after a failure as well, since paths before the failing one may have been
        // stored.
        m_host.UpdateEmptyLabel();
        if (result.lastStored) m_repository.TouchCurrentItem(false);
        m_host.UpdateHKMenu();
        m_host.RefreshQuickLists();
        if (!result.error.isEmpty()) ReportUnhandledError(result.error);
    });
}

/*
 * Shows the window and starts polling before the worker, then blocks in the caller's event loop
 * until it quits and the thread ends.
 */
#include "settings/ProgressRun.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>

void RunBehindProgressWindow(QWidget& window, QThread& worker, QTimer& poll, QEventLoop& loop) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    window.show();
    poll.start();
    worker.start();
    loop.exec();
    worker.wait();
    poll.stop();
    QApplication::restoreOverrideCursor();
    window.close();
}

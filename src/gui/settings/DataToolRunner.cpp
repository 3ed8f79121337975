#include "settings/DataToolRunner.h"

#include "i18n/Translator.h"
#include "settings/ProgressRun.h"

#include <QApplication>
#include <QEventLoop>
#include <QMutex>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

namespace {

constexpr qsizetype LinesPerTick = 4000;

// What the worker reports and the window shows; read by a timer on the GUI thread.
struct Shared {
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    std::atomic<bool> cancel{false};
    QMutex mutex;
    QStringList lines;
};

} // namespace

void DataToolRunner::Run(const QString& caption, QWidget* parent, const std::function<void(const DataToolHooks&)>& work,
                         const std::function<void(const QStringList& lines)>& showLog) {
    auto shared = std::make_shared<Shared>();
    QProgressDialog window(parent);
    window.setObjectName(QStringLiteral("dlgDataTool"));
    window.setWindowTitle(QStringLiteral("Brimora"));
    window.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    window.setLabelText(caption);
    window.setMinimumDuration(0);
    window.setAutoClose(false);
    window.setAutoReset(false);
    window.setRange(0, 0);
    auto* cancel = new QPushButton(Tr("Cancel"), &window);
    cancel->setObjectName(QStringLiteral("btnCancelDataTool"));
    window.setCancelButton(cancel);
    QObject::connect(&window, &QProgressDialog::canceled, &window, [&window, shared] {
        shared->cancel = true;
        window.setLabelText(Tr("Stopping after the current record..."));
        window.show(); // QProgressDialog hides itself on cancel; the work is not over yet
    });

    DataToolHooks hooks;
    QObject* tableThread = &window;
    // The table belongs to this thread: the worker waits while its batch runs here between events.
    hooks.onTable = [tableThread](const std::function<void()>& batch) {
        QMetaObject::invokeMethod(tableThread, batch, Qt::BlockingQueuedConnection);
    };
    hooks.log = [shared](const QString& line) {
        QMutexLocker lock(&shared->mutex);
        shared->lines << line;
    };
    hooks.stop = [shared] { return shared->cancel.load(); };
    hooks.progress = [shared](int done, int total) {
        shared->total = total;
        shared->done = done;
    };
    std::unique_ptr<QThread> worker(QThread::create([&work, hooks] { work(hooks); }));

    // A slice of the log per tick: adding a hundred thousand lines at once would freeze the window.
    auto flush = [shared, showLog] {
        QStringList lines;
        {
            QMutexLocker lock(&shared->mutex);
            if (shared->lines.size() <= LinesPerTick) {
                lines.swap(shared->lines);
            } else {
                lines = shared->lines.mid(0, LinesPerTick);
                shared->lines.remove(0, LinesPerTick);
            }
        }
        if (!lines.isEmpty() && showLog) showLog(lines);
        QMutexLocker lock(&shared->mutex);
        return shared->lines.isEmpty();
    };
    QEventLoop loop;
    bool workDone = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &window, [&window, &loop, &workDone, shared, flush] {
        const int total = shared->total;
        if (total > 0 && window.maximum() != total) window.setRange(0, total);
        if (total > 0) window.setValue(std::min(int(shared->done), total));
        const bool shown = flush();
        if (workDone && shown) loop.quit(); // the work has ended and its whole log is shown
    });
    QObject::connect(worker.get(), &QThread::finished, &loop, [&workDone] { workDone = true; });
    RunBehindProgressWindow(window, *worker, poll, loop);
}

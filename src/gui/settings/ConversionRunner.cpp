/*
 * Converts the stored items on a worker thread while the calling thread runs a local event loop
 * behind a progress window. The worker's progress callback writes the counts and the current name
 * into a Shared block; a 50 ms timer copies them into the window, so the worker touches no widget.
 * Cancel travels the other way, as a flag that the callback hands back at its next call. Run
 * returns once the thread has ended, with the result the worker stored.
 */
#include "settings/ConversionRunner.h"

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

// What the worker reports and the window shows; read by a timer on the GUI thread.
struct Shared {
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    std::atomic<bool> cancel{false};
    QMutex mutex;
    QString current;
};

QString Caption(std::optional<bool> zip) {
    if (!zip) return Tr("Finishing the conversion of the items that was interrupted...");
    return *zip ? Tr("Zipping the items...") : Tr("Unzipping the items...");
}

} // namespace

ItemStorageConversion::Result ConversionRunner::Run(const Folders& folders, std::optional<bool> zip, QWidget* parent) {
    auto shared = std::make_shared<Shared>();
    ItemStorageConversion::Result result;
    const ItemStorageConversion::Progress progress = [shared](int done, int total, const QString& name) {
        shared->done = done;
        shared->total = total;
        {
            QMutexLocker lock(&shared->mutex);
            shared->current = name;
        }
        return !shared->cancel.load();
    };
    // result is written by reference from the worker; this holds because RunBehindProgressWindow
    // waits for the thread before Run reads it. An empty zip resumes an interrupted conversion.
    std::unique_ptr<QThread> worker(QThread::create([&result, folders, zip, progress] {
        ItemStorageConversion conversion(folders);
        result = zip ? conversion.Convert(*zip, progress) : conversion.Resume(progress);
    }));

    QProgressDialog window(parent);
    window.setObjectName(QStringLiteral("dlgConversion"));
    window.setWindowTitle(QStringLiteral("Brimora"));
    window.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    window.setLabelText(Caption(zip));
    window.setMinimumDuration(0);
    window.setAutoClose(false);
    window.setAutoReset(false);
    // A range of 0 to 0 shows a moving busy bar until the poll learns the total.
    window.setRange(0, 0);
    if (zip) {
        auto* cancel = new QPushButton(Tr("Cancel"), &window);
        cancel->setObjectName(QStringLiteral("btnCancelConversion"));
        window.setCancelButton(cancel);
    } else {
        window.setCancelButton(nullptr);
    }
    QObject::connect(&window, &QProgressDialog::canceled, &window, [&window, shared] {
        shared->cancel = true;
        window.setLabelText(Tr("Cancelling: the items done so far are converted back..."));
        window.show(); // QProgressDialog hides itself on cancel; the work is not over yet
    });

    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &window, [&window, shared, zip] {
        const int total = shared->total;
        if (total > 0 && window.maximum() != total) window.setRange(0, total);
        if (total > 0) window.setValue(std::min(int(shared->done), total));
        // After a cancel the label keeps the cancelling text, while the bar still follows the
        // counts.
        if (shared->cancel) return;
        QMutexLocker lock(&shared->mutex);
        // chopped(3) cuts the caption's closing dots. With done 0 of 5 the label says 1 of 5; at
        // done 5, min keeps it at 5 of 5.
        if (!shared->current.isEmpty() && total > 0)
            window.setLabelText(QStringLiteral("%1 (%2 of %3)\n%4")
                                    .arg(Caption(zip).chopped(3))
                                    .arg(std::min(int(shared->done) + 1, total))
                                    .arg(total)
                                    .arg(shared->current));
    });

    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    RunBehindProgressWindow(window, *worker, poll, loop);
    return result;
}

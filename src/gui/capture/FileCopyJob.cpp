#include "capture/FileCopyJob.h"

#include "capture/AlertWindow.h"
#include "capture/AlertWindowManager.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QWidget>
#include <memory>
#include <optional>

namespace {
QString StoppedText() {
    return QStringLiteral("Stopped: Brimora is closing");
}
} // namespace

FileCopyJob::FileCopyJob(FileItems& files, AlertWindowManager& alerts, QWidget* window)
    : QObject(window), m_files(files), m_alerts(alerts), m_window(window) {
    setObjectName(QStringLiteral("fileCopyJob"));
    m_pool.setMaxThreadCount(1);
    m_slowTimer.setSingleShot(true);
    m_slowTimer.setInterval(700);
    connect(&m_slowTimer, &QTimer::timeout, this, &FileCopyJob::showAlert);
    m_progressTimer.setInterval(200);
    connect(&m_progressTimer, &QTimer::timeout, this, &FileCopyJob::updateAlert);
}

FileCopyJob::~FileCopyJob() {
    // The flag goes up before the wait, otherwise a long copy would run to its end first. The
    // worker's code uses this object's members, so they must outlive it.
    m_cancel = true;
    m_pool.waitForDone(); // the worker stops at its next block and removes what it staged
    closeAlert();
}

void FileCopyJob::AddFileItems(const QStringList& paths, bool copyFromWithin, Alert alert, Done done) {
    m_queue.push_back({paths, copyFromWithin, alert, std::move(done)});
    // Queued, so done cannot run before this method returns. Extra pump() calls return at once
    // while a request runs.
    QMetaObject::invokeMethod(this, &FileCopyJob::pump, Qt::QueuedConnection);
}

AddFileResult FileCopyJob::AddFileItemAndWait(const QString& path, bool copyFromWithin) {
    struct Wait {
        std::optional<Result> result;
        QPointer<QEventLoop> loop;
    };
    // Shared with the callback, which may run after this method has returned because quitting
    // ended the loop early; the guarded loop pointer is null by then.
    auto wait = std::make_shared<Wait>();
    QEventLoop loop;
    wait->loop = &loop;
    AddFileItems({path}, copyFromWithin, Alert::Always, [wait](const Result& result) {
        wait->result = result;
        if (wait->loop) wait->loop->quit();
    });
    if (!wait->result) loop.exec();
    if (!wait->result) return {false, StoppedText()};
    return {wait->result->lastStored, wait->result->error};
}

void FileCopyJob::cancelAll() {
    m_cancel = true;
    // Calls already queued by the worker now carry an old number and are dropped on arrival, so
    // they do not touch an empty queue or another request.
    ++m_generation;
    std::deque<Request> dropped;
    dropped.swap(m_queue);
    m_running = false;
    m_slowTimer.stop();
    closeAlert();
    for (Request& request : dropped)
        if (request.done) request.done({false, StoppedText()});
}

void FileCopyJob::setHeld(bool held) {
    m_held = held;
    if (!held) QMetaObject::invokeMethod(this, &FileCopyJob::pump, Qt::QueuedConnection);
}

void FileCopyJob::pump() {
    if (m_running || m_held || m_queue.empty()) return;
    m_running = true;
    m_cancel = false;
    if (m_queue.front().alert == Alert::Always)
        showAlert();
    else
        m_slowTimer.start();
    nextPath();
}

void FileCopyJob::nextPath() {
    Request& request = m_queue.front();
    // An empty path list also ends here, without an error and with lastStored false.
    if (request.index >= request.paths.size()) {
        finish({});
        return;
    }
    const QString path = request.paths[request.index];
    // Reset for each path, so the result speaks of the last one: stored, stored, skipped gives
    // lastStored false with no error.
    request.lastStored = false;
    m_currentName = QFileInfo(path).fileName();
    m_doneBytes = 0;
    m_totalBytes = 0;
    const FileItemSettings settings = m_files.settings();
    const quint64 generation = m_generation;
    m_pool.start([this, path, settings, generation] {
        const FileItemSource source = FileItems::Measure(path, settings);
        QMetaObject::invokeMethod(
            this,
            [this, source, generation] {
                if (generation == m_generation) measured(source);
            },
            Qt::QueuedConnection);
    });
}

void FileCopyJob::measured(const FileItemSource& source) {
    const bool copyFromWithin = m_queue.front().copyFromWithin;
    const FileItemPlan plan = m_files.Decide(source, copyFromWithin);
    if (plan.action != FileItemPlan::Action::AskSize) {
        proceed(plan);
        return;
    }
    const quint64 generation = m_generation;
    askSize(plan.question, [this, source, copyFromWithin, generation](SizeAnswer answer) {
        if (generation != m_generation) return;
        if (answer == SizeAnswer::Yes) {
            proceed(m_files.Decide(source, copyFromWithin, true));
            return;
        }
        // No and Cancel skip this path without failing it: an empty error lets the request go on
        // to the next path. An error from changing the limits ends the request.
        QString error;
        if (answer == SizeAnswer::No) m_files.SetSizeLimitsFromWarning(&error);
        pathDone(false, error);
    });
}

void FileCopyJob::proceed(const FileItemPlan& plan) {
    using Action = FileItemPlan::Action;
    // AskSize arrives here only if Decide() still asks after a Yes; it is handled like a refusal,
    // so the question is not repeated. An empty refusal text skips the path, any other ends the
    // request.
    if (plan.action == Action::Refuse || plan.action == Action::AskSize) {
        pathDone(false, plan.refusal);
        return;
    }
    if (plan.action == Action::KeepOwnCopy) {
        pathDone(true, {});
        return;
    }
    const quint64 generation = m_generation;
    m_pool.start([this, plan, generation] {
        const FileItemWork work = FileItems::Perform(
            plan,
            [this](qint64 done, QString* error) {
                // Progress travels through atomics that the alert's timer polls, so the worker
                // does not touch a widget.
                m_doneBytes = done;
                if (!m_cancel) return true;
                *error = StoppedText();
                return false;
            },
            [this](qint64 total) { m_totalBytes = total; });
        QMetaObject::invokeMethod(
            this,
            [this, plan, work, generation] {
                if (generation == m_generation) performed(plan, work);
            },
            Qt::QueuedConnection);
    });
}

void FileCopyJob::performed(const FileItemPlan& plan, const FileItemWork& work) {
    const AddFileResult result = m_files.Finish(plan, work);
    pathDone(result.handled, result.error);
}

void FileCopyJob::pathDone(bool handled, const QString& error) {
    Request& request = m_queue.front();
    if (!error.isEmpty()) {
        finish(error);
        return;
    }
    request.lastStored = handled;
    ++request.index;
    nextPath();
}

void FileCopyJob::finish(const QString& error) {
    // The request leaves the queue and the state is reset before done runs, so done may queue new
    // work; idle() is then held back because the queue is no longer empty.
    Request request = std::move(m_queue.front());
    m_queue.pop_front();
    m_running = false;
    m_slowTimer.stop();
    closeAlert();
    if (request.done) request.done({error.isEmpty() && request.lastStored, error});
    if (m_queue.empty())
        emit idle();
    else
        QMetaObject::invokeMethod(this, &FileCopyJob::pump, Qt::QueuedConnection);
}

void FileCopyJob::askSize(const QString& question, std::function<void(SizeAnswer)> answer) {
    if (m_sizeQuestion) {
        m_sizeQuestion(question, std::move(answer));
        return;
    }
    if (m_bringToFront) m_bringToFront();
    // Not exec(): a nested loop here could wait on a clipboard change that waits on this copy.
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Brimora"), question,
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_window);
    box->setObjectName(QStringLiteral("msgSizeWarning"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [box, answer] {
        const QMessageBox::StandardButton button = box->standardButton(box->clickedButton());
        answer(button == QMessageBox::Yes  ? SizeAnswer::Yes
               : button == QMessageBox::No ? SizeAnswer::No
                                           : SizeAnswer::Cancel);
    });
    box->open();
}

void FileCopyJob::showAlert() {
    if (!m_alert) m_alert = m_alerts.show(QStringLiteral("Brimora"), WaitText());
    updateAlert();
    m_progressTimer.start();
}

void FileCopyJob::updateAlert() {
    if (!m_alert) return;
    auto* label = m_alert->findChild<QLabel*>(QStringLiteral("lblAlertText"));
    const qint64 total = m_totalBytes;
    // The total is 0 until the worker reports one, so while a path is measured or its question is
    // open the label keeps its text.
    if (!label || total <= 0) return;
    const QLocale locale;
    const QString text = WaitText() + '\n' + m_currentName + QStringLiteral(": ") +
                         locale.formattedDataSize(m_doneBytes, 1, QLocale::DataSizeTraditionalFormat) +
                         QStringLiteral(" of ") +
                         locale.formattedDataSize(total, 1, QLocale::DataSizeTraditionalFormat);
    if (label->text() == text) return;
    label->setText(text);
    // Grow towards the top left: the alert keeps its corner at the bottom right of the screen.
    const QRect before = m_alert->geometry();
    // right() is left + width - 1, hence the + 1 below: an alert at x 1600, 300 wide, that grows
    // to 340 moves to 1560 and still ends at 1899.
    m_alert->adjustSize();
    m_alert->move(before.right() + 1 - m_alert->width(), before.bottom() + 1 - m_alert->height());
}

void FileCopyJob::closeAlert() {
    m_progressTimer.stop();
    if (m_alert) m_alerts.close(m_alert);
    m_alert = nullptr;
}

/*
 * Checks how an exception thrown in the event loop, or a fatal signal, turns into a bug report
 * that the user may see and copy. The modal windows that follow are answered by a watcher whose
 * timer runs inside their event loops. After Yes the report text waits in the reporter until its
 * timer opens the report window; after No nothing is kept. A crash takes a longer way: a forked
 * child dies and leaves a file, which the parent takes and offers through the same question and
 * window.
 */
#include "diagnostics/BugReporter.h"
#include "diagnostics/CrashReportFile.h"
#include "diagnostics/ErrorHandler.h"
#include "diagnostics/fBugReport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs handle on every modal window that opens (from inside its own event loop) until stopped.
class ModalWatcher {
public:
    // A modal window blocks the code that opened it, but timers still fire in its nested event
    // loop, so polling every 20 ms reaches it from there.
    explicit ModalWatcher(std::function<void(QWidget*)> handle) : m_handle(std::move(handle)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != m_last) {
                // Noted before the handler runs, because a handler may process events itself and a
                // tick during that must not handle the same window again.
                m_last = modal;
                m_handle(modal);
            }
        });
        m_timer.start(20);
    }

private:
    std::function<void(QWidget*)> m_handle;
    // Becomes null when the window is destroyed, so a later window that happens to get the same
    // address still counts as new.
    QPointer<QWidget> m_last;
    // Declared last and so destroyed first: no tick can come once the handler is gone.
    QTimer m_timer;
};

// The bug reporter for one test, installed as the handler of unhandled errors.
struct ReporterFixture : ::testing::Test {
    // The function supplies the secrets to be kept out of a report. The same word is part of the
    // message thrown by ThrowLater(), so the report test can prove its removal.
    BugReporter reporter{QStringLiteral("support@example.org"), [] { return QStringList{"hunter2-secret"}; }};
    ReporterFixture() { SetBugReporter(&reporter); }
    // The installed pointer is global. It is cleared here, before the reporter member is
    // destroyed.
    ~ReporterFixture() override { SetBugReporter(nullptr); }
};

// Throws from the event loop and not from the test body, where the test framework would catch the
// exception before the error handler sees it.
void ThrowLater() {
    QTimer::singleShot(0, [] { throw std::runtime_error("disk on fire; login with hunter2-secret failed"); });
}

TEST_F(ReporterFixture, NoLeavesNoTrace) {
    QString question;
    ModalWatcher watcher([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_TRUE(box);
        question = box->windowTitle() + '|' + box->text();
        box->button(QMessageBox::No)->click();
    });
    bool laterHandlerRan = false;
    ThrowLater();
    // Due after the throw, this timer shows that the event loop goes on working in spite of the
    // exception.
    QTimer::singleShot(5, [&] { laterHandlerRan = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !question.isEmpty() && laterHandlerRan; }));
    EXPECT_EQ(question, "Brimora|Oops, an error occured. Do you want to help us improve Brimora?");
    // No text, no running timer and no window together mean that no report can turn up later
    // either.
    EXPECT_TRUE(reporter.FBugText.isEmpty());
    EXPECT_FALSE(reporter.Timer1.isActive());
    EXPECT_FALSE(reporter.reportWindow());
}

TEST_F(ReporterFixture, YesShowsTheReportAndTheFirstClickCopiesIt) {
    QString report, statusBefore, statusAfter, clipAfterFirst, clipAfterSecond;
    bool done = false;
    // Called once for the question and once for the report window; the cast tells which one is
    // open.
    ModalWatcher watcher([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            EXPECT_TRUE(reporter.FBugText.isEmpty()) << "the report waits for the answer";
            box->button(QMessageBox::Yes)->click();
            return;
        }
        auto* window = qobject_cast<TfrmBugReport*>(modal);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->windowTitle(), "Bug Report");
        report = window->report();
        statusBefore = window->statusText();
        // A text edit receives its mouse events through its viewport, so the clicks have to go
        // there.
        QWidget* viewport = window->findChild<QPlainTextEdit*>("mReport")->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, 20));
        clipAfterFirst = QApplication::clipboard()->text();
        statusAfter = window->statusText();
        // Overwrites the copied report, so that a second copy would be noticed.
        QApplication::clipboard()->setText("something else");
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(30, 30));
        clipAfterSecond = QApplication::clipboard()->text();
        window->reject();
        done = true;
    });
    ThrowLater();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    EXPECT_TRUE(report.contains("application version : 1.7.0")) << report.toStdString();
    EXPECT_TRUE(report.contains("disk on fire"));
    EXPECT_TRUE(report.contains("std::runtime_error"));
    EXPECT_TRUE(report.contains("Qt version"));
    EXPECT_FALSE(report.contains("hunter2-secret")) << "a secret in the report";
    EXPECT_EQ(statusBefore, "Click above to copy the bug report to the clipboard and send it to support@example.org");
    EXPECT_EQ(statusAfter, "Bug report is now in your clipboard, please send it to support@example.org");
    EXPECT_EQ(clipAfterFirst, report);
    EXPECT_EQ(clipAfterSecond, "something else") << "a second click copies again";
    // The flag was set from inside the window's own modal loop, so the window may still exist at
    // this point and its end has to be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reporter.reportWindow(); }));
    EXPECT_TRUE(reporter.FBugText.isEmpty());
}

TEST_F(ReporterFixture, ASecondErrorConfirmedWhileAReportWaitsReplacesIt) {
    int questions = 0;
    QStringList shown;
    ModalWatcher watcher([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->button(QMessageBox::Yes)->click();
            // The second error is queued only for the first question, otherwise each Yes would
            // bring another error. It arrives before Timer1 has shown the first report, so two
            // questions lead to a single window, which holds the second failure.
            if (++questions == 1) // the first report waits for Timer1 while the second error comes
                QTimer::singleShot(0, [] { throw std::logic_error("second failure"); });
            return;
        }
        if (auto* window = qobject_cast<TfrmBugReport*>(modal)) {
            shown << window->report();
            window->reject();
        }
    });
    ThrowLater();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000));
    // Waits until the window is gone before the counts are checked; with the timer idle as well,
    // nothing more is due.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reporter.reportWindow(); }));
    EXPECT_FALSE(reporter.Timer1.isActive()) << "no second window follows";
    EXPECT_TRUE(reporter.FBugText.isEmpty());
    EXPECT_EQ(questions, 2);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("second failure"));
    EXPECT_TRUE(shown[0].contains("std::logic_error"));
    EXPECT_FALSE(shown[0].contains("disk on fire"));
}

TEST_F(ReporterFixture, AFatalSignalLeavesAReportTheNextStartOffersOnce) {
    QTemporaryDir folder;
    // The slash at the end is needed because file names are appended to the folder directly.
    const QString settingsFolder = folder.path() + '/';
    // The signal ends the whole process, so the crash happens in a child and the parent examines
    // what is left.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstallCrashHandlers();
        SetCrashReportFolder(settingsFolder);
        // volatile keeps the compiler from dropping a write whose result is never used.
        volatile int* nowhere = nullptr;
        *nowhere = 1; // SIGSEGV
        // Reached only if the write did not crash. It leaves without running the clean-up
        // inherited from the test program, and the parent then sees a normal exit.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended normally";
    EXPECT_EQ(WTERMSIG(status), SIGSEGV) << "the program still ends with its signal";
    ASSERT_TRUE(QFile::exists(settingsFolder + CrashReportFileName));

    QString shown;
    ModalWatcher watcher([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) return box->button(QMessageBox::Yes)->click();
        if (auto* window = qobject_cast<TfrmBugReport*>(modal)) {
            shown = window->report();
            window->reject();
        }
    });
    // Taking the report reads the file and deletes it. The watcher above has to be in place first,
    // because the offer opens a modal question.
    reporter.OfferCrashReport(TakeCrashReport(settingsFolder));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000));
    EXPECT_TRUE(shown.contains("application version : 1.7.0")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("signal SIGSEGV"));
    EXPECT_TRUE(shown.contains("stack:"));
    EXPECT_FALSE(QFile::exists(settingsFolder + CrashReportFileName)) << "offered once, then deleted";
    EXPECT_TRUE(TakeCrashReport(settingsFolder).isEmpty());
}

// Whatever has the name of the report being written (a FIFO) neither holds up the crashing program nor
// keeps the report from being left.
TEST(CrashReport, AFifoWhereTheReportIsWrittenDoesNotHoldUpTheCrash) {
    QTemporaryDir folder;
    const QString settingsFolder = folder.path() + '/';
    // Opening a FIFO for writing normally blocks until somebody reads from it, which is how a
    // plain open under this name would hang the crashing child.
    const QByteArray part = QFile::encodeName(settingsFolder + CrashReportFileName + ".part");
    ASSERT_EQ(::mkfifo(part.constData(), 0600), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstallCrashHandlers();
        SetCrashReportFolder(settingsFolder);
        volatile int* nowhere = nullptr;
        *nowhere = 1; // SIGSEGV
        _exit(0);
    }
    int status = 0;
    pid_t ended = 0;
    // Polls with WNOHANG, which returns 0 while the child is running; a blocking wait would hang
    // along with the child. Steps of 20 ms up to 30000 give at most 1500 rounds.
    for (int waited = 0; ended == 0 && waited < 30000; waited += 20) {
        ended = waitpid(child, &status, WNOHANG);
        if (ended == 0) QTest::qWait(20);
    }
    if (ended == 0) {
        ADD_FAILURE() << "the crashing program was held up by the FIFO";
        // Opening the reading end without blocking succeeds even with no writer and releases the
        // child's open. It is closed only after the child has ended, so the child keeps a reader
        // for what it writes.
        const int reader = ::open(part.constData(), O_RDONLY | O_NONBLOCK); // lets it go on
        waitpid(child, &status, 0);
        if (reader >= 0) ::close(reader);
        return;
    }
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_TRUE(TakeCrashReport(settingsFolder).contains("signal SIGSEGV"));
}

} // namespace

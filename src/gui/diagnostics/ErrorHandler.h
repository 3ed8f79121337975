#pragma once

#include <QApplication>

class BugReporter;

// The application object catches every error that escapes an event handler: the program keeps running
// and the bug reporter asks the user whether to help. Fatal signals leave a report in the settings folder.
class BrimoraApplication : public QApplication {
public:
    BrimoraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Fatal signals (SIGSEGV, SIGABRT, …) and std::terminate print the stack and, once a folder is set, write a
// report there before the program ends. The program's log lines are kept for bug reports.
void InstallCrashHandlers();
// The program's log lines (qDebug, qWarning…) are kept for bug reports as well as printed; once is enough.
void InstallLogCapture();
// Where a fatal signal writes its report (the settings folder, ending with a slash).
void SetCrashReportFolder(const QString& settingsFolder);

// Who answers unhandled errors (none: they are only logged). Not owned.
void SetBugReporter(BugReporter* reporter);
// An error nothing handled: logged, then handed to the bug reporter with the current stack.
void ReportUnhandledError(const QString& what, const QString& type = QStringLiteral("unknown exception"));
// The stack of the calling thread, one frame a line.
QString CurrentStack();

#pragma once

#include <QApplication>

// The application object catches every error that escapes an event handler: the program keeps running
// and the user is told. Fatal signals and std::terminate print a stack trace before the program ends.
class BrimoraApplication : public QApplication {
public:
    BrimoraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

void InstallCrashHandlers();
void ReportUnhandledError(const QString& what);

#include "diagnostics/ErrorHandler.h"

#include <QMessageBox>
#include <QPointer>
#include <backward.hpp>
#include <cstdio>
#include <exception>
#include <iostream>

BrimoraApplication::BrimoraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool BrimoraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportUnhandledError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportUnhandledError(QStringLiteral("Unknown error"));
    }
    return false;
}

void ReportUnhandledError(const QString& what) {
    std::fprintf(stderr, "Brimora: unhandled error: %s\n", what.toLocal8Bit().constData());
    // One notice at a time; the bug report window takes its place once it exists.
    static QPointer<QMessageBox> box;
    if (box)
        return;
    box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Brimora"),
                          QStringLiteral("An unexpected error occurred:\n%1").arg(what), QMessageBox::Ok);
    box->setObjectName(QStringLiteral("msgUnhandledError"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

namespace {
void PrintStack() {
    backward::StackTrace trace;
    trace.load_here(64);
    backward::Printer printer;
    printer.print(trace, std::cerr);
}
} // namespace

void InstallCrashHandlers() {
    static backward::SignalHandling signalHandling; // SIGSEGV, SIGABRT, SIGFPE, … print their stack
    std::set_terminate([] {
        std::fprintf(stderr, "Brimora: terminate called\n");
        PrintStack();
        std::abort();
    });
}

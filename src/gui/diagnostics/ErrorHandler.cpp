#include "diagnostics/ErrorHandler.h"

#include "diagnostics/BugReport.h"
#include "diagnostics/BugReporter.h"
#include "diagnostics/CrashReportFile.h"
#include "diagnostics/RecentLog.h"
#include "shared/AccessibleNames.h"

#include <QDateTime>
#include <QPointer>
#include <backward.hpp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace {
// A QPointer, so a reporter destroyed earlier reads as null and later errors are only logged.
QPointer<BugReporter> g_reporter;

QString TypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free. "St13runtime_error" becomes
    // "std::runtime_error"; if demangling fails, the raw name is returned.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : type.name());
}
} // namespace

BrimoraApplication::BrimoraApplication(int& argc, char** argv) : QApplication(argc, argv) {
    installEventFilter(new AccessibleNames(this)); // icon-only controls get their hint as a name
}

bool BrimoraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // typeid on the reference gives the type actually thrown, not std::exception.
        ReportUnhandledError(QString::fromLocal8Bit(e.what()), TypeName(typeid(e)));
    } catch (...) {
        ReportUnhandledError(QStringLiteral("Unknown error"));
    }
    // The receiver did not finish, so the event counts as not handled.
    return false;
}

void SetBugReporter(BugReporter* reporter) {
    g_reporter = reporter;
}

QString CurrentStack() {
    backward::StackTrace trace;
    trace.load_here(64);
    trace.skip_n_firsts(2); // this function and backward's own frame
    backward::Printer printer;
    printer.snippet = false;
    std::ostringstream text;
    printer.print(trace, text);
    return QString::fromStdString(text.str());
}

void ReportUnhandledError(const QString& what, const QString& type) {
    // Logged first: once the log capture is installed, this line is already among the recent lines
    // that HandleError copies into the report.
    qWarning("Brimora: unhandled error (%s): %s", qUtf8Printable(type), qUtf8Printable(what));
    if (g_reporter) g_reporter->HandleError(what, type, CurrentStack());
}

// ---- Fatal signals ----

namespace {
// Everything the signal handler needs is prepared beforehand: it only writes bytes and renames a file.
std::string g_crashFile;
std::string g_crashTemp;
std::string g_crashHeader;
QtMessageHandler g_previousHandler = nullptr;

// write() may take only part of the text: if 60 of 100 bytes are written, the loop goes on with
// the remaining 40. An error ends it without a message, as the handler has nowhere better to
// report it.
void WriteAll(int fd, const char* text, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, text, size);
        if (written <= 0) return;
        text += written;
        size -= size_t(written);
    }
}
void WriteAll(int fd, const char* text) {
    WriteAll(fd, text, std::strlen(text));
}

const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGFPE:
        return "SIGFPE";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    default:
        return "signal";
    }
}

void LoadSignalStack(backward::StackTrace& trace, siginfo_t* info, void* context) {
    void* errorAddress = nullptr;
#if defined(__x86_64__)
    // The program counter at the moment of the signal lets the trace begin at the faulting code
    // instead of inside this handler. On other processors the address stays null and the trace
    // starts here.
    errorAddress = reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    errorAddress = reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#endif
    if (errorAddress)
        trace.load_from(errorAddress, 48, context, info->si_addr);
    else
        trace.load_here(48, context, info->si_addr);
}

volatile std::sig_atomic_t g_handlingCrash = 0;

void CrashSignalHandler(int signal, siginfo_t* info, void* context) {
    if (g_handlingCrash) { // a second fault while reporting the first: end at once
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_handlingCrash = 1;
    backward::StackTrace trace;
    LoadSignalStack(trace, info, context);
    backward::Printer printer;
    printer.snippet = false;
    if (!g_crashFile.empty()) {
        // A fresh file: whatever had the name (a FIFO would block the handler, a link lead elsewhere) goes.
        ::unlink(g_crashTemp.c_str());
        const int fd = ::open(g_crashTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            WriteAll(fd, g_crashHeader.data(), g_crashHeader.size());
            WriteAll(fd, "exception class     : signal ");
            WriteAll(fd, SignalName(signal));
            WriteAll(fd, "\nexception message   : ");
            WriteAll(fd, strsignal(signal));
            WriteAll(fd, "\n\nstack:\n");
            if (FILE* out = ::fdopen(fd, "w")) {
                printer.print(trace, out);
                std::fflush(out);
                ::fsync(fd);
                std::fclose(out);
            } else {
                ::close(fd);
            }
            ::rename(g_crashTemp.c_str(), g_crashFile.c_str()); // whole or not at all
        }
    }
    printer.print(trace, stderr);
    // The default action ends the program with the signal.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void KeepLogLine(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    RecentLog::instance().add(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + message);
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}
} // namespace

void SetCrashReportFolder(const QString& settingsFolder) {
    g_crashHeader = QStringLiteral("application version : %1\nQt version          : %2\noperating system    : %3\n")
                        .arg(BugReportVersion, QString::fromLatin1(qVersion()), SystemVersionText())
                        .toStdString();
    // The temporary file lies in the same folder as the final one, so the rename stays within one
    // file system and replaces an older report in one step.
    g_crashTemp = (settingsFolder + CrashReportFileName + QStringLiteral(".part")).toStdString();
    // Set last, because the handler takes a name that is not empty as the sign that a report can
    // be written.
    g_crashFile = (settingsFolder + CrashReportFileName).toStdString();
}

void InstallLogCapture() {
    // The static initializer runs once. Installing a second time would return KeepLogLine as its
    // own previous handler, and the first log line would recurse without end.
    static const bool installed = [] {
        g_previousHandler = qInstallMessageHandler(KeepLogLine);
        return true;
    }();
    (void)installed;
}

void InstallCrashHandlers() {
    InstallLogCapture();
    // An own stack for the handler, so a stack overflow can still be reported.
    static std::vector<char> alternateStack(1 << 16);
    // sigaltstack holds for the calling thread only, so this belongs on the thread whose overflow
    // is to be reported. The buffer is static because it must last as long as the handler.
    stack_t stack{};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = CrashSignalHandler;
    // SA_RESETHAND restores the default for the delivered signal alone; a different fault inside
    // the handler still enters it and meets the g_handlingCrash check.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL})
        ::sigaction(signal, &action, nullptr);
    std::set_terminate([] {
        std::fprintf(stderr, "Brimora: terminate called\n");
        std::abort(); // the SIGABRT handler writes the report
    });
}

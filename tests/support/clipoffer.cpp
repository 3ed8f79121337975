// Offers several formats on the CLIPBOARD at once, as real programs do (text/html with text/plain, a
// password manager's hint with its text), and stays the owner until SIGTERM.
//   clipoffer TYPE=FILE [TYPE=FILE ...]
// A TYPE may itself contain "=" (text/plain;charset=utf-8); the FILE is what follows the last "=".
// Prints "ready" once it owns the clipboard, then "served TYPE" each time another program reads a type, so a
// test can wait until the content was read.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
int s_signalPipe[2];

// Reports every read of its data by another program.
class ReportingMimeData : public QMimeData {
protected:
    QVariant retrieveData(const QString& type, QMetaType metaType) const override {
        std::printf("served %s\n", qPrintable(type));
        std::fflush(stdout);
        return QMimeData::retrieveData(type, metaType);
    }
};

void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(s_signalPipe[1], &byte, 1);
}
} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: clipoffer TYPE=FILE [TYPE=FILE ...]\n");
        return 2;
    }

    auto* data = new ReportingMimeData;
    for (const QString& argument : arguments) {
        const qsizetype equals = argument.lastIndexOf('=');
        QFile file(argument.mid(equals + 1));
        if (equals <= 0 || !file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "clipoffer: cannot read %s\n", qPrintable(argument));
            return 2;
        }
        data->setData(argument.left(equals), file.readAll());
    }

    // SIGTERM ends the event loop through a pipe, so the program leaves as any program does.
    if (pipe(s_signalPipe) != 0) return 2;
    QSocketNotifier notifier(s_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, OnTerminate);

    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    if (!QGuiApplication::clipboard()->ownsClipboard()) {
        std::fprintf(stderr, "clipoffer: could not take the clipboard\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

// The data check and the import at scale, through the same worker-thread runner and progress window as the
// settings dialog (offscreen), with the grid of the main window shown over the table, and with a probe of how late a 10
// ms timer on the GUI thread ran meanwhile (the longest the window froze). The log lines go into a QPlainTextEdit as in
// the dialog.
//
//   [NOLOG=1] brimora_data_tools_bench [ITEMS=100000] [FILES=5000]     (NOLOG: the log is not shown)
//
// The data folder holds ITEMS items, FILES of them file items (one in ten of those has lost its file) plus
// FILES / 10 stray files; the check runs on it, then a second folder of ITEMS items (FILES of them files,
// all names taken) is imported into it.

#include "common/AppFolders.h"
#include "common/Clock.h"
#include "grid/ItemGrid.h"
#include "repository/DataCheck.h"
#include "repository/Import.h"
#include "repository/Repository.h"
#include "settings/DataToolRunner.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

struct Folder {
    QTemporaryDir dir;
    Folders folders = Folders::ForAppFolder(dir.path());
    IniObject settings;
    SystemClock clock;
    ItemSourceInfo source;
    std::unique_ptr<Repository> repo;

    Folder(int items, int files, bool strays) {
        CreateDataFolders(folders, nullptr);
        SaveSettings(folders.SettingsFolder, settings);
        repo = std::make_unique<Repository>(folders, settings, clock, source);
        repo->LoadRepository(true);
        repo->store().setAutoSave(false);
        for (int i = 0; i < items; ++i) {
            ItemRecord r;
            r.LastUsed = QDateTime::currentDateTime();
            if (i < files) {
                r.Caption = QStringLiteral("file %1.txt").arg(i);
                r.TheContent = QStringLiteral("/home/ann/") + r.Caption + QStringLiteral("\r\n");
                r.ContentType = ContentKind::File;
                if (i % 10 != 9) Write(folders.WorkingFolder + r.Caption, "some bytes of a file");
            } else {
                r.Caption = QStringLiteral("text item number %1").arg(i);
                r.TheContent = r.Caption + QStringLiteral(" with a few more words\r\n");
            }
            repo->table().append(r);
        }
        repo->store().setAutoSave(true);
        repo->SaveItemTable();
        if (strays)
            for (int i = 0; i < files / 10; ++i)
                Write(folders.WorkingFolder + QStringLiteral("stray %1.bin").arg(i), "stray");
    }
};

struct Probe {
    std::vector<double> late;
    QElapsedTimer clock;
    QTimer timer;
    qint64 last = 0;
    Probe() {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            late.push_back(std::max(0.0, (now - last) / 1e6 - 10.0));
            last = now;
        });
        clock.start();
        timer.start();
    }
    void report(const char* what, const QString& outcome) {
        const double seconds = clock.nsecsElapsed() / 1e9;
        timer.stop();
        std::sort(late.begin(), late.end());
        const double worst = late.empty() ? 0 : late.back();
        const double p99 = late.empty() ? 0 : late[std::size_t(double(late.size()) * 0.99)];
        std::printf("%-7s %.2f s; GUI timer late: worst %.1f ms, p99 %.1f ms over %zu ticks; %s\n", what, seconds,
                    worst, p99, late.size(), qPrintable(outcome));
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int files = argc > 2 ? std::atoi(argv[2]) : 5000;
    Folder data(items, files, true);
    std::printf("data folder: %d items, %d of them files (%d missing), %d strays\n", items, files, files / 10,
                files / 10);
    // The main window's grid over the table, shown, as while the settings dialog is open.
    ItemGrid grid(data.repo->table(), data.settings);
    grid.resize(1000, 700);
    grid.show();
    QPlainTextEdit log;
    const auto show = [&log](const QStringList& lines) { log.appendPlainText(lines.join(u'\n')); };
    {
        Probe probe;
        DataCheck::Result result;
        DataToolRunner::Run(
            QStringLiteral("Checking the data..."), nullptr,
            [&](const DataToolHooks& hooks) {
                // No clock: the strays were written just now, and nothing else writes the folder meanwhile.
                result = DataCheck(*data.repo, data.settings, nullptr, hooks).Run();
            },
            qEnvironmentVariableIsSet("NOLOG") ? std::function<void(const QStringList&)>() : show);
        probe.report("check", DataCheck::ProblemsText(result.problems) +
                                  QStringLiteral(", %1 log lines, %2 rows left")
                                      .arg(log.blockCount())
                                      .arg(data.repo->table().rowCount()) +
                                  (result.error.isEmpty() ? QString() : QStringLiteral(" - ") + result.error));
    }
    Folder other(items, files, false);
    {
        Probe probe;
        Import::Result result;
        DataToolRunner::Run(
            QStringLiteral("Importing..."), nullptr,
            [&](const DataToolHooks& hooks) { result = Import(*data.repo, hooks).Run(other.folders.WorkingFolder); },
            {});
        probe.report("import", QStringLiteral("%1 imported, %2 rows now, %3 skipped")
                                       .arg(result.imported)
                                       .arg(data.repo->table().rowCount())
                                       .arg(result.skipped.size()) +
                                   (result.error.isEmpty() ? QString() : QStringLiteral(" - ") + result.error));
    }
    return 0;
}

// Converts a data folder of N items totalling about SIZE bytes to zipped storage and back, through the
// same worker-thread runner and progress window as the settings dialog, and reports the time of each
// direction and how late a 10 ms timer on the GUI thread ran meanwhile (the longest the window froze).
//
//   brimora_conversion_bench [FOLDER] [ITEMS=2000] [MEGABYTES=1024]
//
// FOLDER (default: a temporary folder) must be on the disk to measure; it is emptied afterwards.

#include "common/Folders.h"
#include "settings/ConversionRunner.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Bytes that deflate cannot shrink much (photos, archives, media: the bulk of a real data folder).
QByteArray Noise(qint64 size, std::mt19937_64& random) {
    QByteArray bytes(size, Qt::Uninitialized);
    auto* words = reinterpret_cast<quint64*>(bytes.data());
    for (qint64 i = 0; i < size / 8; ++i)
        words[i] = random();
    return bytes;
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// One item in ten is a folder of five files; the others are single files of varied size (mean size/items).
qint64 MakeFolder(const Folders& folders, int items, qint64 totalBytes) {
    std::mt19937_64 random(42);
    const qint64 mean = totalBytes / items;
    std::uniform_int_distribution<qint64> sizes(mean / 4, mean * 7 / 4);
    qint64 written = 0;
    for (int i = 0; i < items; ++i) {
        const qint64 size = sizes(random);
        if (i % 10 == 9) {
            const QString folder = folders.WorkingFolder + QStringLiteral("Folder %1/").arg(i);
            QDir().mkpath(folder + QStringLiteral("sub"));
            for (int k = 0; k < 5; ++k)
                Write(folder + (k % 2 ? QStringLiteral("sub/") : QString()) + QStringLiteral("part%1.bin").arg(k),
                      Noise(size / 5, random));
        } else {
            Write(folders.WorkingFolder + QStringLiteral("item %1.jpg").arg(i), Noise(size, random));
        }
        written += size;
    }
    return written;
}

struct Run {
    double seconds = 0;
    double worstLateMs = 0;
    double p99LateMs = 0;
    int ticks = 0;
    ItemStorageConversion::Result result;
};

Run Convert(const Folders& folders, bool zip) {
    Run run;
    std::vector<double> late;
    QElapsedTimer clock;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    qint64 last = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        late.push_back(std::max(0.0, (now - last) / 1e6 - 10.0));
        last = now;
    });
    clock.start();
    probe.start();
    run.result = ConversionRunner::Run(folders, zip, nullptr);
    run.seconds = clock.nsecsElapsed() / 1e9;
    probe.stop();
    std::sort(late.begin(), late.end());
    run.ticks = int(late.size());
    if (!late.empty()) {
        run.worstLateMs = late.back();
        run.p99LateMs = late[size_t(late.size() * 0.99)];
    }
    return run;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const int items = argc > 2 ? std::atoi(argv[2]) : 2000;
    const qint64 bytes = (argc > 3 ? std::atoll(argv[3]) : 1024) * 1024 * 1024;
    const Folders folders = Folders::ForAppFolder(root);
    QDir(folders.WorkingFolder).removeRecursively();
    QDir().mkpath(folders.SettingsFolder);

    const qint64 total = MakeFolder(folders, items, bytes);
    std::printf("data folder: %d items, %.1f MB in %s\n", items, total / 1048576.0, qPrintable(folders.WorkingFolder));
    for (const bool zip : {true, false}) {
        const Run run = Convert(folders, zip);
        std::printf("%-6s %s in %.1f s (%.0f MB/s); GUI timer late: worst %.1f ms, p99 %.1f ms over %d ticks%s%s\n",
                    zip ? "zip" : "unzip",
                    run.result.outcome == ItemStorageConversion::Outcome::Done ? "done" : "NOT DONE", run.seconds,
                    total / 1048576.0 / run.seconds, run.worstLateMs, run.p99LateMs, run.ticks,
                    run.result.error.isEmpty() ? "" : " - ", qPrintable(run.result.error));
        if (run.result.outcome != ItemStorageConversion::Outcome::Done) return 1;
    }
    QDir(folders.WorkingFolder).removeRecursively();
    return 0;
}

// The item table's index file: writing and reading the rows of a large table.
//   brimora_index_bench [benchmark options]
// Arguments: rows, caption length (0: short captions of about 45 characters; 1: first lines of 30 to 255
// characters, as texts of several lines give).
#include "common/LocalTimeZone.h"
#include "repository/ItemIndexFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

QString MakeCaption(int n, bool long_) {
    QString caption = QStringLiteral("Item %1 copied from the editor: lorem ipsum").arg(n);
    if (!long_) return caption;
    const QString words = QStringLiteral("dolor sit amet consectetur adipiscing elit sed do eiusmod tempor ");
    const int length = 30 + int((quint32(n) * 2654435761u >> 8) % 226);
    while (caption.size() < length)
        caption += words;
    return caption.left(length);
}

// A table of rows items with what a long-used history holds: window titles and applications that repeat,
// a few groups, every item's content in a log of about 300 bytes per item (a sparse file: only its length
// and its first and last bytes matter here).
struct Fixture {
    QTemporaryDir dir;
    QString logPath = dir.path() + QStringLiteral("/ClipboardContainer.stm");
    QString indexPath = dir.path() + QStringLiteral("/ClipboardContainer.index");
    ItemRows rows;
    IndexedLog log;

    Fixture(int count, bool longCaptions) {
        const QDateTime start(QDate(2020, 1, 1), QTime(0, 0));
        log.headerSize = 200;
        qint64 offset = log.headerSize;
        rows.reserve(count);
        for (int i = 0; i < count; ++i) {
            ItemRecord r;
            r.ID = i + 1;
            r.Caption = MakeCaption(i, longCaptions);
            r.LastUsed = start.addSecs(qint64(i) * 97);
            r.CopiedFrom = QStringLiteral("Document %1 - Editor").arg(i % 200);
            r.ApplicationName = QStringLiteral("app%1").arg(i % 12);
            r.Group = i % 10 == 0 ? QStringLiteral("Work") : QString();
            r.TimesUsed = i % 5;
            r.ItemSize = (200 + i % 300) / 1024.0;
            const quint32 size = quint32(150 + r.Caption.size() * 2 + i % 300);
            rows.append(r, quint64(i) * 0x9E3779B97F4A7C15ull, {offset, size, quint16(i * 7919)});
            offset += size;
        }
        QFile file(logPath);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(offset)) std::abort();
        file.close();
        log.plainSize = offset;
        log.nextId = count + 1;
        log.lineText = true;
        ItemIndexFile::DescribeLog(logPath, offset, &log);
    }
};

std::unique_ptr<Fixture>& Shared(int count, bool longCaptions) {
    static std::unique_ptr<Fixture> fixture;
    static std::pair<int, bool> made{-1, false};
    if (made != std::pair(count, longCaptions)) {
        fixture.reset();
        fixture = std::make_unique<Fixture>(count, longCaptions);
        made = {count, longCaptions};
    }
    return fixture;
}

void BM_WriteIndex(benchmark::State& state) {
    Fixture& f = *Shared(int(state.range(0)), state.range(1) != 0);
    ItemIndexFile index(f.indexPath);
    for (auto _ : state) {
        QString error;
        if (!index.write(f.rows, f.log, &error)) state.SkipWithError(qPrintable(error));
    }
    state.counters["file_MB"] = double(QFileInfo(f.indexPath).size()) / (1 << 20);
}
BENCHMARK(BM_WriteIndex)->Args({1'000'000, 0})->Args({1'000'000, 1})->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ReadIndex(benchmark::State& state) {
    Fixture& f = *Shared(int(state.range(0)), state.range(1) != 0);
    ItemIndexFile index(f.indexPath);
    index.write(f.rows, f.log);
    for (auto _ : state) {
        ItemRows rows;
        IndexedLog log;
        QString why;
        if (index.read(f.logPath, &rows, &log, &why) != ItemIndexFile::Status::Loaded)
            state.SkipWithError(qPrintable(why));
        if (rows.size() != f.rows.size()) state.SkipWithError("rows lost");
        state.PauseTiming(); // freeing the rows is not part of the read
        rows.clear();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(QFileInfo(f.indexPath).size()) / (1 << 20);
}
BENCHMARK(BM_ReadIndex)->Args({1'000'000, 0})->Args({1'000'000, 1})->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ReadLocalTimeZoneOnce(); // as the program does at start
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

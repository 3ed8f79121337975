// Repository benchmarks: adding with its save, the duplicate test, loading and the limits.
//   brimora_core_bench [benchmark options]
//   brimora_core_bench --load-rss ROWS   peak resident memory of loading ROWS 200-byte rows (own process)
#include "common/Clock.h"
#include "common/Folders.h"
#include "common/LocalTimeZone.h"
#include "repository/ContainerFile.h"
#include "repository/Repository.h"
#include "settings/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>

namespace {

// A text of about size bytes in a few lines, different for every n.
QString MakeText(qint64 n, int size) {
    // The number stands in the first line, so it survives the cut below and texts of different n
    // stay different. The same n and size give the same text again, which the duplicate test
    // relies on.
    QString text = QStringLiteral("Item %1 copied from the editor: ").arg(n);
    const QString words = QStringLiteral("lorem ipsum dolor sit amet consectetur adipiscing elit sed do ");
    int line = 0;
    while (text.size() < size) {
        // The slice starts at 0 to 19 and takes 40 of the 62 characters, so it is always full
        // length. The start moves on with both n and the line count.
        text += words.mid(static_cast<int>((n + line) % 20), 40);
        if (++line % 3 == 0) text += QStringLiteral("\r\n");
    }
    // Leaves room for the closing line break, so the result has exactly size characters: for 200,
    // 198 are kept and 2 added.
    text.truncate(size - 2);
    return text + QStringLiteral("\r\n");
}

// A working folder whose table holds rows items of textSize bytes, written directly as a fresh log.
struct Fixture {
    // Must stay declared before folders, whose initializer reads its path. The directory is
    // deleted with the fixture, so a repository from open() should not outlive it.
    QTemporaryDir dir;
    Folders folders = Folders::ForAppFolder(dir.path());
    IniObject settings;
    SystemClock clock;
    ItemSourceInfo source;

    Fixture(int rows, int textSize) {
        QDir().mkpath(folders.TempFolder);
        QDir().mkpath(folders.VersionsFolder);
        // Sized once and never grown, because the pointers collected below point into it.
        std::vector<ItemRecord> records(static_cast<std::size_t>(rows));
        std::vector<const ItemRecord*> pointers;
        const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
        for (int i = 0; i < rows; ++i) {
            ItemRecord& r = records[static_cast<std::size_t>(i)];
            r.ID = i + 1;
            r.TheContent = MakeText(i, textSize);
            r.Caption = r.TheContent.section(QStringLiteral("\r\n"), 0, 0).left(255);
            // One second apart, so no two items share a time and the order by LastUsed is the
            // order by ID.
            r.LastUsed = start.addSecs(i);
            r.CopiedFrom = QStringLiteral("Editor");
            r.ApplicationName = QStringLiteral("gedit");
            r.ItemSize = r.TheContent.size() / 1024.0;
            pointers.push_back(&r);
        }
        ContainerFile(folders.SettingsFolder + QStringLiteral("ClipboardContainer.stm"))
            .rewrite(pointers, rows + 1, true, nullptr);
        Write(settings, Keys::FixedContent, true);
    }
    // Each call reads the file from disk into a new repository, so calling it repeatedly measures
    // complete loads.
    std::unique_ptr<Repository> open() {
        auto repo = std::make_unique<Repository>(folders, settings, clock, source);
        repo->LoadRepository(true);
        return repo;
    }
};

long PeakRssMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void BM_AddItemWithSave(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0)), size = static_cast<int>(state.range(1));
    Fixture f(rows, size);
    auto repo = f.open();
    // The fixture used the numbers 0 to rows - 1 and the loop starts at rows + 1, so no added text
    // is a duplicate. The table grows by one item a pass, and the counter shows the final count.
    qint64 n = rows;
    for (auto _ : state) {
        const auto added = repo->AddItem(MakeText(++n, size), ContentKind::Text);
        benchmark::DoNotOptimize(added.id);
    }
    state.counters["rows"] = repo->table().rowCount();
}
// The arguments are rows and characters per item. The largest pair holds about 2 billion
// characters, some 4 GB as QString data while the fixture is being built.
BENCHMARK(BM_AddItemWithSave)
    ->Args({1000, 200})
    ->Args({10000, 200})
    ->Args({100000, 200})
    ->Args({1000, 20480})
    ->Args({10000, 20480})
    ->Args({100000, 20480})
    ->Unit(benchmark::kMicrosecond);

void BM_ContentExists(benchmark::State& state) {
    Fixture f(100000, 200);
    auto repo = f.open();
    const bool hit = state.range(0) != 0;
    // Item 77777 is among the stored 0 to 99999 and 999999 is not. Both texts have the stored
    // length, so a miss can't be told by size.
    const QString text = hit ? MakeText(77777, 200) : MakeText(999999, 200);
    for (auto _ : state)
        benchmark::DoNotOptimize(repo->ContentExists(text));
}
BENCHMARK(BM_ContentExists)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Arg 1: 1 when the time zone file is read once (as the program does), 0 when the C library looks at it on
// every conversion.
void BM_LoadRepository(benchmark::State& state) {
    if (state.range(1) == 1) {
        ReadLocalTimeZoneOnce();
    } else {
        // The environment is shared by all benchmarks of the process, so the variable is cleared
        // rather than assumed absent. tzset makes the C library take up the change at once.
        qunsetenv("TZ");
        tzset();
    }
    Fixture f(static_cast<int>(state.range(0)), 200);
    for (auto _ : state) {
        // The repository is destroyed at the end of each pass, so its release is timed together
        // with the load.
        auto repo = f.open();
        benchmark::DoNotOptimize(repo->table().rowCount());
    }
    // This peak also includes building the fixture and whatever ran earlier in the process. The
    // --load-rss mode exists to measure without those.
    state.counters["peak_rss_MB_process"] = static_cast<double>(PeakRssMB());
}
BENCHMARK(BM_LoadRepository)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LimitItems1000Over100k(benchmark::State& state) {
    Fixture f(100000, 200);
    Write(f.settings, Keys::LimitItems, 1000);
    // Beyond the numbers in the fixture, so each added text is new.
    qint64 n = 200000;
    for (auto _ : state) {
        state.PauseTiming();
        // The limit is 0 while the full table loads and becomes 1000 just before the timed
        // AddItem, which then has to bring 100,001 items down to 1000.
        Write(f.settings, Keys::LimitItems, 0);
        auto repo = f.open();
        Write(f.settings, Keys::LimitItems, 1000);
        state.ResumeTiming();
        repo->AddItem(MakeText(++n, 200), ContentKind::Text);
        state.PauseTiming();
        if (repo->table().rowCount() != 1000) state.SkipWithError("the limit did not hold");
        // The repository must be gone before its file is replaced below.
        repo.reset();
        // Put the full table back for the next round.
        Fixture fresh(100000, 200);
        // QFile::copy doesn't overwrite an existing file, so the trimmed one has to be removed
        // first.
        QFile::remove(f.folders.SettingsFolder + QStringLiteral("ClipboardContainer.stm"));
        QFile::copy(fresh.folders.SettingsFolder + QStringLiteral("ClipboardContainer.stm"),
                    f.folders.SettingsFolder + QStringLiteral("ClipboardContainer.stm"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LimitItems1000Over100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// Loads a table of rows 200-byte items in a process that did nothing else, and prints its peak memory.
int LoadRss(int rows) {
    QTemporaryDir dir;
    {
        // Written by a child so that building the rows does not count.
        const QString self = QCoreApplication::applicationFilePath();
        // The quotes keep paths with spaces whole. system() waits for the child, so the file is
        // complete before loading starts, and a failed child ends the measurement.
        const std::string command =
            '"' + self.toStdString() + "\" --make " + std::to_string(rows) + " \"" + dir.path().toStdString() + '"';
        if (std::system(command.c_str()) != 0) return 1;
    }
    Folders folders = Folders::ForAppFolder(dir.path());
    IniObject settings;
    Write(settings, Keys::FixedContent, true);
    SystemClock clock;
    ItemSourceInfo source;
    // The peak so far, from starting Qt and the setup above; the rise from here is what loading
    // added.
    const long before = PeakRssMB();
    QElapsedTimer timer;
    timer.start();
    Repository repo(folders, settings, clock, source);
    repo.LoadRepository(true);
    std::printf("loaded %d rows in %lld ms; peak RSS %ld MB (%ld MB before loading)\n", repo.table().rowCount(),
                timer.elapsed(), PeakRssMB(), before);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The child side of LoadRss: it builds the table in its own temporary folder and copies the
    // file into the parent's. The exit status tells the parent whether the copy succeeded.
    if (argc == 4 && std::strcmp(argv[1], "--make") == 0) {
        const int rows = std::atoi(argv[2]);
        Fixture f(rows, 200);
        f.dir.setAutoRemove(false);
        const QString target = QString::fromLocal8Bit(argv[3]);
        // These written-out paths must match what Folders::ForAppFolder gives for the target, or
        // LoadRss would look for its file elsewhere.
        QDir().mkpath(target + QStringLiteral("/data/BrimoraSettings/Temp"));
        QDir().mkpath(target + QStringLiteral("/data/BrimoraSettings/Versions"));
        const bool ok = QFile::copy(f.folders.SettingsFolder + QStringLiteral("ClipboardContainer.stm"),
                                    target + QStringLiteral("/data/BrimoraSettings/ClipboardContainer.stm"));
        QDir(f.dir.path()).removeRecursively();
        return ok ? 0 : 1;
    }
    // Both special modes return before benchmark::Initialize, so the library never sees their
    // arguments.
    if (argc == 3 && std::strcmp(argv[1], "--load-rss") == 0) return LoadRss(std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

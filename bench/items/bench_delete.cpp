// Deleting 10,000 selected items out of 100,000, on the offscreen platform:
//   delete/contiguous, delete/scattered   from the answer "Yes" to a painted, usable grid (one block of rows
//                                          selected with Shift, or every tenth row selected with Ctrl)
//   load/after_delete, load/fresh_90k      loading the item file left by the delete, and one written
//                                          afresh with the same 90,000 rows
//   brimora_items_bench [benchmark options]
#include "grid/GridTableView.h"
#include "grid/GroupingProxyModel.h"
#include "items/SelectionCommands.h"
#include "grid/ItemGrid.h"
#include "common/AppFolders.h"
#include "repository/Repository.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {
// Rows / Doomed, here 10, is the step between chosen rows. Keep Rows a multiple of Doomed, or the
// integer division makes the chosen rows stop short of the table's end.
constexpr int Rows = 100000;
constexpr int Doomed = 10000;

// Gives the same moment at every call, so the rows' times are equal from run to run.
class FixedClock : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); }
};

// Row i has ID i + 1 and is 97 seconds older than the row before it, so IDs rise while LastUsed
// falls. The last of 100,000 rows is 9,699,903 seconds, about 112 days, older than the first.
std::vector<ItemRecord> MakeRows(int count) {
    std::vector<ItemRecord> rows(static_cast<std::size_t>(count));
    const QDateTime now = FixedClock().now();
    for (int i = 0; i < count; ++i) {
        ItemRecord& r = rows[std::size_t(i)];
        r.ID = i + 1;
        r.Caption = QStringLiteral("meeting notes %1 of the week").arg(i);
        r.TheContent = r.Caption + QStringLiteral("\r\n") + QString(150, u'x');
        r.LastUsed = now.addSecs(-qint64(i) * 97);
        r.CopiedFrom = QStringLiteral("Document %1 - Editor").arg(i % 50);
        r.ApplicationName = QStringLiteral("kate");
        r.Protected = i % 97 == 0;
        r.ItemSize = 0.2;
    }
    return rows;
}

// A data folder holding an item file of the rows.
struct DataFolder {
    // The folder is deleted from disk when this object goes, so a DataFolder must outlive every
    // Repository that open() returns.
    QTemporaryDir dir;
    Folders folders;
    IniObject settings;
    FixedClock clock;
    ItemSourceInfo source;
    explicit DataFolder(std::vector<ItemRecord> rows) {
        folders = Folders::ForAppFolder(dir.path());
        QString error;
        // Must come before SaveSettings, which writes into one of these folders.
        CreateDataFolders(folders, &error);
        SaveSettings(folders.SettingsFolder, settings);
        Repository repo(folders, settings, clock, source);
        repo.LoadRepository(true);
        // Read before the move below empties the vector. It relies on the rows being in ID order:
        // a last ID of 100,000 gives 100,001, and no rows give 1.
        const qint32 next = rows.empty() ? 1 : rows.back().ID + 1;
        repo.table().reset(std::move(rows), next);
        // The rows came in through reset, in one piece, so the rewrite is requested before the
        // save.
        repo.store().requestRewrite();
        repo.SaveItemTable();
    }
    // Builds a new Repository at each call, so the rows come from the saved files and not from an
    // earlier object's memory.
    std::unique_ptr<Repository> open() {
        auto repo = std::make_unique<Repository>(folders, settings, clock, source);
        repo->LoadRepository(true);
        return repo;
    }
};

// repaint() paints at once, where update() would only queue a paint; processEvents then handles
// the events still waiting.
void PaintNow(ItemGrid& grid) {
    grid.tableView()->viewport()->repaint();
    QCoreApplication::processEvents();
}

// A delete uses up its table, so every iteration makes its own data folder, repository and grid
// while the timer is paused.
void Delete(benchmark::State& state, bool scattered) {
    for (auto _ : state) {
        state.PauseTiming();
        // The order of these declarations matters. Locals are destroyed in reverse, so the
        // commands go before the grid, the grid before the repository whose table it shows, and
        // the repository before its folder.
        DataFolder data(MakeRows(Rows));
        auto repo = data.open();
        ItemGrid grid(repo->table(), data.settings);
        grid.resize(1000, 700);
        grid.show();
        PaintNow(grid);
        SelectionCommands commands(grid, *repo, &grid);
        // Answers the question at once, so no dialog waits for a user.
        commands.setAskYesNo([](const QString&) { return true; });
        QItemSelectionModel* selection = grid.tableView()->selectionModel();
        QItemSelection chosen; // Shift+click: one block; Ctrl+clicks: one range a row
        if (scattered) {
            for (int i = 0; i < Doomed; ++i) {
                // Picks proxy rows 0, 10, 20 up to 99,990, each as a range of its own.
                const QModelIndex index = grid.proxy().index(i * (Rows / Doomed), 0);
                chosen.select(index, index);
            }
        } else {
            // Both ends belong to the range, hence the - 1: rows 5,000 to 14,999 are 10,000 rows.
            chosen.select(grid.proxy().index(5000, 0), grid.proxy().index(5000 + Doomed - 1, 0));
        }
        // One call with the complete selection, rather than a call per row, changes the selection
        // once. The Rows flag widens the column 0 indexes to whole rows.
        selection->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        state.ResumeTiming();
        commands.btnDeleteSelectedClick();
        PaintNow(grid);
        state.PauseTiming();
        state.counters["rows_left"] = repo->table().rowCount();
        state.ResumeTiming();
    }
}

void BM_DeleteContiguous(benchmark::State& state) {
    Delete(state, false);
}
void BM_DeleteScattered(benchmark::State& state) {
    Delete(state, true);
}

// Loading the file a 10,000-row delete left, against one written fresh with the same rows.
void Load(benchmark::State& state, bool afterDelete) {
    std::unique_ptr<DataFolder> data;
    if (afterDelete) {
        data = std::make_unique<DataFolder>(MakeRows(Rows));
        // Local to this branch, so this repository is closed before the timed loop opens the
        // folder again.
        auto repo = data->open();
        QList<qint32> ids;
        // Gives the IDs 2, 12, 22 up to 99,992, which are rows 1, 11, 21 and so on, because an ID
        // is its row number plus one. The other branch leaves out the same IDs; change both
        // together.
        for (int i = 0; i < Doomed; ++i)
            ids.append(i * (Rows / Doomed) + 2); // unprotected rows
        repo->DeleteItems(ids);
        state.counters["file_MB"] = double(QFileInfo(repo->containerPath()).size()) / 1e6;
    } else {
        std::vector<ItemRecord> rows = MakeRows(Rows);
        std::vector<ItemRecord> kept;
        for (int i = 0; i < Rows; ++i)
            if (i % (Rows / Doomed) != 1) kept.push_back(rows[std::size_t(i)]);
        // Row 99,999 is among the kept rows, so the next ID is 100,001, as in the full table.
        data = std::make_unique<DataFolder>(std::move(kept));
    }
    for (auto _ : state) {
        // Each pass opens the folder anew and so loads the item file again.
        auto repo = data->open();
        benchmark::DoNotOptimize(repo->table().rowCount());
        state.counters["rows"] = repo->table().rowCount();
    }
    state.counters["file_MB"] = double(QFileInfo(data->folders.SettingsFolder + "ClipboardContainer.stm").size()) / 1e6;
}

void BM_LoadAfterDelete(benchmark::State& state) {
    Load(state, true);
}
void BM_LoadFresh90k(benchmark::State& state) {
    Load(state, false);
}
} // namespace

// Three fixed passes limit the untimed preparation, which writes and loads 100,000 rows for every
// delete.
BENCHMARK(BM_DeleteContiguous)->Name("delete/contiguous")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteScattered)->Name("delete/scattered")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadAfterDelete)->Name("load/after_delete")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadFresh90k)->Name("load/fresh_90k")->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed, which picks the platform plugin then. It
    // replaces a value set by the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Grid benchmarks over 100,000 items, on the offscreen platform:
//   show       the grid built and painted over a loaded table
//   reload     a shown grid takes a freshly loaded table and paints it
//   filter     the filter box applied (Enter) and the result painted
//   group      grouping by "Last Used" and painting
//   insert     one new item joining a grouped grid
//   sort, group by caption   for reference (no target)
//   filter/caption_like   a text typed into the filter box and Enter (a LIKE '%text%' on the caption) over the
//              shown grid of 1,000,000 items until the grid shows the filtered rows; the text "12" matches 4.9%
//   bytes/row  what the model and the grouping proxy hold beyond the table (counter "model_bytes_per_row")
//   capture/*  what one clipboard change costs the shown grid at 1,000 / 100,000 / 1,000,000 items: a new text
//              item, a stored item used again (it moves to the top of a grid sorted by Last Used), a new
//              icon (a picture or a file), a deleted item, the day change; each with the repaint after it
//   brimora_grid_bench [benchmark options]
#include "browse/GridColumns.h"
#include "grid/FilterBox.h"
#include "grid/GridTableView.h"
#include "grid/GroupingProxyModel.h"
#include "grid/ItemGrid.h"
#include "grid/ItemTableModel.h"
#include "repository/IconList.h"
#include "repository/ItemTable.h"
#include "settings/IniObject.h"

#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>

namespace {
constexpr int Rows = 100000;

std::vector<ItemRecord> MakeRows(int count) {
    static const char* const words[] = {"report", "meeting", "invoice", "letter", "notes", "budget", "travel", "photo"};
    std::vector<ItemRecord> rows(static_cast<std::size_t>(count));
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < count; ++i) {
        ItemRecord& r = rows[std::size_t(i)];
        r.ID = i + 1;
        r.Caption = QStringLiteral("%1 %2 of the week").arg(QLatin1String(words[i % 8])).arg(i);
        r.TheContent = r.Caption + QStringLiteral("\r\n");
        r.LastUsed = now.addSecs(-qint64(i) * 97);
        r.CopiedFrom = QStringLiteral("Document %1 - Editor").arg(i % 50);
        r.ApplicationName = QStringLiteral("kate");
        r.Group = i % 5 == 0 ? QStringLiteral("Work") : QString();
        r.ContentType = i % 7;
        r.ItemSize = (i % 1000) / 10.0;
    }
    return rows;
}

// A table of Rows items, made once.
ItemTable& Table() {
    static ItemTable* table = [] {
        auto* t = new ItemTable;
        t->reset(MakeRows(Rows), Rows + 1);
        return t;
    }();
    return *table;
}

// Paints the grid now, as the first paint after a change would.
void PaintNow(ItemGrid& grid) {
    grid.tableView()->viewport()->repaint();
    QCoreApplication::processEvents();
}

std::unique_ptr<ItemGrid> ShownGrid(ItemTable& table, IniObject& settings) {
    auto grid = std::make_unique<ItemGrid>(table, settings);
    grid->resize(1200, 600);
    grid->show();
    if (!QTest::qWaitForWindowExposed(grid.get())) std::abort();
    PaintNow(*grid);
    return grid;
}

void BM_GridShow(benchmark::State& state) {
    IniObject settings;
    for (auto _ : state) {
        auto grid = ShownGrid(Table(), settings);
        benchmark::DoNotOptimize(grid.get());
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridShow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GridReload(benchmark::State& state) {
    ItemTable table;
    IniObject settings;
    auto grid = ShownGrid(table, settings);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ItemRecord> rows = MakeRows(Rows);
        table.clear();
        PaintNow(*grid);
        state.ResumeTiming();
        table.reset(std::move(rows), Rows + 1);
        PaintNow(*grid);
    }
}
BENCHMARK(BM_GridReload)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FilterKeystroke(benchmark::State& state) {
    IniObject settings;
    auto grid = ShownGrid(Table(), settings);
    bool narrow = true;
    for (auto _ : state) {
        grid->filterBox()->setText(narrow ? QStringLiteral("report 1%5") : QStringLiteral("week"));
        QTest::keyClick(grid->filterBox(), Qt::Key_Return);
        PaintNow(*grid);
        narrow = !narrow;
    }
    state.counters["shown"] = grid->proxy().recordCount();
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GroupByLastUsed(benchmark::State& state) {
    IniObject settings;
    auto grid = ShownGrid(Table(), settings);
    for (auto _ : state) {
        grid->proxy().setGrouping({{GridCol::LastUsed, Qt::DescendingOrder}});
        PaintNow(*grid);
        state.PauseTiming();
        grid->proxy().setGrouping({});
        PaintNow(*grid);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GroupByLastUsed)->Unit(benchmark::kMillisecond)->Iterations(10);

// Not targets, for reference: sorting by a text column, grouping by a text column with a group per row.
void BM_SortByCaption(benchmark::State& state) {
    IniObject settings;
    auto grid = ShownGrid(Table(), settings);
    bool descending = false;
    for (auto _ : state) {
        grid->proxy().setSorting({{GridCol::Caption, descending ? Qt::DescendingOrder : Qt::AscendingOrder}});
        PaintNow(*grid);
        descending = !descending;
    }
}
BENCHMARK(BM_SortByCaption)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_GroupByCaption(benchmark::State& state) {
    IniObject settings;
    auto grid = ShownGrid(Table(), settings);
    for (auto _ : state) {
        grid->proxy().setGrouping({{GridCol::Caption, Qt::AscendingOrder}});
        PaintNow(*grid);
        state.PauseTiming();
        grid->proxy().setGrouping({});
        PaintNow(*grid);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GroupByCaption)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_InsertIntoGroupedGrid(benchmark::State& state) {
    ItemTable table;
    table.reset(MakeRows(Rows), Rows + 1);
    IniObject settings;
    auto grid = ShownGrid(table, settings);
    grid->proxy().setGrouping({{GridCol::LastUsed, Qt::DescendingOrder}});
    grid->proxy().setSorting({{GridCol::Caption, Qt::AscendingOrder}});
    grid->tableView()->expandAll();
    PaintNow(*grid);
    ItemRecord r = MakeRows(1).front();
    for (auto _ : state) {
        r.Caption = QStringLiteral("new %1").arg(table.nextId());
        r.TheContent = r.Caption;
        r.LastUsed = QDateTime::currentDateTime();
        table.append(r);
        PaintNow(*grid);
    }
}
BENCHMARK(BM_InsertIntoGroupedGrid)->Unit(benchmark::kMillisecond)->Iterations(50);

// A shown grid over a table of state.range(0) rows (made once per size), as the window shows it.
struct CaptureGrid {
    ItemTable table;
    IniObject settings;
    IconList icons;
    std::unique_ptr<ItemGrid> grid;
    explicit CaptureGrid(int rows) {
        table.reset(MakeRows(rows), rows + 1);
        icons.IconIndexForFile(); // the built-in icons
        grid = ShownGrid(table, settings);
        grid->setIconList(&icons);
        grid->FocusFirstRecord();
        PaintNow(*grid);
    }
};

// The capture benchmarks' grid, kept between their runs; one size alive at a time.
std::map<int, std::unique_ptr<CaptureGrid>>& CaptureGrids() {
    static std::map<int, std::unique_ptr<CaptureGrid>> grids;
    return grids;
}

CaptureGrid& GridOf(int rows) {
    auto& grids = CaptureGrids();
    auto& g = grids[rows];
    if (!g) {
        grids.clear(); // one size alive at a time
        grids[rows] = std::make_unique<CaptureGrid>(rows);
        return *grids[rows];
    }
    return *g;
}

void BM_CaptureNewText(benchmark::State& state) {
    CaptureGrid& g = GridOf(int(state.range(0)));
    g.grid->proxy().setSorting({});
    ItemRecord r = MakeRows(1).front();
    for (auto _ : state) {
        r.Caption = QStringLiteral("new %1").arg(g.table.nextId());
        r.TheContent = r.Caption;
        r.LastUsed = QDateTime::currentDateTime();
        g.table.append(r);
        PaintNow(*g.grid);
    }
}
BENCHMARK(BM_CaptureNewText)
    ->Name("capture/new_text")
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

void BM_CaptureUsedAgain(benchmark::State& state) {
    CaptureGrid& g = GridOf(int(state.range(0)));
    g.grid->proxy().setSorting({{GridCol::LastUsed, Qt::DescendingOrder}});
    PaintNow(*g.grid);
    int k = 0;
    for (auto _ : state) {
        // An old item copied again: TouchCurrentItem gives it today's time, it moves to the top.
        ItemRecord r = g.table.row((k++ * 7919) % g.table.rowCount());
        r.LastUsed = QDateTime::currentDateTime().addSecs(k);
        r.TimesUsed += 1;
        g.table.post(r);
        PaintNow(*g.grid);
    }
    g.grid->proxy().setSorting({});
}
BENCHMARK(BM_CaptureUsedAgain)
    ->Name("capture/used_again")
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

void BM_CaptureNewIcon(benchmark::State& state) {
    CaptureGrid& g = GridOf(int(state.range(0)));
    QImage thumbnail(24, 24, QImage::Format_ARGB32);
    int k = 0;
    for (auto _ : state) {
        // A picture or file item: its thumbnail joins the icon list, then the item joins the table.
        thumbnail.fill(qRgb(k * 13 % 255, 90, 200));
        ItemRecord r = MakeRows(1).front();
        r.Caption = QStringLiteral("image%1.jpg").arg(++k);
        r.TheContent = r.Caption;
        r.ContentType = g.icons.append(thumbnail);
        g.table.append(r);
        PaintNow(*g.grid);
    }
}
BENCHMARK(BM_CaptureNewIcon)
    ->Name("capture/new_icon")
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

void BM_DeleteOne(benchmark::State& state) {
    CaptureGrid& g = GridOf(int(state.range(0)));
    for (auto _ : state) {
        g.table.remove(g.table.row(g.table.rowCount() / 2).ID);
        PaintNow(*g.grid);
    }
}
BENCHMARK(BM_DeleteOne)
    ->Name("capture/delete_one")
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

void BM_DayChange(benchmark::State& state) {
    CaptureGrid& g = GridOf(int(state.range(0)));
    QDate day = QDate::currentDate();
    for (auto _ : state) {
        day = day.addDays(1);
        g.grid->dayChanged(day);
        PaintNow(*g.grid);
    }
    g.grid->dayChanged(QDate::currentDate());
}
BENCHMARK(BM_DayChange)
    ->Name("capture/day_change")
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The filter box over the shown grid: from the typed text to the filtered rows painted. Each round starts from
// the whole table, as a first filter does; clearing it again is not timed.
void BM_FilterBoxCaptionLike(benchmark::State& state) {
    CaptureGrid& g = GridOf(int(state.range(0)));
    FilterBox* box = g.grid->filterBox();
    for (auto _ : state) {
        box->setText(QStringLiteral("12"));
        QTest::keyClick(box, Qt::Key_Return);
        PaintNow(*g.grid);
        state.PauseTiming();
        if (g.grid->proxy().recordCount() == g.table.rowCount()) std::abort(); // the filter did not apply
        state.counters["shown"] = g.grid->proxy().recordCount();
        QTest::keyClick(box, Qt::Key_Escape);
        PaintNow(*g.grid);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FilterBoxCaptionLike)
    ->Name("filter/caption_like")
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

void BM_ModelBytesPerRow(benchmark::State& state) {
    ItemTable& table = Table();
    double flat = 0, grouped = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        auto model = std::make_unique<ItemTableModel>(table);
        auto proxy = std::make_unique<GroupingProxyModel>();
        proxy->setSourceModel(model.get());
        const std::size_t withFlat = HeapInUse();
        proxy->setGrouping({{GridCol::LastUsed, Qt::DescendingOrder}});
        const std::size_t withGroups = HeapInUse();
        flat = double(withFlat - before) / Rows;
        grouped = double(withGroups - before) / Rows;
        benchmark::DoNotOptimize(proxy.get());
    }
    state.counters["model_bytes_per_row"] = flat;
    state.counters["grouped_bytes_per_row"] = grouped;
}
BENCHMARK(BM_ModelBytesPerRow)->Iterations(1);
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CaptureGrids().clear(); // widgets: they go while the application still exists
    return 0;
}

// The hot-key menu over 100,000 items, with the program's X11 hot key and a real X server:
//   PressAfterCapture   one item captured (the lists change), then Ctrl+Alt+V pressed through XTest: time
//                       from the key press until the menu is exposed on screen, its submenus rebuilt
//   PressUnchanged      the same with nothing changed since the last build (for reference)
//   BuildLists          the three lists read from the table alone
// The table holds 100,000 items, 200 of them favourites; LastUsedCount and MostUsedCount are 10.
//   brimora_hotkey_bench [benchmark options]    (needs an X display with a window manager: see run.sh)
#include "quickaccess/HotKeyMenu.h"
#include "quickaccess/QuickAccess.h"
#include "browse/QuickLists.h"
#include "platform/GlobalHotKey.h"
#include "platform/KeySender.h"
#include "platform/x11/XcbKeyboard.h"
#include "repository/ItemTable.h"
#include "settings/IniObject.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <benchmark/benchmark.h>
#include <xcb/xtest.h>

namespace {
constexpr int Rows = 100000;

std::vector<ItemRecord> MakeRows(int count) {
    std::vector<ItemRecord> rows(static_cast<std::size_t>(count));
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < count; ++i) {
        ItemRecord& r = rows[std::size_t(i)];
        r.ID = i + 1;
        r.Caption = QStringLiteral("Meeting notes of the week %1, with a caption longer than fifty characters").arg(i);
        r.TheContent = r.Caption + QStringLiteral("\r\n");
        r.LastUsed = now.addSecs(-qint64(i) * 97);
        r.TimesUsed = (i * 7919) % 500;
        r.Favorite = i % 500 == 0;
        r.ContentType = i % 7;
    }
    return rows;
}

// Ctrl+Alt+V through XTest, as a keyboard would press it.
void PressCtrlAltV() {
    xcb_connection_t* connection = QtXcbConnection();
    const XcbKeyboard keyboard(connection);
    const xcb_keycode_t keys[] = {keyboard.keyCode(0xffe3), keyboard.keyCode(0xffe9), keyboard.keyCode('v')};
    for (const xcb_keycode_t key : keys)
        xcb_test_fake_input(connection, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    for (int i = 2; i >= 0; --i)
        xcb_test_fake_input(connection, XCB_KEY_RELEASE, keys[i], XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_flush(connection);
}

struct Setup {
    ItemTable table;
    IniObject settings;
    std::unique_ptr<QuickAccess> quick;
    int captured = 0;

    Setup() {
        table.reset(MakeRows(Rows), Rows + 1);
        quick = std::make_unique<QuickAccess>(settings, table, CreateGlobalHotKey(), CreateKeySender(),
                                              [](qint32) { return true; });
        settings.writeString(QStringLiteral("General Settings"), QStringLiteral("HotKey"),
                             QStringLiteral("CTRL+ALT+V"));
        quick->ApplyHotKey();
        if (!QtXcbConnection()) qFatal("brimora_hotkey_bench needs an X display (run.sh starts one)");
    }
    QMenu* menu() { return quick->menu().menu(); }
    // One capture: a new item, used now.
    void capture() {
        ItemRecord r;
        r.Caption = QStringLiteral("captured %1").arg(++captured);
        r.TheContent = r.Caption;
        r.LastUsed = QDateTime::currentDateTime();
        r.TimesUsed = 1;
        table.append(r);
    }
    // Presses the hot key and waits until the menu is on screen; then closes it.
    void pressAndWait(benchmark::State& state) {
        PressCtrlAltV();
        if (!QTest::qWaitFor([&] { return menu()->isVisible(); }, 5000) ||
            !QTest::qWaitForWindowExposed(menu()->windowHandle(), 5000))
            state.SkipWithError("the menu did not show");
    }
    void close() {
        menu()->hide();
        QCoreApplication::processEvents();
    }
};

Setup& TheSetup() {
    static Setup* setup = new Setup;
    return *setup;
}

void BM_PressAfterCapture(benchmark::State& state) {
    Setup& s = TheSetup();
    for (auto _ : state) {
        state.PauseTiming();
        s.capture();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        s.pressAndWait(state);
        state.PauseTiming();
        s.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PressAfterCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

void BM_PressUnchanged(benchmark::State& state) {
    Setup& s = TheSetup();
    for (auto _ : state) {
        s.pressAndWait(state);
        state.PauseTiming();
        s.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PressUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

void BM_BuildLists(benchmark::State& state) {
    Setup& s = TheSetup();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.quick->lists().Build());
}
BENCHMARK(BM_BuildLists)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

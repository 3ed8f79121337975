#pragma once

#include <QString>
#include <functional>

// What the data check and the import are given to talk to the rest of the program. They run on a worker
// thread: the file work happens there, and every read or change of the item table is handed in batches to
// the table's own thread through onTable, which returns once the work has run there. On one thread (tests,
// the command-line tool) onTable simply calls the work.
struct DataToolHooks {
    std::function<void(const std::function<void()>& work)> onTable = [](const std::function<void()>& work) { work(); };
    // One finished line of the log.
    std::function<void(const QString& line)> log = [](const QString&) {};
    // Asked between records; true stops the run, keeping what is done.
    std::function<bool()> stop = [] { return false; };
    // Records (or entries) done so far and their number in the step at work.
    std::function<void(int done, int total)> progress = [](int, int) {};
};

namespace DataTools {
// Table changes are applied, and saved once, per this many records.
inline constexpr int BatchSize = 1000;
} // namespace DataTools

/*
 * Plays timelines of changes through RepeatFolding and compares what it reports, passing the time
 * in as milliseconds so that no test waits. The first change is reported on arrival and an equal
 * one inside the 500 ms window is held. A held change comes out later through due, or as
 * reportFirst when a different change arrives.
 */
#include "capture/RepeatFolding.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// One step of a timeline: a change arriving (kind > 0) or the clock checked for a trailing report (kind 0).
struct Step {
    qint64 at;
    int kind;
    const char* path;
};

// What the folding reports along a timeline, as "kind:path" in order.
QStringList Reports(std::initializer_list<Step> steps) {
    RepeatFolding folding;
    QStringList out;
    auto text = [](const RepeatFolding::Change& c) { return QString::number(c.kind) + ':' + c.path1; };
    for (const Step& s : steps) {
        if (s.kind == 0) {
            // Asking too early gives nothing, and a held change is handed out once: in the burst
            // below 499 is silent, 500 reports and 2000 is silent again.
            if (const auto change = folding.due(s.at)) out << text(*change);
            continue;
        }
        const RepeatFolding::Change change{s.kind, QString::fromUtf8(s.path), {}};
        const RepeatFolding::Arrival arrival = folding.arrive(change, s.at);
        // The held change is older than the arriving one, so it has to be written first to keep
        // the order of events.
        if (arrival.reportFirst) out << text(*arrival.reportFirst);
        if (arrival.report) out << text(change);
    }
    return out;
}

} // namespace

TEST(RepeatFolding, FoldsOnlyRepeatsThatArriveTogetherAndReportsTheTrailingOne) {
    // In the last case the repeat at 600 is 200 ms after the held one but 600 ms after the report
    // at 0, so it is reported. A window restarted by each arrival would still hold it.
    const struct {
        const char* name;
        std::initializer_list<Step> steps;
        QStringList expected;
    } cases[] = {
        {"three saves seconds apart: each one", {{0, 1, "a"}, {2000, 1, "a"}, {4000, 1, "a"}}, {"1:a", "1:a", "1:a"}},
        {"a burst of one save: once, no trailing report when nothing was held", {{0, 1, "a"}, {600, 0, ""}}, {"1:a"}},
        {"a repeat within the window is held, then reported once the window passed",
         {{0, 1, "a"}, {100, 1, "a"}, {300, 1, "a"}, {499, 0, ""}, {500, 0, ""}, {2000, 0, ""}},
         {"1:a", "1:a"}},
        {"a held repeat is reported before a different change that follows",
         {{0, 1, "a"}, {100, 1, "a"}, {200, 1, "b"}},
         {"1:a", "1:a", "1:b"}},
        {"names differing only in case are different files",
         {{0, 1, "Report.txt"}, {10, 1, "report.txt"}},
         {"1:Report.txt", "1:report.txt"}},
        {"another kind on the same path is another change", {{0, 1, "a"}, {10, 2, "a"}}, {"1:a", "2:a"}},
        {"the window counts from the last report", {{0, 1, "a"}, {400, 1, "a"}, {600, 1, "a"}}, {"1:a", "1:a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Reports(c.steps), c.expected);
    }
}

TEST(RepeatFolding, TellsHowLongUntilTheTrailingReport) {
    RepeatFolding folding;
    EXPECT_EQ(folding.msUntilDue(0), -1);
    folding.arrive({1, "a", {}}, 1000);
    // The first arrival was reported at once, so nothing is held and the answer stays -1.
    EXPECT_EQ(folding.msUntilDue(1000), -1);
    folding.arrive({1, "a", {}}, 1200);
    // Reported at 1000, the window ends at 1500, which is 300 ms after 1200. At 1700 the result
    // stops at 0 and does not go negative.
    EXPECT_EQ(folding.msUntilDue(1200), 300);
    EXPECT_EQ(folding.msUntilDue(1700), 0);
    EXPECT_TRUE(folding.due(1500).has_value());
    EXPECT_EQ(folding.msUntilDue(1500), -1);
}

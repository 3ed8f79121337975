/*
 * Checks the switch that sets, clears or queries the autostart entry: the second argument turns it
 * on or off, and a true third argument asks for the state instead of changing it.
 */
#include "main/RunAtStartup.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

// Clearing "Start Brimora with the desktop" removes the program's entry whatever it starts.
TEST(RunAtStartup, ClearingRemovesTheEntryWhicheverExecutableItStarts) {
    const struct {
        const char* name;
        QString entry; // the executable the existing entry starts; empty: no entry
        bool removed;
    } cases[] = {
        {"entry of this executable", "/opt/brimora/brimora", true},
        {"entry of a moved or older copy", "/home/u/old copy/brimora", true},
        {"no entry", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        platform.autostartExecutable = c.entry;
        // When clearing, the result tells whether there was an entry to remove.
        EXPECT_EQ(SetRunAtStartup(platform, false, false, "/opt/brimora/brimora", nullptr), c.removed);
        EXPECT_EQ(platform.autostartExecutable, "");
    }
}

TEST(RunAtStartup, QueryTellsWhetherTheEntryStartsThisExecutable) {
    FakePlatform platform;
    platform.autostartExecutable = "/home/u/old copy/brimora";
    // The entry exists but starts another path, so the query says no; setting it then overwrites
    // that path.
    EXPECT_FALSE(SetRunAtStartup(platform, false, true, "/opt/brimora/brimora", nullptr));
    EXPECT_TRUE(SetRunAtStartup(platform, true, false, "/opt/brimora/brimora", nullptr));
    EXPECT_TRUE(SetRunAtStartup(platform, false, true, "/opt/brimora/brimora", nullptr));
}

#pragma once

#include "platform/GlobalHotKey.h"

#include <QList>

// A hot key for tests: records what was grabbed, answers HeldByOther for chosen combinations and
// reports a press when the test calls press().
class FakeGlobalHotKey : public GlobalHotKey {
public:
    // Combinations another program holds.
    QList<HotKeyCombination> heldByOthers;
    // Every grab asked for, in order; ungrabs count as entries with none = true.
    QList<HotKeyCombination> requests;
    // What is grabbed now (none = true when nothing).
    HotKeyCombination grabbed;

    Result grab(const HotKeyCombination& combination) override;
    void ungrab() override;
    // The user pressed the grabbed combination; false when nothing is grabbed.
    bool press();

    // The hot key CreateGlobalHotKey made last.
    static FakeGlobalHotKey* last;
};

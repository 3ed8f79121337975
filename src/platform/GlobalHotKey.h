#pragma once

#include "browse/HotKeyCombination.h"

#include <QObject>
#include <memory>

// One system-wide key combination that reaches the program whatever window has the focus: RegisterHotKey
// on Windows, a passive key grab on the root window here.
class GlobalHotKey : public QObject {
    Q_OBJECT
public:
    enum class Result {
        Grabbed,     // the combination now reaches the program
        NoKey,       // nothing to grab ("++" or a key no keyboard has)
        HeldByOther, // another program holds the combination
        NoDisplay,   // no desktop to grab on (offscreen platform)
    };

    using QObject::QObject;
    ~GlobalHotKey() override = default;

    // Grabs the combination after giving up the one held before.
    virtual Result grab(const HotKeyCombination& combination) = 0;
    // Gives up the combination; nothing when none is held.
    virtual void ungrab() = 0;

signals:
    // The combination was pressed.
    void activated();
};

// The backend linked into this build.
std::unique_ptr<GlobalHotKey> CreateGlobalHotKey();

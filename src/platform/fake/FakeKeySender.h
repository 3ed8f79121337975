#pragma once

#include "platform/KeySender.h"

#include <QStringList>

// Keys and focus for tests: answers what the test set, records every call in order.
class FakeKeySender : public KeySender {
public:
    quint64 focused = 0;
    bool terminal = false;
    // How many ModifiersHeld calls answer true before the keys count as released.
    int modifierPollsHeld = 0;
    QStringList calls;

    quint64 FocusedWindow() override;
    bool SetFocusedWindow(quint64 window) override;
    bool IsTerminalWindow(quint64 window) override;
    bool ModifiersHeld() override;
    void ReleaseModifiers() override;
    bool SendPaste(bool withShift) override;
};

/*
 * Keeps focus and modifier state in plain fields that tests set. Calls that change focus, release
 * keys or paste are logged in order, while the queries leave no entry.
 */
#include "platform/fake/FakeKeySender.h"

quint64 FakeKeySender::FocusedWindow() {
    return focused;
}

bool FakeKeySender::SetFocusedWindow(quint64 window) {
    calls << QStringLiteral("SetFocusedWindow %1").arg(window);
    focused = window;
    return window != 0;
}

bool FakeKeySender::IsTerminalWindow(quint64) {
    return terminal;
}

bool FakeKeySender::ModifiersHeld() {
    // Counts down per call: with 2 set, the answers are true, true, then false.
    if (modifierPollsHeld > 0) {
        --modifierPollsHeld;
        return true;
    }
    return false;
}

void FakeKeySender::ReleaseModifiers() {
    calls << QStringLiteral("ReleaseModifiers");
    modifierPollsHeld = 0;
}

bool FakeKeySender::SendPaste(bool withShift) {
    calls << (withShift ? QStringLiteral("SendPaste Ctrl+Shift+V") : QStringLiteral("SendPaste Ctrl+V"));
    return true;
}

std::unique_ptr<KeySender> CreateKeySender() {
    return std::make_unique<FakeKeySender>();
}

#include "platform/fake/FakeGlobalHotKey.h"

GlobalHotKey::Result FakeGlobalHotKey::grab(const HotKeySpec& spec) {
    ungrab();
    requests << spec;
    if (spec.none || spec.key == 0) return Result::NoKey;
    if (heldByOthers.contains(spec)) return Result::HeldByOther;
    grabbed = spec;
    return Result::Grabbed;
}

void FakeGlobalHotKey::ungrab() {
    if (!grabbed.none) requests << HotKeySpec{};
    grabbed = HotKeySpec{};
}

bool FakeGlobalHotKey::press() {
    if (grabbed.none) return false;
    emit activated();
    return true;
}

std::unique_ptr<GlobalHotKey> CreateGlobalHotKey() {
    return std::make_unique<FakeGlobalHotKey>();
}

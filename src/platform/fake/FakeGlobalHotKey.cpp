#include "platform/fake/FakeGlobalHotKey.h"

FakeGlobalHotKey* FakeGlobalHotKey::last = nullptr;

GlobalHotKey::Result FakeGlobalHotKey::grab(const HotKeyCombination& combination) {
    // Runs before the checks, so a refused grab still loses the earlier combination, and its
    // release is logged before the new request.
    ungrab();
    requests << combination;
    if (combination.none || combination.key == 0) return Result::NoKey;
    if (heldByOthers.contains(combination)) return Result::HeldByOther;
    grabbed = combination;
    return Result::Grabbed;
}

void FakeGlobalHotKey::ungrab() {
    if (!grabbed.none) requests << HotKeyCombination{};
    grabbed = HotKeyCombination{};
}

bool FakeGlobalHotKey::press() {
    if (grabbed.none) return false;
    emit activated();
    return true;
}

std::unique_ptr<GlobalHotKey> CreateGlobalHotKey() {
    auto hotKey = std::make_unique<FakeGlobalHotKey>();
    FakeGlobalHotKey::last = hotKey.get();
    return hotKey;
}

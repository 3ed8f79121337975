/*
 * Links the recording fake in as the desktop launcher, a fresh one per call.
 */
#include "platform/fake/FakeDesktopLauncher.h"

std::unique_ptr<DesktopLauncher> CreateDesktopLauncher() {
    return std::make_unique<FakeDesktopLauncher>();
}

#include "platform/fake/FakePlatform.h"

QString FakePlatform::ForegroundWindowTitle() {
    calls << QStringLiteral("ForegroundWindowTitle");
    return foregroundTitle;
}

QString FakePlatform::ClipboardOwnerAppName() {
    calls << QStringLiteral("ClipboardOwnerAppName");
    return clipboardOwner;
}

QString FakePlatform::ForegroundExeName() {
    calls << QStringLiteral("ForegroundExeName");
    return foregroundExe;
}

bool FakePlatform::ForegroundIsOwnWindow() {
    calls << QStringLiteral("ForegroundIsOwnWindow");
    return foregroundIsOwn;
}

bool FakePlatform::AutostartEnabled(const QString& executable) {
    calls << QStringLiteral("AutostartEnabled");
    // The first test keeps an empty name from matching the empty field that means no entry.
    return !autostartExecutable.isEmpty() && autostartExecutable == executable;
}

// Behaves as the real entry does: enabling writes it; disabling removes an existing entry and reports
// false when there was none.
bool FakePlatform::SetAutostart(const QString& executable, bool enabled, QString* errorText) {
    calls << QStringLiteral("SetAutostart");
    // Logged before the error check, so failed attempts are recorded too.
    autostartWrites << AutostartWrite{executable, enabled};
    if (!autostartError.isEmpty()) {
        if (errorText) *errorText = autostartError;
        return false;
    }
    if (enabled) {
        autostartExecutable = executable;
        return true;
    }
    // Disabling ignores which executable was passed: an entry for "/a" is removed, with true
    // returned, even when "/b" is given.
    const bool existed = !autostartExecutable.isEmpty();
    autostartExecutable.clear();
    return existed;
}

bool FakePlatform::IsWindowCovered(quintptr windowId) {
    calls << QStringLiteral("IsWindowCovered");
    coveredQueries << windowId;
    return covered;
}

std::unique_ptr<Platform> CreatePlatform() {
    return std::make_unique<FakePlatform>();
}

quint64 FakePlatform::ClipboardOwnerWindow() {
    calls << QStringLiteral("ClipboardOwnerWindow");
    return clipboardOwnerWindow;
}

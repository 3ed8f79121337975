#include "platform/Platform.h"

// Placeholder until the X11 backend lands.
namespace {
class X11Platform : public Platform {
public:
    QString ForegroundWindowTitle() override { return {}; }
    QString ClipboardOwnerAppName() override { return QStringLiteral("brimora"); }
    QString ForegroundExeName() override { return {}; }
    bool AutostartEnabled(const QString&) override { return false; }
    bool SetAutostart(const QString&, bool, QString*) override { return false; }
    bool IsWindowCovered(quintptr) override { return false; }
};
} // namespace

std::unique_ptr<Platform> CreatePlatform() { return std::make_unique<X11Platform>(); }

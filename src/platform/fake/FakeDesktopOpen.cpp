#include "platform/fake/FakeDesktopOpen.h"

FakeDesktopOpen* FakeDesktopOpen::last = nullptr;

bool FakeDesktopOpen::OpenUrl(const QUrl& url) {
    openedUrls << url;
    return true;
}

bool FakeDesktopOpen::OpenInTextEditor(const QString& path) {
    editedFiles << path;
    return true;
}

bool FakeDesktopOpen::HasOpenCommand(const QString& extension) {
    return extensionsWithProgram.contains(extension, Qt::CaseInsensitive);
}

std::unique_ptr<DesktopOpen> CreateDesktopOpen() {
    auto opener = std::make_unique<FakeDesktopOpen>();
    FakeDesktopOpen::last = opener.get();
    return opener;
}

#include "platform/fake/FakeDesktopOpen.h"

FakeDesktopOpen* FakeDesktopOpen::last = nullptr;

bool FakeDesktopOpen::OpenUrl(const QUrl& url) {
    if (!programs) return false;
    openedUrls << url;
    opened << (url.isLocalFile() ? QStringLiteral("path ") + url.toLocalFile()
                                 : QStringLiteral("url ") + url.toString());
    return true;
}

bool FakeDesktopOpen::OpenInTextEditor(const QString& path) {
    if (!textEditor) return false;
    editedFiles << path;
    opened << QStringLiteral("editor ") + path;
    return true;
}

bool FakeDesktopOpen::HasOpenCommand(const QString& extension) {
    return extensionsWithProgram.contains(extension, Qt::CaseInsensitive);
}

std::unique_ptr<DesktopOpen> CreateDesktopOpen() {
    auto opener = std::make_unique<FakeDesktopOpen>();
    // Does not own the opener: valid only while the caller keeps it.
    FakeDesktopOpen::last = opener.get();
    return opener;
}

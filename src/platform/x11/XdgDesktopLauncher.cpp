#include "platform/x11/XdgDesktopLauncher.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {
// The desktop file of the default program for a MIME type; empty when there is none.
QString DefaultDesktopFile(const QString& mimeType) {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) return {};
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}
} // namespace

void XdgDesktopLauncher::OpenPath(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void XdgDesktopLauncher::OpenUrl(const QString& url) {
    QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

void XdgDesktopLauncher::OpenInTextEditor(const QString& path) {
    // gtk-launch starts a desktop file with the file as argument; without it, xdg-open picks the program
    // from the file's content, which is the text editor for a text file.
    const QString editor = DefaultDesktopFile(QStringLiteral("text/plain"));
    const QString gtkLaunch = QStandardPaths::findExecutable(QStringLiteral("gtk-launch"));
    if (!editor.isEmpty() && !gtkLaunch.isEmpty() && QProcess::startDetached(gtkLaunch, {editor, path})) return;
    OpenPath(path);
}

bool XdgDesktopLauncher::HasOpenCommand(const QString& extension) {
    if (extension.isEmpty() || extension == QLatin1String(".")) return false;
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x") + extension);
    for (const QMimeType& type : types) {
        if (!DefaultDesktopFile(type.name()).isEmpty()) return true;
    }
    return false;
}

std::unique_ptr<DesktopLauncher> CreateDesktopLauncher() {
    return std::make_unique<XdgDesktopLauncher>();
}

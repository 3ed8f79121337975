/*
 * Opens URLs and files in the desktop's default programs and tells whether such a program exists.
 * DefaultApplication supplies that knowledge by running xdg-mime, which blocks the caller until it
 * ends or times out. OpenUrl asks HasProgramFor before it opens anything, while OpenInTextEditor
 * works down a list of candidates and uses ExecCommand to turn a desktop file into a command.
 * Nothing is kept between calls, so a changed default counts from the next call on.
 */
#include "platform/x11/XdgDesktopOpen.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace {
// Splits an Exec value into words: blanks separate, double quotes group, a backslash escapes.
QStringList SplitExec(const QString& value) {
    QStringList words;
    QString word;
    bool quoted = false;
    // Kept apart from word.isEmpty() so that a quoted empty argument survives: a "" b gives three
    // words, while a run of blanks gives none.
    bool inWord = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash that ends the value has nothing to escape and is kept as an ordinary
        // character.
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            word += value[++i];
            inWord = true;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inWord = true;
        } else if (c.isSpace() && !quoted) {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words << word;
    return words;
}

// Checks for the program first, so an empty command or a missing program returns false and the
// caller can try its next candidate. The arguments go over as a list without a shell, so a path
// with blanks stays one argument.
bool StartDetached(const QStringList& command) {
    if (command.isEmpty() || QStandardPaths::findExecutable(command.first()).isEmpty()) return false;
    return QProcess::startDetached(command.first(), command.mid(1));
}

QString Terminal() {
    for (const char* name : {"x-terminal-emulator", "xterm"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found;
    }
    return {};
}
} // namespace

QStringList XdgDesktopOpen::ExecCommand(const QString& desktopFileText, const QString& path) {
    bool inEntry = false;
    for (const QString& raw : desktopFileText.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header ends the entry, so the Exec line of a [Desktop Action ...]
            // group is never taken for the main command.
            inEntry = line == QLatin1String("[Desktop Entry]");
        } else if (inEntry && line.startsWith(QLatin1String("Exec="))) {
            QStringList command;
            bool pathGiven = false;
            for (const QString& word : SplitExec(line.mid(5))) {
                if (word == QLatin1String("%f") || word == QLatin1String("%F") || word == QLatin1String("%u") ||
                    word == QLatin1String("%U")) {
                    command << path;
                    pathGiven = true;
                } else if (word.size() == 2 && word.startsWith(QLatin1Char('%'))) {
                    continue; // %i, %c, %k and the deprecated codes
                } else {
                    command << word;
                }
            }
            // A program whose Exec line has no file code still gets the file: "mousepad" with
            // /tmp/a.txt becomes mousepad /tmp/a.txt. An empty command stays empty, so that the
            // path is never run as the program.
            if (!pathGiven && !command.isEmpty()) command << path;
            return command;
        }
    }
    return {};
}

QString XdgDesktopOpen::DefaultApplication(const QString& mimeType) {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // Also false when xdg-mime could not be started, so failure, timeout and "no default" all end
    // as an empty string. A hanging query costs about four seconds at most.
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

bool XdgDesktopOpen::HasProgramFor(const QUrl& url) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) return true;
    QStringList types;
    if (url.isLocalFile()) {
        const QFileInfo info(url.toLocalFile());
        if (info.isDir()) {
            types << QStringLiteral("inode/directory");
        } else {
            const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
            // The ancestors let a general program count for a special type: a C++ source also
            // matches through text/plain. The file's own type is asked first, and each type asked
            // costs one xdg-mime run.
            types << type.name() << type.allAncestors();
        }
    } else {
        types << QStringLiteral("x-scheme-handler/") + url.scheme();
    }
    for (const QString& type : std::as_const(types))
        if (!DefaultApplication(type).isEmpty()) return true;
    return false;
}

bool XdgDesktopOpen::OpenUrl(const QUrl& url) {
    return HasProgramFor(url) && QDesktopServices::openUrl(url);
}

bool XdgDesktopOpen::OpenInTextEditor(const QString& path) {
    const QString terminal = Terminal();
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        // The variable may hold arguments as well: "vim -n" becomes two words, and only the first
        // is looked up as a program.
        const QStringList editor = SplitExec(qEnvironmentVariable(variable));
        if (!editor.isEmpty() && !terminal.isEmpty() && !QStandardPaths::findExecutable(editor.first()).isEmpty())
            return QProcess::startDetached(terminal, QStringList{QStringLiteral("-e")} + editor + QStringList{path});
    }
    const QString application = DefaultApplication(QStringLiteral("text/plain"));
    if (!application.isEmpty()) {
        // xdg-mime gives only a file name such as org.gnome.gedit.desktop; locate finds it in the
        // applications directories, or returns an empty string, which skips this candidate.
        const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, application);
        QFile desktopFile(file);
        if (!file.isEmpty() && desktopFile.open(QIODevice::ReadOnly) &&
            StartDetached(ExecCommand(QString::fromUtf8(desktopFile.readAll()), path)))
            return true;
    }
    for (const char* editor : {"mousepad", "gedit", "kate"})
        if (StartDetached({QString::fromLatin1(editor), path})) return true;
    return false;
}

bool XdgDesktopOpen::HasOpenCommand(const QString& extension) {
    if (extension.isEmpty() || extension == QLatin1String(".")) return false;
    // Only the name is matched, so no such file has to exist. The extension must bring its dot:
    // ".txt" is looked up as "file.txt".
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("file") + extension, QMimeDatabase::MatchExtension);
    // The MIME database answers an unknown extension with its default type, which says nothing
    // about the extension and so counts as no program.
    if (!type.isValid() || type.isDefault()) return false;
    return !DefaultApplication(type.name()).isEmpty();
}

std::unique_ptr<DesktopOpen> CreateDesktopOpen() { return std::make_unique<XdgDesktopOpen>(); }

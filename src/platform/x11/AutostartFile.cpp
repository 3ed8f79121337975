/*
 * Turns an executable path into the Exec line of an autostart entry and reads such a line back to
 * tell whether it starts that executable. Two layers of escaping are involved: argument quoting
 * inside, string escapes outside. Writing applies them in that order and reading undoes them in
 * reverse, so a change to one direction needs its counterpart in the other.
 */
#include "platform/x11/AutostartFile.h"

#include "common/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Characters that make an Exec argument need double quotes.
const QString kReservedCharacters = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
// Characters that take a backslash inside double quotes.
const QString kQuotedEscapes = QStringLiteral("\"`$\\");

// The escapes every desktop entry string value uses (\s \n \t \r \\).
QString UnescapeString(const QString& value) {
    QString result;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        // An unknown escape keeps its backslash, which leaves a pair such as \$ for ExecArguments
        // to resolve.
        const QChar next = value[++i];
        if (next == 's')
            result += ' ';
        else if (next == 'n')
            result += '\n';
        else if (next == 't')
            result += '\t';
        else if (next == 'r')
            result += '\r';
        else if (next == '\\')
            result += '\\';
        else
            result += QStringLiteral("\\") + next;
    }
    return result;
}

QString EscapeString(const QString& text) {
    QString result;
    for (const QChar c : text) {
        if (c == '\\')
            result += QStringLiteral("\\\\");
        else if (c == '\n')
            result += QStringLiteral("\\n");
        else if (c == '\t')
            result += QStringLiteral("\\t");
        else if (c == '\r')
            result += QStringLiteral("\\r");
        else
            result += c;
    }
    return result;
}
} // namespace

AutostartFile::AutostartFile()
    : AutostartFile(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                    QStringLiteral("/autostart/brimora.desktop")) {}

AutostartFile::AutostartFile(const QString& path) : m_path(path) {}

bool AutostartFile::Starts(const QString& executable) const {
    const QString value = ReadExecValue();
    // The whole list is compared, so an entry with an extra argument does not match.
    return !value.isEmpty() && ExecArguments(value) == QStringList{executable};
}

bool AutostartFile::Write(const QString& executable, QString* errorText) const {
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) return false;
    // The value goes in with a single arg call. A second one chained after it would also replace a
    // "%1" that came from the path.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Brimora\n"
                                        "Comment=Clipboard history\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(ExecValue(executable));
    return SafeWrite(m_path, text.toUtf8(), errorText);
}

bool AutostartFile::Remove(QString* errorText) const {
    // A file without an Exec value counts as no entry: it stays in place and errorText is not
    // touched.
    if (ReadExecValue().isEmpty()) return false;
    QFile file(m_path);
    if (!file.remove()) {
        if (errorText) *errorText = QStringLiteral("Cannot delete %1: %2").arg(m_path, file.errorString());
        return false;
    }
    return true;
}

QString AutostartFile::ExecValue(const QString& executable) {
    // Decided over the whole path first, because the quotes enclose all of it and the escapes
    // below depend on them.
    bool quoted = false;
    for (const QChar c : executable)
        quoted = quoted || kReservedCharacters.contains(c);
    QString argument;
    for (const QChar c : executable) {
        if (quoted && kQuotedEscapes.contains(c)) argument += '\\';
        argument += c;
        // A single percent sign starts a field code in an Exec line, so a literal one is doubled:
        // /opt/50% becomes /opt/50%%.
        if (c == '%') argument += '%';
    }
    if (quoted) argument = '"' + argument + '"';
    // Comes last, so backslashes added above are doubled as well: /a b$ becomes "/a b\$" and then
    // "/a b\\$".
    return EscapeString(argument);
}

QStringList AutostartFile::ExecArguments(const QString& value) {
    const QString command = UnescapeString(value);
    QStringList arguments;
    QString argument;
    // Kept apart from the text so that a pair of quotes with nothing between them still yields an
    // empty argument.
    bool inArgument = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command[i];
        // Null at the end of the text, so a final backslash or percent sign is taken literally.
        const QChar next = i + 1 < command.size() ? command[i + 1] : QChar();
        if (!inQuotes && (c == ' ' || c == '\t' || c == '\n')) {
            if (inArgument) arguments << argument;
            argument.clear();
            inArgument = false;
            continue;
        }
        inArgument = true;
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (inQuotes && c == '\\' && kQuotedEscapes.contains(next)) {
            argument += next;
            ++i;
        } else if (c == '%' && next == '%') {
            argument += '%';
            ++i;
        } else {
            argument += c;
        }
    }
    // The last argument has no blank after it to end it.
    if (inArgument) arguments << argument;
    return arguments;
}

QString AutostartFile::ReadExecValue() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    // An Exec key in another group, such as a desktop action, must not be taken for the program's
    // own.
    bool inMainGroup = false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& rawLine : lines) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (inMainGroup && equals > 0 && line.left(equals).trimmed() == QStringLiteral("Exec"))
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

#include "settings/SettingsFile.h"

#include "common/SafeWrite.h"
#include "settings/Cipher.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

QByteArray EncodeSettingsText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        bytes.append(static_cast<char>(u & 0xFF));
        bytes.append(static_cast<char>(u >> 8));
    }
    return bytes;
}

bool DecodeSettingsText(const QByteArray& plain, QStringList* lines) {
    if (plain.size() < 2 || plain.size() % 2 != 0 || static_cast<unsigned char>(plain[0]) != 0xFF ||
        static_cast<unsigned char>(plain[1]) != 0xFE)
        return false;
    QString text;
    text.reserve((plain.size() - 2) / 2);
    for (qsizetype i = 2; i + 1 < plain.size(); i += 2) {
        const char16_t u = static_cast<unsigned char>(plain[i]) | (static_cast<unsigned char>(plain[i + 1]) << 8);
        if (u == 0)
            return false; // a settings text never holds NUL: these are not our bytes
        text.append(QChar(u));
    }
    if (!text.isEmpty() && !text.endsWith(QStringLiteral("\r\n")))
        return false; // every line ends with CR LF: anything else was cut short
    QStringList out = text.split(QStringLiteral("\r\n"));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    *lines = out;
    return true;
}

SettingsReadResult ReadSettingsFile(const QString& path, bool keepAside) {
    SettingsReadResult result;
    QFile file(path);
    if (!file.exists())
        return result;
    result.existed = true;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return result;
    }
    const QByteArray plain = DecryptBytes(file.readAll());
    file.close();
    if (DecodeSettingsText(plain, &result.lines))
        return result;

    result.lines.clear();
    if (!keepAside) {
        result.error = QStringLiteral("The settings file %1 is damaged.").arg(path);
        return result;
    }
    result.keptAsidePath =
        path + QStringLiteral(".broken-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QFile::rename(path, result.keptAsidePath);
    result.error = QStringLiteral("The settings file %1 is damaged; it was kept as %2 and defaults are used.")
                       .arg(path, result.keptAsidePath);
    return result;
}

bool WriteSettingsFile(const QStringList& lines, const QString& path, QString* errorText) {
    // Owner-only: the file may hold the mail password and the access token.
    return SafeWrite(path, EncryptBytes(EncodeSettingsText(lines)), errorText, true);
}

bool SaveSettings(const QString& folder, const IniObject& settings, QString* errorText) {
    return WriteSettingsFile(settings.lines(), folder + QStringLiteral("BrimoraSettings.stm"), errorText);
}

SettingsReadResult LoadSettings(const QString& path, IniObject& settings) {
    SettingsReadResult result = ReadSettingsFile(path);
    settings.setLines(result.lines);
    return result;
}

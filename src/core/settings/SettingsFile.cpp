#include "settings/SettingsFile.h"

#include "common/SafeWrite.h"
#include "i18n/Translator.h"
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

bool DecodeSettingsText(const QByteArray& plain, QStringList* lines, int* skippedLines) {
    if (skippedLines) *skippedLines = 0;
    if (plain.size() < 2 || plain.size() % 2 != 0 || static_cast<unsigned char>(plain[0]) != 0xFF ||
        static_cast<unsigned char>(plain[1]) != 0xFE)
        return false;
    QString text;
    text.reserve((plain.size() - 2) / 2);
    for (qsizetype i = 2; i + 1 < plain.size(); i += 2) {
        const char16_t u = static_cast<unsigned char>(plain[i]) | (static_cast<unsigned char>(plain[i + 1]) << 8);
        text.append(QChar(u));
    }
    if (!text.isEmpty() && !text.endsWith(QStringLiteral("\r\n")))
        return false; // every line ends with CR LF: anything else was cut short
    QStringList out = text.split(QStringLiteral("\r\n"));
    if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    // A settings text never holds NUL. A line that does (a NUL once typed into a field) is skipped alone, so
    // its key reads its default and every other setting stays; a damaged section line takes its keys along,
    // as they would otherwise join the section before it.
    lines->clear();
    bool inDamagedSection = false;
    for (const QString& line : std::as_const(out)) {
        const bool damaged = line.contains(QChar(0));
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) inDamagedSection = damaged;
        if (damaged || inDamagedSection) {
            if (skippedLines) ++*skippedLines;
            continue;
        }
        lines->append(line);
    }
    return true;
}

SettingsReadResult ReadSettingsFile(const QString& path, bool keepAside) {
    SettingsReadResult result;
    QFile file(path);
    if (!file.exists()) return result;
    result.existed = true;
    // A file that exists but cannot be read (permissions, an I/O error, too many open files) may be whole:
    // it is kept aside like a damaged one, so the next save cannot write over it.
    QString unreadable;
    QByteArray bytes;
    if (!file.open(QIODevice::ReadOnly)) {
        unreadable = file.errorString();
    } else {
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError || bytes.size() != file.size())
            unreadable = file.errorString().isEmpty() ? Tr("the file could not be read whole") : file.errorString();
        file.close();
    }
    if (unreadable.isEmpty() && DecodeSettingsText(DecryptBytes(bytes), &result.lines, &result.skippedLines))
        return result;

    result.lines.clear();
    // Whole sentences, each translated as a whole: what is wrong, and what was done about it.
    const bool damaged = unreadable.isEmpty();
    if (!keepAside) {
        result.error = damaged ? Tr("The settings file %1 is damaged.").arg(path)
                               : Tr("The settings file %1 cannot be read (%2).").arg(path, unreadable);
        return result;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".broken-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".broken-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, aside)) {
        result.error =
            damaged
                ? Tr("The settings file %1 is damaged; defaults are used and the file is not written over.").arg(path)
                : Tr("The settings file %1 cannot be read (%2); defaults are used and the file is not written "
                     "over.")
                      .arg(path, unreadable);
        return result;
    }
    result.keptAsidePath = aside;
    result.error =
        damaged ? Tr("The settings file %1 is damaged; it was kept as %2 and defaults are used.").arg(path, aside)
                : Tr("The settings file %1 cannot be read (%2); it was kept as %3 and defaults are used.")
                      .arg(path, unreadable, aside);
    return result;
}

bool WriteSettingsFile(const QStringList& lines, const QString& path, QString* errorText) {
    // Never over a file that is there but cannot be read: it was not loaded, so writing would lose it.
    QFile existing(path);
    if (existing.exists() && !existing.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = Tr("Cannot write %1: the file there cannot be read (%2), so it is not written over.")
                             .arg(path, existing.errorString());
        return false;
    }
    existing.close();
    // Owner-only, as every file SafeWrite makes: the file may hold the mail password and the access token.
    return SafeWrite(path, EncryptBytes(EncodeSettingsText(lines)), errorText);
}

bool SaveSettings(const QString& folder, const IniObject& settings, QString* errorText) {
    return WriteSettingsFile(settings.lines(), folder + QStringLiteral("BrimoraSettings.stm"), errorText);
}

SettingsReadResult LoadSettings(const QString& path, IniObject& settings) {
    SettingsReadResult result = ReadSettingsFile(path);
    settings.setLines(result.lines);
    return result;
}

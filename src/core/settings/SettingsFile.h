#pragma once

#include "settings/IniObject.h"

#include <QString>
#include <QStringList>

// "BrimoraSettings.stm": the INI text as UTF-16LE with a byte-order mark, CR LF line ends, enciphered
// byte for byte, so the file is exactly as long as the plain text.
struct SettingsReadResult {
    QStringList lines;
    bool existed = false;
    // Set when the file was unreadable or not a settings file; it was renamed to keptAsidePath.
    QString error;
    QString keptAsidePath;
    // Damaged lines (holding a NUL) that were left out; their keys read their defaults.
    int skippedLines = 0;
};

// Reads and deciphers a settings file. A file that is not a valid settings file reads as empty and, when
// keepAside is set (loading the settings to use them), is renamed aside so the next save cannot overwrite it.
SettingsReadResult ReadSettingsFile(const QString& path, bool keepAside = true);
bool WriteSettingsFile(const QStringList& lines, const QString& path, QString* errorText = nullptr);

QByteArray EncodeSettingsText(const QStringList& lines);
// False when the bytes are not UTF-16LE text with its byte-order mark. Damaged lines are left out and
// counted in skippedLines.
bool DecodeSettingsText(const QByteArray& plain, QStringList* lines, int* skippedLines = nullptr);

// Writes the object to folder + "BrimoraSettings.stm".
bool SaveSettings(const QString& folder, const IniObject& settings, QString* errorText = nullptr);
// Replaces the object's content by the file's; a missing or broken file leaves it empty.
SettingsReadResult LoadSettings(const QString& path, IniObject& settings);

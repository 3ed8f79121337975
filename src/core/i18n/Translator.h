#pragma once

#include "i18n/LanguageFile.h"

#include <QString>
#include <functional>

// Translates the program's English texts into the selected language: with the language "English" (or none)
// every text stays as it is and no file is read; otherwise the texts come from the settings folder's file
// language + ".clf". The file is parsed once and kept while it stays the same file on disk (its size,
// modification and change times and inode), so each text costs a lookup, not a read, with the results of
// reading it every time.
class Translator {
public:
    // Where the language files lie and which language is selected, asked at each translation: both change
    // with the data folder in use and the Language setting.
    Translator(std::function<QString()> settingsFolder, std::function<QString()> language);

    QString translate(const QString& text);
    // The file of the selected language, or empty for English.
    QString languageFilePath() const;
    // How often a file was read (tests).
    int reads() const { return m_reads; }

private:
    const LanguageFile& current();

    std::function<QString()> m_settingsFolder;
    std::function<QString()> m_language;
    LanguageFile m_file;
    QString m_path;
    QByteArray m_stamp; // what identifies the parsed file's state on disk; empty when there was no file
    int m_reads = 0;
};

// The process's translator (the main window installs it; nullptr leaves every text in English).
void InstallTranslator(Translator* translator);
// TranslateText: a text of the program in the selected language. Punctuation such as "?" or "..." is
// appended by the caller after translating.
QString TranslateText(const QString& text);

// The markers of the program's user-interface texts, the English keys of their translations. The shipped
// language files are checked against every literal so marked (tests/i18n):
// - UiText("Save"): a text shown in a window; TranslateForm translates it when it walks the window.
// - Tr("Saved"): the text in the selected language now (TranslateText of the literal), for messages, status
//   texts and whatever is shown after the window was translated.
#define UiText(text) QStringLiteral(text)
#define Tr(text) TranslateText(QStringLiteral(text))

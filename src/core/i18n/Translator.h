#pragma once

#include "i18n/LanguageFile.h"

#include <QMutex>
#include <QString>
#include <functional>
#include <memory>

class QThread;

// Translates the program's English texts into the selected language: with the language "English" (or none)
// every text stays as it is and no file is read; otherwise the texts come from the settings folder's file
// language + ".clf". The file is parsed once and kept while it stays the same file on disk (its size,
// modification and change times and inode), so each text costs a lookup, not a read, with the results of
// reading it every time.
//
// Texts may be translated on any thread (a preview or a conversion composes its texts on a worker). Only the
// thread that made the translator asks for the folder and the language and reads files; other threads use
// the table it found last, which it renews at each of its own translations and at refresh.
class Translator {
public:
    // Where the language files lie and which language is selected, asked at each translation on the
    // translator's own thread: both change with the data folder in use and the Language setting.
    Translator(std::function<QString()> settingsFolder, std::function<QString()> language);

    QString translate(const QString& text);
    // Takes the selected language's table now, so that other threads translate with it: after the language
    // or the data folder changed. Does nothing on another thread.
    void refresh();
    // The file of the selected language, or empty for English.
    QString languageFilePath() const;
    // How often a file was read (tests).
    int reads() const { return m_reads; }

private:
    // The table of the selected language as it is on disk now (the translator's own thread only).
    std::shared_ptr<const LanguageFile> current();

    std::function<QString()> m_settingsFolder;
    std::function<QString()> m_language;
    QThread* m_home;
    std::shared_ptr<const LanguageFile> m_file;
    QMutex m_sharedLock; // guards m_shared, the table other threads use
    std::shared_ptr<const LanguageFile> m_shared;
    QString m_path;
    QByteArray m_stamp; // what identifies the parsed file's state on disk; empty when there was no file
    int m_reads = 0;
};

// The process's translator (the main window installs it; nullptr leaves every text in English). Install it
// before threads that translate start, and remove it only once they ended or no longer translate.
void InstallTranslator(Translator* translator);
// TranslateText: a text of the program in the selected language, on any thread. Punctuation such as "?" or
// "..." is appended by the caller after translating.
QString TranslateText(const QString& text);

// The markers of the program's user-interface texts, the English keys of their translations. The shipped
// language files are checked against every literal so marked (tests/i18n):
// - UiText("Save"): a text shown in a window; TranslateForm translates it when it walks the window.
// - Tr("Saved"): the text in the selected language now (TranslateText of the literal), for messages, status
//   texts and whatever is shown after the window was translated.
#define UiText(text) QStringLiteral(text)
#define Tr(text) TranslateText(QStringLiteral(text))

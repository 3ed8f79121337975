/*
 * Checks three steps of showing the program in another language: parsing a translation file,
 * looking texts up through a Translator, and deciding what a choice in the language box leads to.
 * LanguageFile is fed bytes directly, while the Translator tests use .clf files in a temporary
 * folder and two callbacks that give the folder and the current language. TranslateText goes
 * through one process-wide translator, so a test that installs its local one has to set it back to
 * null before that object is destroyed.
 */
#include "i18n/LanguageChoice.h"
#include "i18n/LanguageFile.h"
#include "i18n/Translator.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {
// Truncation makes a second call replace the whole text, which the tests use to change a language
// file while the translator runs. The QFile closes as it goes out of scope, so readers see the
// complete file once this returns.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
QByteArray Utf16WithMark(const QString& text) {
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE") + QByteArray(utf16(text));
}
} // namespace

TEST(LanguageFile, LookupCases) {
    // Save stands in three places here: under [Other], in the first [Strings], and again there in
    // small letters. The expected Speichern shows that the section counts and that the first of
    // two keys equal but for case wins.
    const QByteArray german = "[Other]\nSave=Falsch\n"
                              "[Strings]\r\n"
                              "Save=Speichern\r\n"
                              "  Copy To Clipboard  =  In die Zwischenablage  \r\n"
                              "Delete Selected=\"Auswahl l\xC3\xB6schen\"\n"
                              "save=Zweiter Eintrag\n"
                              "Not Translated=\n"
                              "Empty Value\n"
                              "[strings]\nToday=Zweite Sektion\n";
    // The garbage row passes its length of 9 because the data begins with a zero byte, at which a
    // plain C string would end. In the Latin-1 row the byte E9 is followed by a line break, which
    // is not a valid UTF-8 sequence, so it is read as é.
    const struct {
        const char* what;
        QByteArray file;
        QString text;
        QString expected;
    } cases[] = {
        {"a key", german, "Save", "Speichern"},
        {"a key in other letter case", german, "SAVE", "Speichern"},
        {"blanks around the key and the value", german, "Copy To Clipboard", "In die Zwischenablage"},
        {"blanks around the text asked for", german, " Copy To Clipboard ", "In die Zwischenablage"},
        {"quotes around the value, UTF-8 letters", german, "Delete Selected", "Auswahl löschen"},
        {"no key", german, "Settings", "Settings"},
        {"a key of another section", german, "Falsch", "Falsch"},
        {"the second Strings section is not read", german, "Today", "Today"},
        {"an entry without a translation stays English", german, "Not Translated", "Not Translated"},
        {"an empty text is never looked up", german, "", ""},
        {"no section Strings", "[General]\nSave=Speichern\n", "Save", "Save"},
        {"UTF-8 with its byte-order mark", "\xEF\xBB\xBF[Strings]\nSave=Guardar\n", "Save", "Guardar"},
        {"UTF-16 LE with its mark", Utf16WithMark("[Strings]\r\nDelete=Eliminar \u00e9\r\n"), "Delete", "Eliminar é"},
        {"bytes that are not UTF-8 read as Latin-1", "[Strings]\nDelete=Eliminar \xE9\n", "Delete", "Eliminar é"},
        {"garbage", QByteArray("\x00\xFF[=]\n=\n[", 9), "Save", "Save"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageFile::Parse(c.file).translate(c.text), c.expected) << c.what;
}

TEST(Translator, ReadsTheSelectedLanguagesFileOnceWhileItStaysTheSame) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    QString language = "English";
    Translator translator([&] { return folder; }, [&] { return language; });

    // English reads no file, even when a file of that name exists.
    Write(folder + "English.clf", "[Strings]\nSave=Not English\n");
    EXPECT_EQ(translator.translate("Save"), "Save");
    EXPECT_EQ(translator.reads(), 0);

    // A language without its file leaves every text in English.
    language = "German";
    EXPECT_EQ(translator.translate("Save"), "Save");
    EXPECT_EQ(translator.reads(), 0);

    Write(folder + "German.clf", "[Strings]\nSave=Speichern\nOpen=Öffnen\n");
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(translator.translate(i % 2 ? "Save" : "Open"), i % 2 ? "Speichern" : "Öffnen");
    EXPECT_EQ(translator.reads(), 1);

    // Changed on disk while running, to a file of the same size: the new texts show at once.
    Write(folder + "German.clf", "[Strings]\nSave=Sichern!!\nOpen=Öffnen\n");
    // Sichern!! and Speichern are both 9 characters long, so a comparison of file sizes alone
    // would miss this change.
    EXPECT_EQ(translator.translate("Save"), "Sichern!!");
    EXPECT_EQ(translator.reads(), 2);
    // Removed: English again.
    QFile::remove(folder + "German.clf");
    EXPECT_EQ(translator.translate("Save"), "Save");

    // Another language: its own file.
    Write(folder + "Spanish.clf", "[Strings]\nSave=Guardar\n");
    language = "Spanish";
    EXPECT_EQ(translator.translate("Save"), "Guardar");

    // The process-wide routine goes through the installed translator.
    EXPECT_EQ(TranslateText("Save"), "Save");
    // The pointer is to a local object, so the call with null at the end of the test has to come
    // before that object is destroyed.
    InstallTranslator(&translator);
    EXPECT_EQ(TranslateText("Save"), "Guardar");
    InstallTranslator(nullptr);
}

// A worker translates with the table of the language chosen on the translator's thread, and never asks for
// the folder or the language itself (they live in the window's settings, which only its thread may read).
TEST(Translator, OtherThreadsTranslateWithTheLanguageChosenLast) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    Write(folder + "German.clf", "[Strings]\nSave=Speichern\n");
    Write(folder + "Spanish.clf", "[Strings]\nSave=Guardar\n");
    QString language = "German";
    QThread* const home = QThread::currentThread();
    std::atomic_int askedElsewhere{0};
    const auto asked = [&] {
        if (QThread::currentThread() != home) ++askedElsewhere;
    };
    Translator translator(
        [&] {
            asked();
            return folder;
        },
        [&] {
            asked();
            return language;
        });
    InstallTranslator(&translator);
    const auto onWorker = [](const QString& text) {
        QString result;
        std::thread([&] { result = TranslateText(text); }).join();
        return result;
    };

    EXPECT_EQ(onWorker("Save"), "Save") << "nothing chosen on the translator's thread yet: English";
    // refresh, called on the translator's own thread, is what makes a new language visible to
    // workers; before the first call they get English.
    translator.refresh();
    EXPECT_EQ(onWorker("Save"), "Speichern");
    language = "Spanish";
    translator.refresh();
    EXPECT_EQ(onWorker("Save"), "Guardar");

    // Workers translating while the language goes back and forth see one table or the other, never a torn one.
    std::atomic_bool stop{false};
    std::atomic_int odd{0};
    std::thread worker([&] {
        while (!stop)
            if (const QString t = TranslateText("Save"); t != "Speichern" && t != "Guardar") ++odd;
    });
    // Each turn switches the language and then rewrites that language's file with the same
    // translation. Later refreshes so meet both another language and a freshly written file, while
    // the two valid answers stay Speichern and Guardar.
    for (int i = 0; i < 200; ++i) {
        language = i % 2 ? "Spanish" : "German";
        translator.refresh();
        Write(folder + language + ".clf", i % 2 ? "[Strings]\nSave=Guardar\n" : "[Strings]\nSave=Speichern\n");
    }
    // The worker loops until it sees this flag, so join would never return without it. The
    // translator is uninstalled after the join, because the worker calls TranslateText until then.
    stop = true;
    worker.join();
    InstallTranslator(nullptr);
    EXPECT_EQ(odd, 0);
    EXPECT_EQ(askedElsewhere, 0);
}

TEST(LanguageChoice, WhatChoosingALanguageDoes) {
    using A = LanguageChoice::Action;
    const QString restart = "Please restart Brimora to switch back to English";
    const QString missing = "Translation file does not exist, switching back to English";
    // chosen is what the box holds and selected the language in use. When German has no file the
    // result is English either way, but the action differs: with English in use nothing has to be
    // switched and the box alone is corrected, with Spanish in use the program goes back to
    // English.
    const struct {
        const char* chosen;
        const char* selected;
        bool fileExists;
        A action;
        const char* language;
        bool boxShowsEnglish;
        QString status;
    } cases[] = {
        {"German", "English", true, A::Switch, "German", false, {}},
        {" German ", "Spanish", true, A::Switch, "German", false, {}},
        {"", "German", false, A::Nothing, "German", false, {}},
        {"English", "English", false, A::Nothing, "English", false, {}},
        {"English", "", false, A::Nothing, "English", false, {}},
        {"English", "German", false, A::BackToEnglish, "English", false, restart},
        {"English", "German", true, A::BackToEnglish, "English", false, restart}, // an English.clf is never read
        {"German", "English", false, A::Nothing, "English", true, missing},
        {"German", "Spanish", false, A::BackToEnglish, "English", true, missing},
    };
    for (const auto& c : cases) {
        const LanguageChoice choice = LanguageChoice::For(c.chosen, c.selected, c.fileExists);
        const std::string what = std::string(c.chosen) + " while " + c.selected;
        EXPECT_EQ(choice.action, c.action) << what;
        EXPECT_EQ(choice.language, c.language) << what;
        EXPECT_EQ(choice.boxShowsEnglish, c.boxShowsEnglish) << what;
        EXPECT_EQ(choice.status, c.status) << what;
    }
}

TEST(LanguageChoice, TheBoxListsEnglishThenTheInstalledFiles) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    for (const char* name : {"Spanish.clf", "German.clf", "English.clf", "notes.txt"})
        Write(folder + name, "[Strings]\n");
    // A folder with the right ending must not be offered as a language. English.clf above must not
    // add a second English either, as that entry heads the list without a file.
    QDir().mkpath(folder + "Folder.clf");
    EXPECT_EQ(InstalledLanguages(folder), QStringList({"English", "German", "Spanish"}));
    EXPECT_EQ(InstalledLanguages(folder + "missing/"), QStringList({"English"}));
}

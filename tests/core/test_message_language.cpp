/*
 * Provokes failures and asks a start-up question while a translator is installed, and compares the
 * composed texts with the translations. Each test writes a small language file into a temporary
 * folder, gives a Translator the folder and the language through two callbacks, and hands it to
 * InstallTranslator, which the code under test then uses. The translator is a local object, so
 * each test installs nullptr before it goes out of scope.
 */
#include "common/AppFolders.h"
#include "i18n/TranslationServer.h"
#include "i18n/Translator.h"
#include "repository/ItemStorageConversion.h"
#include "settings/ItemStorageFormQuestion.h"
#include "settings/SettingsFile.h"
#include "sharing/FacebookApi.h"
#include "sharing/FacebookClient.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Returns void because ASSERT_TRUE needs that to leave a function. A failed open is recorded as a
// failure, but the calling test goes on. The QFile closes at the end, so the bytes are on disk
// before the caller reads them.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

// What the program's own code says when something fails (and shows in a message or the status bar) comes in
// the selected language: the reasons are composed in it, wherever they are shown.
TEST(MessageLanguage, TheReasonsOfFailuresComeInTheSelectedLanguage) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    // Left of the "=" stands the English text as the program composes it, placeholders included,
    // and right of it the translation; a key that differs from the program's text finds no match.
    // A literal is split after a hex escape where the next letter is a hex digit: "\xA4" followed
    // directly by "digt" would be read as one longer escape.
    WriteFile(folder + "German.clf",
              "[Strings]\n"
              "Cannot write %1: %2 (%3)=%1 kann nicht geschrieben werden: %2 (%3)\n"
              "creating a temporary file=beim Anlegen einer tempor\xC3\xA4ren Datei\n"
              "The settings file %1 is damaged.=Die Einstellungsdatei %1 ist besch\xC3\xA4"
              "digt.\n"
              "Brimora cannot create its data folder %1.=Brimora kann seinen Datenordner %1 nicht anlegen.\n"
              "The picture %1 cannot be read: %2=Das Bild %1 kann nicht gelesen werden: %2\n"
              "The sign-in did not hand back a usable token.=Die Anmeldung hat keinen brauchbaren "
              "Zugangsschl\xC3\xBCssel zur\xC3\xBC"
              "ckgegeben.\n"
              "The server's list holds an empty language name.=Die Liste des Servers enth\xC3\xA4lt einen leeren "
              "Sprachnamen.\n");
    // The first callback holds `folder` by reference, which works because `folder` is declared
    // earlier and so destroyed later.
    Translator translator([&] { return folder; }, [] { return QStringLiteral("German"); });
    InstallTranslator(&translator);
    WriteFile(folder + "damaged.stm", "not a settings file");
    // A plain file cannot have a folder below it, so creating blocked/data/ fails for every user,
    // root included.
    WriteFile(folder + "blocked", "a file where a folder should be");

    const struct {
        const char* what;
        std::function<QString()> message;
        QString expectedStart; // the message begins so; what follows is the system's own reason
    } cases[] = {
        {"a settings save into a folder that is not there",
         [&] {
             // EXPECT rather than ASSERT, which would not compile in a lambda that returns a
             // QString; the message is also returned when the expectation fails.
             QString error;
             EXPECT_FALSE(SaveSettings(folder + "gone/", IniObject(), &error));
             return error;
         },
         folder + "gone/BrimoraSettings.stm kann nicht geschrieben werden: "},
        {"a damaged settings file", [&] { return ReadSettingsFile(folder + "damaged.stm", false).error; },
         QString::fromUtf8("Die Einstellungsdatei %1damaged.stm ist besch\u00e4digt.").arg(folder)},
        {"a data folder that cannot be made",
         [&] {
             QString error;
             EXPECT_FALSE(CreateDataFolders(Folders::ForAppFolder(folder + "blocked/"), &error));
             return error;
         },
         "Brimora kann seinen Datenordner " + folder + "blocked/data/ nicht anlegen."},
        {"a picture to share that cannot be read",
         [&] { return FacebookClient(FacebookEndpoints()).PostPhoto("token", folder + "gone.jpg").error; },
         "Das Bild " + folder + "gone.jpg kann nicht gelesen werden: "},
        {"a sign-in without a usable token",
         [] { return ParseSignInRedirect("https://example.org/done#access_token=a%20b&expires_in=60").error; },
         QString::fromUtf8("Die Anmeldung hat keinen brauchbaren Zugangsschl\u00fcssel zur\u00fcckgegeben.")},
        {"a language list with an empty name", [] { return TranslationServer::NameProblem(" "); },
         QString::fromUtf8("Die Liste des Servers enth\u00e4lt einen leeren Sprachnamen.")},
    };
    for (const auto& c : cases) {
        const QString message = c.message();
        EXPECT_TRUE(message.startsWith(c.expectedStart)) << c.what << ": " << message.toStdString();
    }
    {
        // The same failed save, now looking at the end of the message. The step in parentheses is
        // the template's %3 and has its own entry in the language file, so a German sentence
        // around an English step fails here.
        QString error;
        SaveSettings(folder + "gone/", IniObject(), &error);
        EXPECT_TRUE(error.endsWith(QString::fromUtf8("(beim Anlegen einer tempor\u00e4ren Datei)")))
            << "the failed step too: " << error.toStdString();
    }
    InstallTranslator(nullptr);
}

// The start's question about the storage form: in English exactly as the folder check words it, and in the
// selected language sentence by sentence.
TEST(MessageLanguage, TheStorageFormQuestionIsAskedInWholeSentences) {
    using Form = ItemStorageConversion::FolderForm;
    // The two numbers of a Form are the zipped and the plain items: {4, 0} has zipped ones only. A
    // mixed folder raises the question under either setting, a uniform one here because it
    // contradicts the setting.
    const struct {
        Form form;
        bool zipFolderSetting;
    } cases[] = {
        {{3, 2}, true},  // both forms, zipping wanted
        {{3, 2}, false}, // both forms, plain wanted
        {{4, 0}, false}, // zipped, the setting says plain
        {{0, 5}, true},  // plain, the setting says zipped
    };
    for (const auto& c : cases) {
        const std::optional<ItemStorageFormNotice> notice = NoticeItemStorageForm(c.form, c.zipFolderSetting);
        // ASSERT, as the next line dereferences the optional.
        ASSERT_TRUE(notice);
        // No translator is installed yet, so the question has to come out in English, word for
        // word as the notice has it.
        EXPECT_EQ(ItemStorageFormQuestion(c.form, *notice), notice->question);
    }

    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    // The second key has no question mark, and its translation has just the opening one; the
    // closing "?" expected below is added by the code that joins the sentences.
    WriteFile(folder + "Spanish.clf",
              "[Strings]\n"
              "The data folder holds %1 zipped and %2 plain items side by side; each can still be reached.="
              "La carpeta contiene %1 elementos comprimidos y %2 sin comprimir.\n"
              "Zip the other items now, as \"Zip items\" says=\xC2\xBF"
              "Comprimir los dem\xC3\xA1s\n");
    Translator translator([&] { return folder; }, [] { return QStringLiteral("Spanish"); });
    InstallTranslator(&translator);
    const Form mixed{3, 2};
    // The 3 zipped items fill %1 and the 2 plain ones %2 of the translated sentence.
    EXPECT_EQ(ItemStorageFormQuestion(mixed, *NoticeItemStorageForm(mixed, true)),
              QString::fromUtf8("La carpeta contiene 3 elementos comprimidos y 2 sin comprimir. \u00bfComprimir los "
                                "dem\u00e1s?"));
    InstallTranslator(nullptr);
}

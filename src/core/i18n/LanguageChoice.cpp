/*
 * Lists the languages that can be chosen and works out what a choice leads to. For() only computes
 * a result from its three arguments; applying the setting, the box and the status text is left to
 * the caller.
 */
#include "i18n/LanguageChoice.h"

#include "i18n/Translator.h"

#include <QDir>

QStringList InstalledLanguages(const QString& settingsFolder) {
    QStringList languages{QStringLiteral("English")};
    const QDir folder(settingsFolder);
    for (const QString& file : folder.entryList({QStringLiteral("*.clf")}, QDir::Files, QDir::Name)) {
        // Drops the four characters of the extension: "German.clf" gives "German".
        const QString name = file.chopped(4);
        if (!name.trimmed().isEmpty() && name != QLatin1String("English")) languages << name;
    }
    return languages;
}

namespace {
// A blank setting counts as English.
bool IsEnglish(const QString& language) {
    return language.trimmed().isEmpty() || language == QLatin1String("English");
}
} // namespace

LanguageChoice LanguageChoice::For(const QString& chosen, const QString& selected, bool chosenFileExists) {
    LanguageChoice choice;
    choice.language = IsEnglish(selected) ? QStringLiteral("English") : selected;
    const QString name = chosen.trimmed();
    if (name.isEmpty()) return choice;
    if (chosenFileExists && name != QLatin1String("English")) {
        choice.action = Action::Switch;
        choice.language = name;
        return choice;
    }
    const bool missing = name != QLatin1String("English");
    choice.boxShowsEnglish = missing;
    if (!IsEnglish(selected)) {
        choice.action = Action::BackToEnglish;
        choice.language = QStringLiteral("English");
        choice.status = UiText("Please restart Brimora to switch back to English");
    }
    // Comes last so that it replaces the restart text: with "French" selected and "German" chosen
    // without a file, the action is BackToEnglish but the status names the missing file.
    if (missing) choice.status = UiText("Translation file does not exist, switching back to English");
    return choice;
}

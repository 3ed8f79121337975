#pragma once

#include <QString>
#include <QStringList>

// The languages the language box offers: "English" first, then one entry per language file (".clf") in the
// settings folder, by name (a file named "English.clf" adds no second "English": English is never read from a
// file).
QStringList InstalledLanguages(const QString& settingsFolder);

// What choosing the text chosen in the language box does, given the selected language and whether the file
// of the chosen one exists.
struct LanguageChoice {
    enum class Action {
        Nothing,       // blank, or English chosen while English is selected
        Switch,        // the chosen language's file exists: select it and translate the windows now
        BackToEnglish, // English chosen: select it; the windows are translated back now, and what was
                       // composed in the other language before (messages, status texts) goes after a restart
    };
    Action action = Action::Nothing;
    QString language;       // the Language setting afterwards
    bool boxShowsEnglish{}; // the box goes back to "English" (the chosen file is missing)
    QString status;         // the status bar's text (in English; translated where it is shown)

    static LanguageChoice For(const QString& chosen, const QString& selected, bool chosenFileExists);
};

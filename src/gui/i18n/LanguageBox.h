#pragma once

#include "i18n/LanguageChoice.h"

#include <QComboBox>
#include <functional>

// The status bar's language box `cbLangs`: "English" and the installed languages. Choosing one asks
// LanguageChoice what to do and reports it; filling the box selects without reporting.
class LanguageBox : public QComboBox {
    Q_OBJECT
public:
    // settingsFolder: where the language files lie (it follows the data folder in use).
    LanguageBox(std::function<QString()> settingsFolder, QWidget* parent = nullptr);

    // FillLangs' list: the installed languages, with selected chosen (English when it has no entry).
    void fill(const QString& selected);

signals:
    // The user chose an entry; choice says what to do (nothing, switch, back to English) and what to show.
    void chosen(const LanguageChoice& choice);

private:
    void onActivated(int index);

    std::function<QString()> m_settingsFolder;
    QString m_selected;
};

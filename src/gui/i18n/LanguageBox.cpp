/*
 * Lists the installed languages and turns a user's pick into a LanguageChoice: fill sets the
 * entries and the remembered language, and onActivated weighs a pick against that language and
 * emits chosen.
 */
#include "i18n/LanguageBox.h"

#include "i18n/TranslateForm.h"

#include <QFileInfo>
#include <QSignalBlocker>

LanguageBox::LanguageBox(std::function<QString()> settingsFolder, QWidget* parent)
    : QComboBox(parent), m_settingsFolder(std::move(settingsFolder)) {
    setObjectName(QStringLiteral("cbLangs"));
    setAccessibleName(QStringLiteral("Language"));
    setToolTip(QStringLiteral("Language"));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    KeepUntranslated(*this); // its entries are language names
    connect(this, &QComboBox::activated, this, &LanguageBox::onActivated);
}

void LanguageBox::fill(const QString& selected) {
    const QSignalBlocker quiet(this);
    clear();
    addItems(InstalledLanguages(m_settingsFolder()));
    const int index = findText(selected);
    setCurrentIndex(index < 0 ? 0 : index);
    // A name without an entry is still remembered as given, although the box shows its first
    // entry; only a blank name becomes English.
    m_selected = selected.trimmed().isEmpty() ? QStringLiteral("English") : selected;
}

void LanguageBox::onActivated(int index) {
    const QString name = itemText(index);
    const bool exists = QFileInfo(m_settingsFolder() + name.trimmed() + QStringLiteral(".clf")).isFile();
    const LanguageChoice choice = LanguageChoice::For(name, m_selected, exists);
    // Stored before chosen is emitted, so a slot that calls fill has the last word.
    m_selected = choice.language;
    if (choice.boxShowsEnglish) {
        const QSignalBlocker quiet(this);
        setCurrentIndex(0);
    }
    emit chosen(choice);
}

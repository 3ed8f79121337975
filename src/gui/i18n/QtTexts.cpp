/*
 * Answers Qt's requests for standard button texts through TranslateText, once the translator is
 * installed in the application. A request must pass the context check and the text set first; an
 * empty answer leaves the text to Qt.
 */
#include "i18n/QtTexts.h"

#include "i18n/Translator.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QTranslator>

namespace {
// The standard buttons' texts as Qt names them (the context "QPlatformTheme"); the language files hold them.
const QSet<QString>& ButtonTexts() {
    static const QSet<QString> texts{
        UiText("OK"),          UiText("Save"),  UiText("Save All"),         UiText("Open"),    UiText("&Yes"),
        UiText("Yes to &All"), UiText("&No"),   UiText("N&o to All"),       UiText("Abort"),   UiText("Retry"),
        UiText("Ignore"),      UiText("Close"), UiText("Cancel"),           UiText("Discard"), UiText("Help"),
        UiText("Apply"),       UiText("Reset"), UiText("Restore Defaults"),
    };
    return texts;
}

class QtTextTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (!sourceText || qstrcmp(context, "QPlatformTheme") != 0) return {};
        const QString english = QString::fromUtf8(sourceText);
        if (!ButtonTexts().contains(english)) return {};
        const QString translated = TranslateText(english);
        return translated == english ? QString() : translated; // empty: Qt keeps its own
    }
    // QTranslator's own version answers true while no file is loaded, which would present this
    // translator as having nothing to offer.
    bool isEmpty() const override { return false; }
};
} // namespace

void TranslateQtTexts() {
    // The pointer clears itself when the application deletes the translator, so a call under a new
    // application object installs another.
    static QPointer<QtTextTranslator> installed;
    if (installed) return;
    installed = new QtTextTranslator;
    installed->setParent(QCoreApplication::instance()); // goes with the application
    QCoreApplication::installTranslator(installed);
}

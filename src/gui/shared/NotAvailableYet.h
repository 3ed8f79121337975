#pragma once

#include <QString>

class QAction;
class QWidget;

// Features whose controls are shown before the feature itself is in the program.
enum class LaterFeature {
    EmailAndSharing, // Facebook sharing (e-mail is there)
    Translations,    // translation files and their download
};

// The tip of a control whose feature is not there yet: it says which feature, and that it comes later.
QString NotAvailableYetTip(LaterFeature feature);

// Marks a control of a feature that is not there yet: disabled, with the tip (also its accessible
// description). The feature, when it comes, removes the mark where it builds its controls.
void MarkNotAvailableYet(QWidget* control, LaterFeature feature);
void MarkNotAvailableYet(QAction* action, LaterFeature feature);

#include "shared/NotAvailableYet.h"

#include <QAction>
#include <QWidget>

QString NotAvailableYetTip(LaterFeature feature) {
    QString what;
    switch (feature) {
    case LaterFeature::EmailAndSharing:
        what = QStringLiteral("Sharing on Facebook comes");
        break;
    case LaterFeature::Translations:
        what = QStringLiteral("Translations come");
        break;
    }
    return QStringLiteral("Not available yet: ") + what + QStringLiteral(" in a later version of Brimora.");
}

void MarkNotAvailableYet(QWidget* control, LaterFeature feature) {
    const QString tip = NotAvailableYetTip(feature);
    control->setEnabled(false);
    control->setToolTip(tip); // Qt shows the tips of disabled controls too
    control->setAccessibleDescription(tip);
}

void MarkNotAvailableYet(QAction* action, LaterFeature feature) {
    const QString tip = NotAvailableYetTip(feature);
    action->setEnabled(false);
    action->setToolTip(tip);
    action->setStatusTip(tip);
}

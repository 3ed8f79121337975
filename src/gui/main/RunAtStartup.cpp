#include "main/RunAtStartup.h"

#include "i18n/Translator.h"
#include "platform/Platform.h"

#include <QMessageBox>

bool SetRunAtStartup(Platform& platform, bool write, bool query, const QString& executable, QWidget* parent) {
    if (query) return platform.AutostartEnabled(executable);
    // Removing takes away the program's entry whichever executable it starts (an older copy, a moved one):
    // the user asked not to have Brimora start with the desktop.
    QString error;
    if (platform.SetAutostart(executable, write, &error)) return true;
    if (!error.isEmpty()) // an empty reason: the entry's folder cannot be opened, passed over silently
        QMessageBox::warning(parent, QStringLiteral("Brimora"), Tr("Failed. Try running Brimora \"as administrator\""));
    return false;
}

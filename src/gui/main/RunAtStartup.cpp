#include "main/RunAtStartup.h"

#include "platform/Platform.h"

#include <QMessageBox>

bool SetRunAtStartup(Platform& platform, bool write, bool query, const QString& executable, QWidget* parent) {
    if (query)
        return platform.AutostartEnabled(executable);
    if (!write && !platform.AutostartEnabled(executable))
        return false; // nothing to remove
    QString error;
    if (platform.SetAutostart(executable, write, &error))
        return true;
    if (!error.isEmpty()) // an empty reason: the entry's folder cannot be opened, passed over silently
        QMessageBox::warning(parent, QStringLiteral("Brimora"),
                             QStringLiteral("Failed. Try running Brimora \"as administrator\""));
    return false;
}

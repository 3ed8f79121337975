/*
 * Reads at most 1 MiB of the report, then removes the file so it is offered once; settingsFolder
 * must end with "/".
 */
#include "diagnostics/CrashReportFile.h"

#include <QFile>

QString TakeCrashReport(const QString& settingsFolder) {
    QFile file(settingsFolder + CrashReportFileName);
    if (!file.exists()) return {};
    QString text;
    if (file.open(QIODevice::ReadOnly)) text = QString::fromUtf8(file.read(1 << 20)); // a stack is a few KB
    file.close();
    file.remove();
    return text;
}

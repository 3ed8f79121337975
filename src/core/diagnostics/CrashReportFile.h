#pragma once

#include <QString>

// The report a fatal signal leaves in the settings folder, for the next start to offer.
inline const QString CrashReportFileName = QStringLiteral("CrashReport.txt");

// The report left by the last run in settingsFolder, removed from the disk; empty when there is none.
QString TakeCrashReport(const QString& settingsFolder);

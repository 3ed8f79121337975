#pragma once

#include <QString>
#include <QStringList>

// The version that bug reports name: the program's own.
inline const QString BugReportVersion = QStringLiteral(BRIMORA_VERSION);

// The operating system the program runs on, as reports name it: distribution, kernel and processor.
QString SystemVersionText();

// What a bug report tells about one error.
struct BugReportFacts {
    QString applicationVersion = BugReportVersion;
    QString message;       // the error's own text
    QString type;          // the error's type ("std::runtime_error", "signal SIGSEGV")
    QString stack;         // the stack of the thread where it happened, one frame a line
    QString qtVersion;     // the Qt library the program runs with
    QString systemVersion; // the operating system and its kernel
    QString time;          // when it happened, ISO 8601
    QStringList logLines;  // the last lines of the program's log, oldest first
};

// Builds the plain text of a bug report. Every secret value (an e-mail password, an access token, an
// application secret) and every "password=…", "token=…" or "secret=…" a line carries is replaced by "***",
// wherever it stands in the report.
QString BuildBugReport(const BugReportFacts& facts, const QStringList& secrets);

// One line with the secrets replaced by "***".
QString MaskSecrets(QString text, const QStringList& secrets);

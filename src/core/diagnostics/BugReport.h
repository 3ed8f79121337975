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

// Builds the plain text of a bug report. The value after every key that names a secret ("Pass=…",
// "access_token=…", "\"client_secret\": \"…\"") is replaced by "***"; the secret values given (an e-mail
// password, an access token, an application secret) are also replaced wherever they stand when they are long
// enough not to match other text by chance.
QString BuildBugReport(const BugReportFacts& facts, const QStringList& secrets);

// A text with the secrets replaced by "***", as above.
QString MaskSecrets(QString text, const QStringList& secrets);

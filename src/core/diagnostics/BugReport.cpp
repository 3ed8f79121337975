/*
 * Turns the facts of one error into plain text and hides secrets in it. BuildBugReport collects
 * the lines, joins them and sends the whole through MaskSecrets, so message, stack and log are
 * treated alike. MaskSecrets replaces the known values first, then values recognised by the name
 * before them.
 */
#include "diagnostics/BugReport.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <algorithm>

QString SystemVersionText() {
    return QSysInfo::prettyProductName() + QStringLiteral(", ") + QSysInfo::kernelType() + ' ' +
           QSysInfo::kernelVersion() + ' ' + QSysInfo::currentCpuArchitecture();
}

QString MaskSecrets(QString text, const QStringList& secrets) {
    // Longer secrets first, so a secret that contains another is hidden whole.
    QStringList sorted;
    // Blank secrets are left out: replacing an empty string would put stars between all
    // characters.
    for (const QString& secret : secrets)
        if (!secret.trimmed().isEmpty()) sorted << secret;
    // With "abc" replaced before "abcdef", the text would keep "***def".
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& secret : sorted)
        text.replace(secret, QStringLiteral("***"));
    // Values given by name ("Pass=…", "access_token: …") whatever their value.
    static const QRegularExpression named(
        QStringLiteral(R"(((?:pass(?:word)?|access_?token|token|secret|app_?secret)\s*[=:]\s*)[^\s&;,"']+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Group 1 keeps the name and its separator, and the value ends at a space, quote, comma,
    // semicolon or ampersand: "token=abc&x=1" becomes "token=***&x=1".
    text.replace(named, QStringLiteral("\\1***"));
    return text;
}

QString BuildBugReport(const BugReportFacts& facts, const QStringList& secrets) {
    QStringList lines;
    lines << QStringLiteral("application version : %1").arg(facts.applicationVersion);
    if (!facts.time.isEmpty()) lines << QStringLiteral("date/time           : %1").arg(facts.time);
    lines << QStringLiteral("exception class     : %1").arg(facts.type);
    lines << QStringLiteral("exception message   : %1").arg(facts.message);
    lines << QStringLiteral("Qt version          : %1").arg(facts.qtVersion);
    lines << QStringLiteral("operating system    : %1").arg(facts.systemVersion);
    lines << QString() << QStringLiteral("stack:");
    // Trimming first makes a stack of blanks count as not available.
    const QString stack = facts.stack.trimmed();
    lines << (stack.isEmpty() ? QStringLiteral("(not available)") : stack);
    lines << QString() << QStringLiteral("last lines of the log:");
    if (facts.logLines.isEmpty()) lines << QStringLiteral("(empty)");
    lines << facts.logLines;
    return MaskSecrets(lines.join('\n'), secrets) + '\n';
}

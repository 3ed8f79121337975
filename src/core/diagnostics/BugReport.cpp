#include "diagnostics/BugReport.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <algorithm>

QString SystemVersionText() {
    return QSysInfo::prettyProductName() + QStringLiteral(", ") + QSysInfo::kernelType() + ' ' +
           QSysInfo::kernelVersion() + ' ' + QSysInfo::currentCpuArchitecture();
}

namespace {
// Secret text this long is found nowhere by chance: wherever it stands, it is the secret. A shorter one (a
// password of a few letters) would match words, versions and digits of the stack, garbling the report and
// showing where the secret's text stood.
constexpr qsizetype SecretLengthMaskedEverywhere = 12;

// Whether a key names a secret: its last word ("Pass", "AccessToken", "client_secret", "FacebookAppSecret")
// is a password, a token or a secret; "bypass", "compass" or "AccessTokenExpiration" are not.
bool NamesASecret(const QString& key) {
    QString word = key.mid(key.lastIndexOf(QRegularExpression(QStringLiteral("[_.-]"))) + 1);
    for (qsizetype i = word.size() - 2; i > 0; --i)
        if (word[i].isUpper() && word[i + 1].isLower()) {
            word = word.mid(i);
            break;
        }
    word = word.toLower();
    return word == QLatin1String("pass") || word == QLatin1String("passwd") || word == QLatin1String("password") ||
           word == QLatin1String("token") || word == QLatin1String("secret");
}

bool EndsAValue(QChar c) {
    return c.isSpace() || c == u'&' || c == u';' || c == u',' || c == u'"' || c == u'\'';
}

// "Pass=…", "access_token: …", "\"access_token\": \"…\"": the value after a key that names a secret.
QString MaskKeyedValues(const QString& text) {
    static const QRegularExpression keyThenSeparator(
        QStringLiteral(R"((?<![A-Za-z0-9_.-])([A-Za-z][A-Za-z0-9_.-]*)("?\s*[=:]\s*"?))"));
    QString out;
    qsizetype copied = 0;
    for (auto it = keyThenSeparator.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() < copied || !NamesASecret(m.captured(1))) continue;
        qsizetype valueEnd = m.capturedEnd();
        while (valueEnd < text.size() && !EndsAValue(text[valueEnd]))
            ++valueEnd;
        if (valueEnd == m.capturedEnd()) continue;
        out += QStringView(text).mid(copied, m.capturedEnd() - copied);
        out += QStringLiteral("***");
        copied = valueEnd;
    }
    out += QStringView(text).mid(copied);
    return out;
}
} // namespace

QString MaskSecrets(QString text, const QStringList& secrets) {
    // Longer secrets first, so a secret that contains another is hidden whole.
    QStringList sorted;
    for (const QString& secret : secrets)
        if (secret.trimmed().size() >= SecretLengthMaskedEverywhere) sorted << secret;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& secret : sorted)
        text.replace(secret, QStringLiteral("***"));
    return MaskKeyedValues(text);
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

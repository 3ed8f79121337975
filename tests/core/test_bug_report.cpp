/*
 * Checks what a bug report contains and what it must hide. Facts supplies a sample error with
 * secrets planted in its log lines; the tests pass it through BuildBugReport with different secret
 * lists and search the resulting text. MaskSecrets is also run line by line over a table of
 * inputs, and RecentLog is tested alone for its limit. Together they fix two ways of masking: by
 * the key in front of a value, and by the text of a long secret.
 */
#include "diagnostics/BugReport.h"
#include "diagnostics/RecentLog.h"

#include <gtest/gtest.h>

namespace {

BugReportFacts Facts() {
    BugReportFacts facts;
    facts.message = QStringLiteral("disk on fire");
    facts.type = QStringLiteral("std::runtime_error");
    facts.stack = QStringLiteral("#0 ItemCommands::CopyToClipboard\n#1 QApplication::notify");
    facts.qtVersion = QStringLiteral("6.4.2");
    facts.systemVersion = QStringLiteral("Debian GNU/Linux 12 (bookworm), Linux 6.1.0");
    // The first line is harmless and must survive. The others carry a secret in three positions:
    // in free text, as a URL parameter and behind a Pass key.
    facts.logLines = {QStringLiteral("stored image3.jpg"),
                      QStringLiteral("SMTP login for ann@example.org with s3cr3t-Pa55-l0ng! failed"),
                      QStringLiteral("Graph API: GET /me?access_token=EAAB123xyz&fields=id"),
                      QStringLiteral("settings: Pass=another1 written")};
    return facts;
}

TEST(BugReport, NamesTheVersionTheErrorItsStackAndTheVersions) {
    const QString report = BuildBugReport(Facts(), {});
    // The application version is not among the facts, so the report has to add it by itself.
    EXPECT_TRUE(report.contains("application version : 1.7.0")) << report.toStdString();
    EXPECT_TRUE(report.contains("disk on fire"));
    EXPECT_TRUE(report.contains("std::runtime_error"));
    EXPECT_TRUE(report.contains("#0 ItemCommands::CopyToClipboard"));
    EXPECT_TRUE(report.contains("6.4.2"));
    EXPECT_TRUE(report.contains("Debian GNU/Linux 12"));
    EXPECT_TRUE(report.contains("stored image3.jpg"));
}

// A password this long is masked wherever it stands; a short one only where its key names it (below).
TEST(BugReport, SecretsNeverAppearWhereverTheyStand) {
    BugReportFacts facts = Facts();
    // Puts the password into the error message too, since masking has to cover the message as well
    // as the log lines.
    facts.message = QStringLiteral("login refused for s3cr3t-Pa55-l0ng!");
    const QString report =
        BuildBugReport(facts, {QStringLiteral("s3cr3t-Pa55-l0ng!"), QStringLiteral("EAAB123xyz"), {}});
    // The last of these values is not in the list given to BuildBugReport; only its key, Pass, can
    // get it masked.
    for (const char* secret : {"s3cr3t-Pa55-l0ng!", "EAAB123xyz", "another1"})
        EXPECT_FALSE(report.contains(QLatin1String(secret))) << secret << "\n" << report.toStdString();
    EXPECT_TRUE(report.contains("SMTP login for ann@example.org with *** failed"));
    EXPECT_TRUE(report.contains("access_token=***&fields=id"));
    EXPECT_TRUE(report.contains("Pass=*** written"));
    EXPECT_TRUE(report.contains("login refused for ***"));
}

TEST(BugReport, TheLogKeepsItsLastLines) {
    RecentLog log(3);
    for (int i = 1; i <= 5; ++i)
        log.add(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(log.lines(), QStringList({"line 3", "line 4", "line 5"}));
}

} // namespace

namespace {

// Secret values are masked where a key names them; a short password that happens to match other text (a
// word, a version, a digit of the stack) leaves that text as it is.
TEST(BugReport, SecretsAreMaskedWhereTheirKeysStandNotWhereverTheirTextMatches) {
    const QString token = QStringLiteral("EAABwzLixnjYBO0123456789abcdef");
    // One long token between two short values that also occur in ordinary text: a single letter
    // and the application's own version number.
    const QStringList secrets = {QStringLiteral("a"), token, QStringLiteral("1.7.0")};
    // Unchanged rows guard against masking too much: "compass=" and "bypass" merely contain
    // "pass", and AccessTokenExpiration is a different key from AccessToken. The client_secret and
    // FacebookAppSecret values are not in the secrets list, so their keys alone must hide them. A
    // masked value ends before "&", a blank or the closing quote, so the text after it stays
    // readable.
    const struct {
        QString line;
        QString masked;
    } cases[] = {
        {"stored a picture as image3.jpg", "stored a picture as image3.jpg"},
        {"version 1.7.0 started", "version 1.7.0 started"},
        {"#1 QApplication::notify at qapplication.cpp:1", "#1 QApplication::notify at qapplication.cpp:1"},
        {"settings: Pass=a written", "settings: Pass=*** written"},
        {"login with password: a refused", "login with password: *** refused"},
        {"AccessToken=" + token, "AccessToken=***"},
        {"GET /me?access_token=" + token + "&fields=id", "GET /me?access_token=***&fields=id"},
        {R"(answer {"access_token": ")" + token + R"(", "token_type": "bearer"})",
         R"(answer {"access_token": "***", "token_type": "bearer"})"},
        {"oauth client_secret=0f1e2d3c&code=9", "oauth client_secret=***&code=9"},
        {"FacebookAppSecret = 0f1e2d3c", "FacebookAppSecret = ***"},
        {"AccessTokenExpiration=31/12/2030", "AccessTokenExpiration=31/12/2030"},
        {"bypass the cache: compass=north", "bypass the cache: compass=north"},
        // A long token is found by chance nowhere: wherever it stands, it is the token.
        {"upload refused for " + token, "upload refused for ***"},
    };
    // EXPECT_EQ does not stop the loop, so one run reports every row that differs; std::string
    // makes the two texts readable in the failure output.
    for (const auto& c : cases)
        EXPECT_EQ(MaskSecrets(c.line, secrets).toStdString(), c.masked.toStdString());

    // The same rule through the whole report: one secret equals the version number, yet the
    // version line has to stay intact.
    const QString report = BuildBugReport(Facts(), secrets);
    EXPECT_TRUE(report.contains("application version : 1.7.0")) << report.toStdString();
    EXPECT_TRUE(report.contains("stored image3.jpg"));
    EXPECT_TRUE(report.contains("Pass=*** written"));
}

} // namespace

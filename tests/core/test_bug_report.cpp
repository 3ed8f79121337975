/*
 * Checks that a bug report carries the facts it is given, that secrets are masked both when listed
 * by the caller and when they follow a telling key, and that the recent log drops its oldest
 * lines. Facts supplies the common input for the report tests.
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
    // The secrets stand in three different places: amid plain words, in a URL's query and after a
    // settings key.
    facts.logLines = {QStringLiteral("stored image3.jpg"),
                      QStringLiteral("SMTP login for ann@example.org with s3cr3t-Pa55 failed"),
                      QStringLiteral("Graph API: GET /me?access_token=EAAB123xyz&fields=id"),
                      QStringLiteral("settings: Pass=another1 written")};
    return facts;
}

TEST(BugReport, NamesTheVersionTheErrorItsStackAndTheVersions) {
    const QString report = BuildBugReport(Facts(), {});
    // The version is not among the facts, so the report takes it from elsewhere and this line must
    // follow a version change.
    EXPECT_TRUE(report.contains("application version : 1.7.0")) << report.toStdString();
    EXPECT_TRUE(report.contains("disk on fire"));
    EXPECT_TRUE(report.contains("std::runtime_error"));
    EXPECT_TRUE(report.contains("#0 ItemCommands::CopyToClipboard"));
    EXPECT_TRUE(report.contains("6.4.2"));
    EXPECT_TRUE(report.contains("Debian GNU/Linux 12"));
    EXPECT_TRUE(report.contains("stored image3.jpg"));
}

TEST(BugReport, SecretsNeverAppearWhereverTheyStand) {
    BugReportFacts facts = Facts();
    facts.message = QStringLiteral("login refused for s3cr3t-Pa55");
    // The value after Pass= is not listed here, so only its key can give it away.
    const QString report = BuildBugReport(facts, {QStringLiteral("s3cr3t-Pa55"), QStringLiteral("EAAB123xyz"), {}});
    for (const char* secret : {"s3cr3t-Pa55", "EAAB123xyz", "another1"})
        EXPECT_FALSE(report.contains(QLatin1String(secret))) << secret << "\n" << report.toStdString();
    EXPECT_TRUE(report.contains("SMTP login for ann@example.org with *** failed"));
    // Masking must stop where the value ends: the next query parameter stays readable.
    EXPECT_TRUE(report.contains("access_token=***&fields=id"));
    EXPECT_TRUE(report.contains("Pass=*** written"));
    EXPECT_TRUE(report.contains("login refused for ***"));
}

TEST(BugReport, TheLogKeepsItsLastLines) {
    RecentLog log(3);
    for (int i = 1; i <= 5; ++i)
        log.add(QStringLiteral("line %1").arg(i));
    // With room for 3, adding five lines pushes out 1 and 2; the rest stay oldest first.
    EXPECT_EQ(log.lines(), QStringList({"line 3", "line 4", "line 5"}));
}

} // namespace

#include "diagnostics/BugReporter.h"

#include "diagnostics/BugReport.h"
#include "diagnostics/RecentLog.h"
#include "diagnostics/fBugReport.h"
#include "i18n/Translator.h"

#include <QDateTime>
#include <QMessageBox>
#include <cstdio>
#include <utility>

BugReporter::BugReporter(QString supportAddress, std::function<QStringList()> secrets, QObject* parent)
    : QObject(parent), m_supportAddress(std::move(supportAddress)), m_secrets(std::move(secrets)) {
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(200);
    // Starting a running timer begins its 200 ms again, so two reports accepted within that time
    // lead to one window with the later text.
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &BugReporter::Timer1Timer);
}

bool BugReporter::Ask(const QString& question) {
    // One question at a time: an error met while it is open is only logged.
    if (m_asking) return false;
    // Set before exec(), whose event loop may bring another error back into this method.
    m_asking = true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Brimora"), question, QMessageBox::Yes | QMessageBox::No);
    box.setObjectName(QStringLiteral("msgBugReportQuestion"));
    const bool yes = box.exec() == QMessageBox::Yes;
    m_asking = false;
    return yes;
}

void BugReporter::HandleError(const QString& message, const QString& type, const QString& stack) {
    BugReportFacts facts;
    facts.message = message;
    facts.type = type;
    facts.stack = stack;
    facts.qtVersion = QString::fromLatin1(qVersion());
    facts.systemVersion = SystemVersionText();
    facts.time = QDateTime::currentDateTime().toString(Qt::ISODate);
    facts.logLines = RecentLog::instance().lines();
    // Built before the question: the log must not grow with what the question itself causes.
    const QString report = BuildBugReport(facts, m_secrets ? m_secrets() : QStringList());
    if (!Ask(Tr("Oops, an error occured. Do you want to help us improve Brimora") + '?')) return;
    FBugText = report; // a report still waiting is replaced by the latest
    Timer1.start();
}

void BugReporter::OfferCrashReport(const QString& report) {
    if (report.isEmpty()) return;
    const QString question = Tr("Brimora was stopped by an error the last time it ran. Do you want to "
                                "help us improve Brimora") +
                             '?';
    if (!Ask(question)) return;
    FBugText = MaskSecrets(report, m_secrets ? m_secrets() : QStringList());
    Timer1.start();
}

TfrmBugReport* BugReporter::reportWindow() const {
    return m_window;
}

void BugReporter::Timer1Timer() {
    Timer1.stop();
    if (FBugText.isEmpty()) return;
    if (m_window) { // a report is open: it shows the latest
        // The text is taken out of FBugText as it is handed over, so nothing is left waiting.
        m_window->setReport(std::exchange(FBugText, QString()));
        return;
    }
    TfrmBugReport window(m_supportAddress);
    // The window lives on the stack; the QPointer turns null by itself when this method returns,
    // and the next report opens a new one.
    m_window = &window;
    window.setReport(FBugText);
    window.exec();
    FBugText.clear();
}

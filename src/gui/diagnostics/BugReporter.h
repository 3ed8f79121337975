#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class TfrmBugReport;

// What the program does with an error nothing else handled: it asks whether the user wants to help, and on
// Yes shows the bug report (TfrmBugReport) a moment later, outside the handler, from Timer1. The program
// goes on after Yes and after No; it sends nothing itself.
class BugReporter : public QObject {
    Q_OBJECT
public:
    // secrets names the values that must never appear in a report (the e-mail password, tokens).
    BugReporter(QString supportAddress, std::function<QStringList()> secrets, QObject* parent = nullptr);

    // An unhandled error of the user-interface thread, with the stack where it was caught.
    void HandleError(const QString& message, const QString& type, const QString& stack);
    // The report a fatal signal left at the last run: offered once, then forgotten.
    void OfferCrashReport(const QString& report);

    // The report waiting to be shown; empty otherwise.
    QString FBugText;
    QTimer Timer1;
    void Timer1Timer();

    // The open report window, for tests; null when none is shown.
    TfrmBugReport* reportWindow() const;

private:
    bool Ask(const QString& question);

    QString m_supportAddress;
    std::function<QStringList()> m_secrets;
    QPointer<TfrmBugReport> m_window;
    bool m_asking = false;
};

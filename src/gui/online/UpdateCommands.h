#pragma once

#include "online/VersionCheck.h"

#include <QObject>
#include <QPointer>
#include <functional>

class NetworkState;
class QWidget;
class VersionCheckRun;

// The version check's commands: the tray menu's "Update", the check at start and the settings dialog's
// "Check Version". Each asks the network first, runs the check off the window's thread with a status text
// meanwhile, asks before downloading where the command does, and reports the outcome. When the updater has
// started, closeForUpdateRequested asks the main window to close without the exit question.
class UpdateCommands : public QObject {
    Q_OBJECT
public:
    UpdateCommands(NetworkState& network, VersionCheck::Setup check, QWidget* window);
    ~UpdateCommands() override;

    // Message boxes, replaceable so that tests answer without a person.
    std::function<bool(QWidget* parent, const QString& question)> askYesNo;
    // problem: the text tells of a failure (shown with a warning sign).
    std::function<void(QWidget* parent, const QString& text, bool problem)> showMessage;

    bool IsConnected();
    // Whether a check or download is running (a second command waits for it).
    bool busy() const { return !m_run.isNull(); }

    // The tray menu's "Update": checks, asks, downloads.
    void Update1Click();
    // The first activation's check (CheckVersionStartup): quiet unless a newer build is found.
    void CheckVersionAtStart();
    // The settings dialog's "Check Version": downloads without asking. done gets the outcome on this thread,
    // unless the dialog is gone by then (its going cancels the request). False when another check runs.
    bool CheckVersionFromDialog(QWidget* dialog, std::function<void(VersionCheck::Outcome)> done);

    static QString NotConnectedText();
    static QString CheckingText();
    static QString CannotReachText();

signals:
    void statusMessage(const QString& text);
    void restoreRequested();
    void closeForUpdateRequested();

private:
    enum class Caller { Menu, Start, Dialog };
    void start(bool checkOnly, QObject* owner, std::function<void(const VersionCheck::Result&)> done);
    void checked(Caller caller, const VersionCheck::Result& result);
    void download(Caller caller);
    // Tells the outcome of a download as its caller does; true when the program must now close.
    bool downloaded(Caller caller, QWidget* parent, const VersionCheck::Result& result);

    NetworkState& m_network;
    VersionCheck::Setup m_setup;
    QWidget* m_window;
    QPointer<VersionCheckRun> m_run;
};

#include "online/UpdateCommands.h"

#include "i18n/Translator.h"
#include "online/ReleaseSignature.h"
#include "online/VersionCheckRun.h"
#include "platform/NetworkState.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace {

QString UpToDateText() {
    return Tr("You are using the most up-to-date version");
}
QString DownloadingText() {
    return Tr("Please wait, downloading new version") + QStringLiteral("...");
}
QString DownloadQuestion() {
    return Tr("There is a newer version, download now") + u'?';
}
QString NotVerifiedText(const QString& why) {
    return Tr("The update could not be verified, so it was not installed.") + u'\n' + why;
}
QString PackageManagedText(int build) {
    return Tr("Build %1 of Brimora is available. This copy is installed on the system: your package "
              "manager installs the new version.")
        .arg(build);
}

} // namespace

UpdateCommands::UpdateCommands(NetworkState& network, VersionCheck::Setup check, QWidget* window)
    : QObject(window), m_network(network), m_setup(std::move(check)), m_window(window) {
    askYesNo = [](QWidget* parent, const QString& question) {
        return QMessageBox::question(parent, QStringLiteral("Brimora"), question, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    showMessage = [](QWidget* parent, const QString& text, bool problem) {
        if (problem)
            QMessageBox::warning(parent, QStringLiteral("Brimora"), text);
        else
            QMessageBox::information(parent, QStringLiteral("Brimora"), text);
    };
}

UpdateCommands::~UpdateCommands() {
    delete m_run; // cancels the request; the cursor is put back
}

QString UpdateCommands::NotConnectedText() {
    return Tr("You are not connected to the internet");
}

QString UpdateCommands::CheckingText() {
    return Tr("Checking for new version") + QStringLiteral("...");
}

QString UpdateCommands::CannotReachText() {
    return Tr("The update server cannot be reached");
}

bool UpdateCommands::IsConnected() {
    return m_network.IsConnected(m_setup.serverUrl);
}

void UpdateCommands::start(bool checkOnly, QObject* owner, std::function<void(const VersionCheck::Result&)> done) {
    auto* run = new VersionCheckRun(VersionCheck(m_setup), checkOnly, owner);
    m_run = run;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Also when the owner goes first and takes the run with it.
    connect(run, &QObject::destroyed, this, [] { QApplication::restoreOverrideCursor(); });
    connect(run, &VersionCheckRun::finished, this, [this, run, done = std::move(done)](const VersionCheck::Result& r) {
        m_run = nullptr;
        run->deleteLater(); // not from inside its own signal
        done(r);
    });
}

void UpdateCommands::Update1Click() {
    if (!IsConnected()) {
        emit statusMessage(NotConnectedText());
        return;
    }
    if (busy()) return;
    emit statusMessage(CheckingText());
    start(true, this, [this](const VersionCheck::Result& result) { checked(Caller::Menu, result); });
}

void UpdateCommands::CheckVersionAtStart() {
    if (!IsConnected() || busy()) return;
    emit statusMessage(CheckingText());
    start(true, this, [this](const VersionCheck::Result& result) { checked(Caller::Start, result); });
}

void UpdateCommands::checked(Caller caller, const VersionCheck::Result& result) {
    using Outcome = VersionCheck::Outcome;
    if (result.outcome != Outcome::Newer) {
        // The start-up check says nothing when there is nothing new.
        if (caller == Caller::Start || result.outcome == Outcome::Cancelled)
            emit statusMessage(QString());
        else
            emit statusMessage(result.outcome == Outcome::CannotReach ? CannotReachText() : UpToDateText());
        return;
    }
    emit statusMessage(QString());
    if (!VersionCheck(m_setup).CanReplaceItself()) {
        showMessage(m_window, PackageManagedText(result.publishedBuild), false);
        return;
    }
    // Without a key to check it with, a download could never be installed: no question, no download.
    if (QString why; !ReleaseSignature::IsUsableKey(m_setup.publicKey, &why)) {
        showMessage(m_window, NotVerifiedText(why), true);
        return;
    }
    if (!askYesNo(m_window, DownloadQuestion())) return;
    download(caller);
}

void UpdateCommands::download(Caller caller) {
    if (caller == Caller::Menu) emit restoreRequested();
    emit statusMessage(DownloadingText());
    start(false, this, [this, caller](const VersionCheck::Result& result) {
        emit statusMessage(QString());
        if (downloaded(caller, m_window, result)) emit closeForUpdateRequested();
    });
}

bool UpdateCommands::CheckVersionFromDialog(QWidget* dialog, std::function<void(VersionCheck::Outcome)> done) {
    if (busy()) return false;
    QPointer<QWidget> owner(dialog);
    start(false, dialog, [this, owner, done = std::move(done)](const VersionCheck::Result& result) {
        downloaded(Caller::Dialog, owner, result);
        done(result.outcome);
    });
    return true;
}

bool UpdateCommands::downloaded(Caller caller, QWidget* parent, const VersionCheck::Result& result) {
    using Outcome = VersionCheck::Outcome;
    switch (result.outcome) {
    case Outcome::UpdaterStarted:
        return true;
    case Outcome::UpToDate:
    case Outcome::Newer:
        showMessage(parent, UpToDateText(), false);
        break;
    case Outcome::PackageManaged:
        showMessage(parent, PackageManagedText(result.publishedBuild), false);
        break;
    case Outcome::NotVerified:
        showMessage(parent, NotVerifiedText(result.detail), true);
        break;
    case Outcome::DownloadFailed:
        showMessage(parent, Tr("The new version could not be downloaded.") + u'\n' + result.detail, true);
        break;
    case Outcome::Failed:
        showMessage(parent,
                    Tr("Error updating: Delete all executables except brimora and try again") + u'\n' +
                        Tr("If the problem persists, please contact us") + u'\n' + result.detail,
                    true);
        break;
    case Outcome::CannotReach:
        // The dialog says so beside its button; the menu in the status bar; the start-up check not at all.
        if (caller == Caller::Menu) emit statusMessage(CannotReachText());
        break;
    case Outcome::Cancelled:
        break;
    }
    return false;
}

#include "capture/CaptureUi.h"

#include "capture/AlertWindow.h"
#include "capture/AlertWindowManager.h"
#include "capture/LastCopiedBox.h"
#include "capture/PlaySoundFile.h"
#include "capture/TextLines.h"
#include "i18n/Translator.h"
#include "repository/Repository.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPixmap>

CaptureUi::CaptureUi(QWidget* window, QCheckBox* cbActive, LastCopiedBox* lvSelected, Repository& repository,
                     AlertWindowManager& alerts)
    : m_window(window), m_cbActive(cbActive), m_lvSelected(lvSelected), m_repository(repository), m_alerts(alerts) {}

bool CaptureUi::ActiveBoxChecked() const {
    return m_cbActive->isChecked();
}

// The leading :: reaches the free function; the bare name would find this one-argument method
// instead.
void CaptureUi::PlaySoundFile(const QString& path) {
    ::PlaySoundFile(path, m_window);
}

// The file copy job shows the alert "Wait while copying file/folder…" with its progress; here only the
// cursor tells that the change is being worked on.
void CaptureUi::BeginFileCopy() {
    // Override cursors stack, so every call needs its own EndFileCopy() or the wait cursor stays.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CaptureUi::EndFileCopy() {
    QApplication::restoreOverrideCursor();
}

QString CaptureUi::FailureMessage(const QString& errorText, bool keptInList) {
    if (!keptInList) return FailureText() + QStringLiteral("\r\n") + errorText;
    return KeptText() + QStringLiteral("\r\n") + errorText + QStringLiteral("\r\n") +
           Tr("It is in the list and is written to disk with the next change that can be saved.");
}

void CaptureUi::ShowStoreFailure(const QString& errorText, bool keptInList) {
    const QString headline = keptInList ? KeptText() : FailureText();
    if (m_failureBox && m_failureBox->isVisible()) {
        // A full disk fails every change: the open message stands for them all, the status bar counts them.
        ++m_failuresSinceBox;
        if (m_statusNote)
            m_statusNote(
                QStringLiteral("%1: %2 (%3 more since the message)").arg(headline, errorText).arg(m_failuresSinceBox));
        return;
    }
    // Not modal for the thread: later clipboard changes are queued and handled meanwhile.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Brimora"), FailureMessage(errorText, keptInList),
                                QMessageBox::Ok, m_window);
    box->setObjectName(QStringLiteral("msgStoreFailed"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_failureBox = box;
    m_failuresSinceBox = 0;
    QPointer<AlertWindowManager> alerts(&m_alerts);
    QObject::connect(box, &QMessageBox::finished, box, [alerts, headline] {
        if (alerts) alerts->show(QStringLiteral("Brimora"), headline, 10000);
    });
    box->open();
}

void CaptureUi::UpdateEmptyLabel() {
    m_repository.UpdateEmptyLabel();
}

void CaptureUi::ShowLastCopied(const QString& caption, qint32 contentType) {
    const IconList& icons = m_repository.icons();
    // Type numbers outside the icon list give an entry without a picture: with 5 icons, 0 to 4
    // have one, while -1 and 5 do not.
    m_lvSelected->setEntry(caption, contentType >= 0 && contentType < icons.count()
                                        ? QPixmap::fromImage(icons.image(contentType))
                                        : QPixmap());
}

void CaptureUi::ClearLastCopied() {
    m_lvSelected->clear();
}

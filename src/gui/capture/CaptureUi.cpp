#include "capture/CaptureUi.h"

#include "capture/AlertWindow.h"
#include "capture/AlertWindowManager.h"
#include "capture/PlaySoundFile.h"
#include "capture/TextLines.h"
#include "repository/Repository.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>

CaptureUi::CaptureUi(QWidget* window, QCheckBox* cbActive, QListWidget* lvSelected, Repository& repository,
                     AlertWindowManager& alerts)
    : m_window(window), m_cbActive(cbActive), m_lvSelected(lvSelected), m_repository(repository), m_alerts(alerts) {}

bool CaptureUi::ActiveBoxChecked() const {
    return m_cbActive->isChecked();
}

void CaptureUi::PlaySoundFile(const QString& path) {
    ::PlaySoundFile(path, m_window);
}

// The file copy job shows the alert "Wait while copying file/folder…" with its progress; here only the
// cursor tells that the change is being worked on.
void CaptureUi::BeginFileCopy() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void CaptureUi::EndFileCopy() { QApplication::restoreOverrideCursor(); }

void CaptureUi::ShowStoreFailure(const QString& errorText) {
    // Not modal for the thread: later clipboard changes are queued and handled meanwhile.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Brimora"),
                                FailureText() + QStringLiteral("\r\n") + errorText, QMessageBox::Ok, m_window);
    box->setObjectName(QStringLiteral("msgStoreFailed"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AlertWindowManager> alerts(&m_alerts);
    QObject::connect(box, &QMessageBox::finished, box, [alerts] {
        if (alerts) alerts->show(QStringLiteral("Brimora"), FailureText(), 10000);
    });
    box->open();
}

void CaptureUi::UpdateEmptyLabel() {
    m_repository.UpdateEmptyLabel();
}

void CaptureUi::ShowLastCopied(const QString& caption, qint32 contentType) {
    m_lvSelected->clear();
    // The list shows a few dozen characters: given the whole caption (up to 255), it would lay out and elide
    // all of it for every change. The tooltip holds the whole caption.
    constexpr qsizetype ShownLength = 80;
    auto* entry = new QListWidgetItem(CutToLength(caption, ShownLength), m_lvSelected);
    if (caption.size() > ShownLength) entry->setToolTip(caption);
    const IconList& icons = m_repository.icons();
    if (contentType >= 0 && contentType < icons.count()) entry->setIcon(QPixmap::fromImage(icons.image(contentType)));
}

void CaptureUi::ClearLastCopied() {
    m_lvSelected->clear();
}

#include "capture/ClipboardCapture.h"

#include "capture/CaptureDispatcher.h"
#include "capture/CaptureUi.h"
#include "capture/ClipboardWatcher.h"
#include "capture/RepositoryCaptureStore.h"
#include "repository/Repository.h"

#include <QApplication>
#include <QClipboard>
#include <QWidget>

ClipboardCapture::ClipboardCapture(Repository& repository, IniObject& settings, QWidget* window, QCheckBox* cbActive,
                                   LastCopiedBox* lvSelected, AlertWindowManager& alerts)
    : QObject(window), m_store(std::make_unique<RepositoryCaptureStore>(repository, settings)),
      m_ui(std::make_unique<CaptureUi>(window, cbActive, lvSelected, repository, alerts)) {
    m_dispatcher = new CaptureDispatcher(settings, repository.folders().SettingsFolder, *m_store, *m_ui, this);
    m_dispatcher->setObjectName(QStringLiteral("captureDispatcher"));
    // The dispatcher was given the folder of this moment, so a later switch has to be passed on.
    connect(&repository, &Repository::workingFolderSwitched, m_dispatcher,
            [this, &repository] { m_dispatcher->setSettingsFolder(repository.folders().SettingsFolder); });
}

// Defined here, where the types held by unique_ptr are complete.
ClipboardCapture::~ClipboardCapture() = default;

void ClipboardCapture::start(ClipboardWatcher::OwnerProbe ownerProbe, ClipboardWatcher::OwnerLeftProbe ownerLeftProbe) {
    if (m_watcher) return;
    m_watcher = new ClipboardWatcher(QApplication::clipboard(), *m_dispatcher, this);
    m_watcher->setOwnerProbe(std::move(ownerProbe));
    m_watcher->setOwnerLeftProbe(std::move(ownerLeftProbe));
    m_watcher->readNow();
}

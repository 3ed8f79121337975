#pragma once

#include "capture/ClipboardWatcher.h"

#include <QObject>
#include <memory>

class AlertWindowManager;
class CaptureDispatcher;
class CaptureUi;
class ClipboardWatcher;
class IniObject;
class LastCopiedBox;
class QCheckBox;
class QWidget;
class Repository;
class RepositoryCaptureStore;

// Clipboard capture for the main window: the watcher, the dispatcher with its queue, the way into the
// repository and the visible side, wired together.
class ClipboardCapture : public QObject {
    Q_OBJECT
public:
    ClipboardCapture(Repository& repository, IniObject& settings, QWidget* window, QCheckBox* cbActive,
                     LastCopiedBox* lvSelected, AlertWindowManager& alerts);
    ~ClipboardCapture() override;

    // Starts watching and handles the clipboard's present content like a change.
    void start(ClipboardWatcher::OwnerProbe ownerProbe = {}, ClipboardWatcher::OwnerLeftProbe ownerLeftProbe = {});

    CaptureDispatcher& dispatcher() { return *m_dispatcher; }
    CaptureUi& ui() { return *m_ui; }
    RepositoryCaptureStore& store() { return *m_store; }
    ClipboardWatcher* watcher() { return m_watcher; }

private:
    std::unique_ptr<RepositoryCaptureStore> m_store;
    std::unique_ptr<CaptureUi> m_ui;
    CaptureDispatcher* m_dispatcher = nullptr;
    ClipboardWatcher* m_watcher = nullptr;
};

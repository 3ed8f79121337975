#pragma once

#include "capture/CaptureHost.h"
#include "i18n/Translator.h"

#include <QPointer>
#include <functional>

class AlertWindow;
class AlertWindowManager;
class IconList;
class LastCopiedBox;
class QMessageBox;
class QCheckBox;
class QWidget;
class Repository;

// The visible side of clipboard capture in the main window: the "Active" box, the "Last copied:" box
// (lvSelected), the alerts and the sound.
class CaptureUi : public CaptureHost {
public:
    CaptureUi(QWidget* window, QCheckBox* cbActive, LastCopiedBox* lvSelected, Repository& repository,
              AlertWindowManager& alerts);

    bool ActiveBoxChecked() const override;
    void PlaySoundFile(const QString& path) override;
    void BeginFileCopy() override;
    void EndFileCopy() override;
    // One message at a time: while its box is open, later failures are noted in the status bar only.
    void ShowStoreFailure(const QString& errorText, bool keptInList) override;
    void UpdateEmptyLabel() override;
    void ShowLastCopied(const QString& caption, qint32 contentType) override;
    void ClearLastCopied() override;
    void UpdateHKMenu() override {
        m_updateHKMenu = true;
        if (m_updateHKMenuHook) m_updateHKMenuHook();
    }
    void RefreshQuickLists() override {
        if (m_refreshQuickListsHook) m_refreshQuickListsHook();
    }
    // Where the two calls above go: the hot-key menu and the sidebar.
    void setQuickListHooks(std::function<void()> updateHKMenu, std::function<void()> refreshQuickLists) {
        m_updateHKMenuHook = std::move(updateHKMenu);
        m_refreshQuickListsHook = std::move(refreshQuickLists);
    }

    // Where the notes of repeated failures go: the status bar.
    void setStatusNote(std::function<void(const QString&)> note) { m_statusNote = std::move(note); }

    // The hot-key menu must be rebuilt before it is shown next.
    bool hkMenuOutdated() const { return m_updateHKMenu; }

    static QString FailureText() { return Tr("Brimora failed to store the last item"); }
    static QString KeptText() { return Tr("Brimora kept the last item but could not write it to disk yet"); }
    // The failure message: what happened, the reason, and what becomes of a kept item.
    static QString FailureMessage(const QString& errorText, bool keptInList);

private:
    QWidget* m_window;
    QCheckBox* m_cbActive;
    LastCopiedBox* m_lvSelected;
    Repository& m_repository;
    AlertWindowManager& m_alerts;
    QPointer<QMessageBox> m_failureBox;
    int m_failuresSinceBox = 0;
    std::function<void(const QString&)> m_statusNote;
    bool m_updateHKMenu = false;
    std::function<void()> m_updateHKMenuHook;
    std::function<void()> m_refreshQuickListsHook;
};

#pragma once

#include "quickaccess/HotKeyPaste.h"

#include <QObject>
#include <QPointer>
#include <memory>

class GlobalHotKey;
class HotKeyMenu;
class IconList;
class IniObject;
class ItemTable;
class KeySender;
class QuickLists;
class TfrmSideBar;

// The two quick ways to reuse items without the main window: the global hot key with its menu, which
// pastes the chosen item where the user was typing, and the sidebar. Owns the hot key, the menu, the
// paste and the sidebar; the window builds one and wires its signals.
class QuickAccess : public QObject {
    Q_OBJECT
public:
    // copyItem runs the copy command for the hot key (the button's Tag 1); false when there is no such item.
    QuickAccess(IniObject& settings, const ItemTable& table, std::unique_ptr<GlobalHotKey> hotKey,
                std::unique_ptr<KeySender> keys, HotKeyPaste::CopyItem copyItem, QObject* parent = nullptr);
    ~QuickAccess() override;

    void setIconList(const IconList* icons);
    // The copy command the sidebar's double click runs; the menu's when not set.
    void setSidebarCopy(HotKeyPaste::CopyItem copy) { m_sidebarCopy = std::move(copy); }

    // (Re)grabs the hot key of the HotKey setting; "++" grabs nothing. A combination another program
    // holds is reported once through statusMessage.
    void ApplyHotKey();
    // Gives the hot key up (the window closes).
    void ReleaseHotKey();

    // Pops the menu up at the mouse pointer (the hot key, `brimora-cli menu`).
    void showMenu();
    // Pastes an item as if chosen in the menu (`brimora-cli paste`); false when there is no such item.
    bool pasteItem(qint32 id);

    // Every change of the quick lists: the menu is rebuilt when next shown, the sidebar refilled now.
    void UpdateHKMenu();
    void RefreshQuickLists();

    // Frees the sidebar and, when the ShowSidebar setting is on, creates a new one (closed, on its tab).
    // LoadRepository, the settings dialog and the tray command call it.
    void recreateSidebar();
    // The tray command "Show sidebar": stores the check mark, asks for the settings to be saved,
    // recreates the sidebar.
    void Showsidebar1Click(bool checked);
    void freeSidebar();

    TfrmSideBar* sideBar() const;
    HotKeyMenu& menu() { return *m_menu; }
    QuickLists& lists() { return *m_lists; }
    GlobalHotKey& hotKey() { return *m_hotKey; }

signals:
    // The hot key of the settings is held by another program (told once per combination).
    void statusMessage(const QString& text);
    // The hot key of the settings is registered (or none is set): nothing is held any more.
    void hotKeyRegistered();
    // A setting was changed here: write the settings file.
    void settingsChanged();
    // An item was pasted through the hot key: the preview shows the focused item again.
    void ShowFocusedItem();

private:
    IniObject& m_settings;
    std::unique_ptr<GlobalHotKey> m_hotKey;
    std::unique_ptr<KeySender> m_keys;
    HotKeyPaste::CopyItem m_copyItem;
    HotKeyPaste::CopyItem m_sidebarCopy;
    QuickLists* m_lists;
    HotKeyMenu* m_menu;
    HotKeyPaste* m_paste;
    QPointer<TfrmSideBar> frmSB; // dropped by itself when the window manager closes the sidebar
    const IconList* m_icons = nullptr;
    QString m_reportedHeld; // the held combination already reported
};

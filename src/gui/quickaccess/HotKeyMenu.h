#pragma once

#include <QObject>
#include <QPoint>

class IconList;
class IniObject;
class QMenu;
class QuickLists;
struct QuickEntry;

// The hot-key menu pmHK: "Last Used", "Most Used" and "Favorites" submenus, a separator and "Cancel".
// The submenus are rebuilt from the quick lists only when the lists changed since the last build; the
// "Hotkey will show" settings (LastUsed, MostUsed, Favorites) hide the submenus they turn off.
class HotKeyMenu : public QObject {
    Q_OBJECT
public:
    HotKeyMenu(QuickLists& lists, const IniObject& settings, QObject* parent = nullptr);
    ~HotKeyMenu() override;

    void setIconList(const IconList* icons) { m_icons = icons; }

    // Shows the menu at a screen position, with the keyboard focus, whatever window was in front.
    void popup(const QPoint& at);
    // Rebuilds the submenus when the lists changed (the menu's pop-up event).
    void pmHKPopup();

    QMenu* menu() const { return pmHK; }

signals:
    // An entry was chosen: the item with this ID is to be pasted.
    void entryChosen(qint32 id);

private:
    void fill(QMenu* submenu, const QList<QuickEntry>& entries);

    QuickLists& m_lists;
    const IniObject& m_settings;
    const IconList* m_icons = nullptr;
    QMenu* pmHK;
    QMenu* m_lastUsed;
    QMenu* m_mostUsed;
    QMenu* m_favorites;
};

#pragma once

#include <QObject>
#include <QPoint>

class DesktopOpen;
class SelectionCommands;
class ItemGrid;
class QAction;
class QMenu;
class QWidget;
class Repository;

// The item menu `pmItem` of the grid's selection: the single-item commands of the copy-back, reminder
// and sharing features (they leave as signals and stay disabled until their feature makes them
// available), the stored versions of a file item, groups, protection and the layout entries.
// It is rebuilt at each pop-up.
class ItemMenu : public QObject {
    Q_OBJECT
public:
    enum class Command { Copy, Open, Reminder, ShareOnFacebook };

    ItemMenu(ItemGrid& grid, Repository& repository, SelectionCommands& commands, DesktopOpen& desktop,
             QWidget* parent);

    QMenu* menu() const { return m_menu; }
    // Whether a feature answers the command's signal; without one, the entry stays disabled.
    void setCommandAvailable(Command command, bool available);
    // The enabling, the group entries and the Versions submenu (the menu's pop-up event).
    void pmItemPopup();
    void popup(const QPoint& globalPos);

signals:
    void copyRequested();
    void openRequested();
    void reminderRequested();
    void shareOnFacebookRequested();

private:
    void fillVersions(bool singleItem, qint32 id);
    void fillGroups();

    ItemGrid& m_grid;
    Repository& m_repository;
    SelectionCommands& m_commands;
    DesktopOpen& m_desktop;
    QMenu* m_menu = nullptr;
    QAction* Copytoclipboard1 = nullptr;
    QAction* Opencontent1 = nullptr;
    QAction* SetAsReminder1 = nullptr;
    QAction* ShareonFacebook1 = nullptr;
    QMenu* Versions1 = nullptr;
    QMenu* SetGroupName1 = nullptr;
    QAction* NewGroup1 = nullptr;
    QAction* ClearGroup1 = nullptr;
    QAction* Protect1 = nullptr;
    QAction* Unprotect1 = nullptr;
    bool m_available[4] = {false, false, false, false};
};

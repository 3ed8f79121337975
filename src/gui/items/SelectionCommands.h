#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class IniObject;
class ItemGrid;
class QWidget;
class Repository;

// The commands that manage items as a collection: deleting the selection, groups, protection and
// favourites. They act on the grid's selection and change the rows through the repository.
class SelectionCommands : public QObject {
    Q_OBJECT
public:
    SelectionCommands(ItemGrid& grid, Repository& repository, QWidget* dialogParent, QObject* parent = nullptr);

    // The status text after a deletion: "1 item deleted, 0 kept because they are protected".
    static QString DeletedText(qint64 deleted, qint64 kept);

    // How the commands ask the user; tests answer instead of a person.
    using AskYesNo = std::function<bool(const QString& question)>;
    using AskText = std::function<std::optional<QString>(const QString& prompt)>;
    void setAskYesNo(AskYesNo ask) { m_askYesNo = std::move(ask); }
    void setAskText(AskText ask) { m_askText = std::move(ask); }
    using Tell = std::function<void(const QString& message)>;
    void setTell(Tell tell) { m_tell = std::move(tell); }

    // "Delete Selected" and the Delete key.
    void btnDeleteSelectedClick();
    void SetProtection(bool on);
    void NewGroup1Click();
    void ClearGroup1Click();
    // Puts the selected items into the group (empty: no group); a new name goes to the front of the list.
    void AssignGroup(const QString& name, bool newGroup);
    // The cell toggles of the Protected and Favorite columns.
    void toggleProtected(qint32 id);
    void toggleFavorite(qint32 id);

signals:
    // The last used, most used or favourite lists may have changed (UpdateHKMenu, RefreshQuickLists).
    void quickListsChanged();
    void statusMessage(const QString& text);
    void clearPreviewRequested();

private:
    // Takes group rows and the rows of the given items out of the selection; the focus stays.
    void deselect(const QList<qint32>& ids);

    ItemGrid& m_grid;
    Repository& m_repository;
    QWidget* m_dialogParent;
    AskYesNo m_askYesNo;
    AskText m_askText;
    Tell m_tell;
};

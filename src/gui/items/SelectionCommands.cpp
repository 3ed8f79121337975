/*
 * Runs the commands on the grid's selected items: it reads their ids from the grid, changes or
 * deletes the rows through the repository, and reports by signals and by replaceable callbacks
 * that ask or tell the user. Deletion first takes protected and group rows out of the selection,
 * then passes the ids it read beforehand to the repository. The group commands end in AssignGroup,
 * which also has the grid's group list saved. The two toggles take an id instead and ignore the
 * selection.
 */
#include "items/SelectionCommands.h"

#include "browse/GroupName.h"
#include "common/Plural.h"
#include "grid/GridTableView.h"
#include "grid/GroupingProxyModel.h"
#include "grid/ItemGrid.h"
#include "i18n/Translator.h"
#include "repository/Repository.h"

#include <QInputDialog>
#include <QItemSelectionModel>
#include <QMessageBox>

// The kept count picks the wording: DeletedText(3, 1) ends in "1 kept because it is protected",
// while 0 or 2 gives "they are".
QString SelectionCommands::DeletedText(qint64 deleted, qint64 kept) {
    return CountOf(deleted, QStringLiteral("item"), QStringLiteral("items")) + QStringLiteral(" deleted, ") +
           QString::number(kept) + QStringLiteral(" kept because ") +
           (kept == 1 ? QStringLiteral("it is") : QStringLiteral("they are")) + QStringLiteral(" protected");
}

SelectionCommands::SelectionCommands(ItemGrid& grid, Repository& repository, QWidget* dialogParent, QObject* parent)
    : QObject(parent), m_grid(grid), m_repository(repository), m_dialogParent(dialogParent) {
    m_askYesNo = [this](const QString& question) {
        return QMessageBox::question(m_dialogParent, QStringLiteral("Brimora"), question,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
    };
    // nullopt means the dialog was cancelled; an accepted empty text comes back as an empty
    // string, so callers can tell the two apart.
    m_askText = [this](const QString& prompt) -> std::optional<QString> {
        bool ok = false;
        const QString text =
            QInputDialog::getText(m_dialogParent, QStringLiteral("Brimora"), prompt, QLineEdit::Normal, {}, &ok);
        if (!ok) return std::nullopt;
        return text;
    };
    m_tell = [this](const QString& message) {
        QMessageBox::warning(m_dialogParent, QStringLiteral("Brimora"), message);
    };
}

void SelectionCommands::btnDeleteSelectedClick() {
    if (m_grid.selectedRowCount() == 0) return;
    const QString question = Tr("Are you sure") + u'?' + QStringLiteral("\r\n") + Tr("Protected items will remain") +
                             QStringLiteral("\r\n") + Tr("Groups cannot be deleted");
    if (!m_askYesNo(question)) return;

    // Read before deselect() changes the selection, so protected ids are still in the list given
    // to DeleteItems, whose outcome supplies the final counts.
    const QList<qint32> selected = m_grid.selectedItemIds();
    QList<qint32> kept;
    for (qint32 id : selected) {
        const auto row = m_repository.table().findById(id);
        if (row && row->Protected) kept.append(id);
    }
    deselect(kept);
    // With only group rows selected both lists are empty, 0 == 0, and it returns without a
    // message; with two items, both protected, it reports 2 kept.
    if (kept.size() == selected.size()) {
        if (!kept.isEmpty()) emit statusMessage(DeletedText(0, kept.size()));
        return; // only protected or group rows: nothing to delete, the focus stays
    }

    const Repository::DeleteOutcome outcome = m_repository.DeleteItems(selected);
    // An error does not rule out deletions: it is told first, and if some rows went, the focus,
    // label and lists are still brought up to date.
    if (!outcome.error.isEmpty()) m_tell(outcome.error);
    if (outcome.deleted == 0) return;
    if (!m_repository.table().isEmpty())
        m_grid.FocusFirstRecord();
    else
        emit clearPreviewRequested();
    m_repository.UpdateEmptyLabel();
    emit statusMessage(DeletedText(outcome.deleted, outcome.keptProtected));
    emit quickListsChanged();
}

void SelectionCommands::deselect(const QList<qint32>& ids) {
    if (!m_grid.isTableShown()) return; // cards have no group rows; their selection is redone by the focus
    QItemSelectionModel* selection = m_grid.tableView()->selectionModel();
    const QModelIndex current = selection->currentIndex();
    QItemSelection out;
    for (const QModelIndex& row : m_grid.selectedTableRows()) {
        if (m_grid.proxy().isGroupRow(row)) out.select(row, row);
    }
    for (qint32 id : ids) {
        const QModelIndex row = m_grid.proxy().indexOfId(id, 0);
        if (row.isValid()) out.select(row, row);
    }
    selection->select(out, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // NoUpdate sets the current index without selecting its row again.
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

void SelectionCommands::SetProtection(bool on) {
    QString error;
    if (!m_repository.UpdateItems(
            m_grid.selectedItemIds(), [on](ItemRecord& r) { r.Protected = on; }, &error))
        emit statusMessage(error);
}

void SelectionCommands::NewGroup1Click() {
    const std::optional<QString> typed = m_askText(Tr("Group name") + u':');
    if (!typed) return;
    AssignGroup(CleanGroupName(*typed), true);
}

void SelectionCommands::ClearGroup1Click() {
    AssignGroup({}, false);
}

void SelectionCommands::AssignGroup(const QString& name, bool newGroup) {
    const QString group = CleanGroupName(name);
    const QList<qint32> ids = m_grid.selectedItemIds(); // group rows are skipped
    QString error;
    if (!m_repository.UpdateItems(
            ids, [&group](ItemRecord& r) { r.Group = group; }, &error))
        emit statusMessage(error);
    // A new name with no item selected is not added; the list is only saved.
    if (newGroup && !ids.isEmpty())
        m_grid.addGroupName(group); // to the front of the list, which is then saved
    else
        m_grid.SaveGroupList();
}

void SelectionCommands::toggleProtected(qint32 id) {
    m_repository.UpdateItems({id}, [](ItemRecord& r) { r.Protected = !r.Protected; });
}

void SelectionCommands::toggleFavorite(qint32 id) {
    m_repository.UpdateItems({id}, [](ItemRecord& r) { r.Favorite = !r.Favorite; });
    // Unlike protection, a favourite change can alter the quick lists, so their owner is told.
    emit quickListsChanged();
}

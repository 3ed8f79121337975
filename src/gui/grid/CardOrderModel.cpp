#include "grid/CardOrderModel.h"

#include "browse/GridColumns.h"
#include "grid/GroupingProxyModel.h"
#include "grid/ItemTableModel.h"
#include "repository/ItemTable.h"

#include <QHash>

CardOrderModel::CardOrderModel(GroupingProxyModel& order, ItemTableModel& items, QObject* parent)
    : QAbstractListModel(parent), m_order(order), m_items(items) {
    // The table view's order changes in every way a model can change; each is a new layout here.
    const auto about = [this] { orderAboutToChange(); };
    const auto done = [this] { orderChanged(); };
    connect(&m_order, &QAbstractItemModel::modelAboutToBeReset, this, about);
    connect(&m_order, &QAbstractItemModel::modelReset, this, done);
    connect(&m_order, &QAbstractItemModel::layoutAboutToBeChanged, this, about);
    connect(&m_order, &QAbstractItemModel::layoutChanged, this, done);
    connect(&m_order, &QAbstractItemModel::rowsAboutToBeInserted, this, about);
    connect(&m_order, &QAbstractItemModel::rowsInserted, this, done);
    connect(&m_order, &QAbstractItemModel::rowsAboutToBeRemoved, this, about);
    connect(&m_order, &QAbstractItemModel::rowsRemoved, this, done);
    connect(&m_order, &QAbstractItemModel::rowsAboutToBeMoved, this, about);
    connect(&m_order, &QAbstractItemModel::rowsMoved, this, done);
    connect(&m_order, &QAbstractItemModel::dataChanged, this, [this] {
        if (!m_ids.empty()) emit dataChanged(index(0), index(int(m_ids.size()) - 1));
    });
}

std::vector<qint32> CardOrderModel::readOrder() const {
    std::vector<qint32> ids;
    const ItemTable& table = m_items.table();
    const int count = m_order.recordCount();
    ids.reserve(std::size_t(count));
    for (int position = 0; position < count; ++position)
        ids.push_back(table.idAt(m_order.sourceRowAtPosition(position)));
    return ids;
}

void CardOrderModel::setActive(bool active) {
    if (m_active == active) return;
    beginResetModel();
    m_active = active;
    m_ids = active ? readOrder() : std::vector<qint32>();
    endResetModel();
}

void CardOrderModel::orderAboutToChange() {
    if (!m_active || m_changing++ > 0) return;
    emit layoutAboutToBeChanged();
}

void CardOrderModel::orderChanged() {
    if (!m_active || m_changing == 0 || --m_changing > 0) return;
    // The cards the view holds on to (the focused one, the selection) move with their items; the cards of
    // items that left (deleted, filtered out) go.
    const QModelIndexList held = persistentIndexList();
    std::vector<qint32> heldIds;
    heldIds.reserve(std::size_t(held.size()));
    QHash<qint32, int> newRow;
    for (const QModelIndex& index : held) {
        const qint32 id = index.row() < int(m_ids.size()) ? m_ids[std::size_t(index.row())] : 0;
        heldIds.push_back(id);
        newRow.insert(id, -1);
    }
    m_ids = readOrder();
    for (int row = 0, found = 0; row < int(m_ids.size()) && found < newRow.size(); ++row) {
        const auto it = newRow.find(m_ids[std::size_t(row)]);
        if (it == newRow.end()) continue;
        *it = row;
        ++found;
    }
    QModelIndexList moved;
    moved.reserve(held.size());
    for (const qint32 id : heldIds) {
        const int row = newRow.value(id, -1);
        moved.append(row >= 0 ? index(row) : QModelIndex());
    }
    changePersistentIndexList(held, moved);
    emit layoutChanged();
}

QModelIndex CardOrderModel::indexOfId(qint32 id) const {
    for (int row = 0; row < int(m_ids.size()); ++row)
        if (m_ids[std::size_t(row)] == id) return index(row);
    return {};
}

int CardOrderModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_ids.size());
}

QVariant CardOrderModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_ids.size())) return {};
    const int tableRow = m_items.table().rowOfId(m_ids[std::size_t(index.row())]);
    if (tableRow < 0) return {};
    if (role == TableRowRole) return tableRow;
    return m_items.index(tableRow, GridCol::Caption).data(role);
}

Qt::ItemFlags CardOrderModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

#pragma once

#include <QAbstractListModel>
#include <vector>

class GroupingProxyModel;
class ItemTableModel;

// The cards in the table view's order: the items that pass the table's filter, sorted as the table sorts
// them and, when it is grouped, in the order of its groups. A flat list (cards have no group rows) that
// follows the table view while the cards are shown; hidden, it holds nothing and costs nothing.
//
// Every change of the order (a new or deleted item, a sort, a filter, a regrouping) is passed on as a
// change of the layout: the focused and the selected cards stay on their items.
class CardOrderModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role : int {
        TableRowRole = Qt::UserRole + 20, // the item's row in the item table
    };

    CardOrderModel(GroupingProxyModel& order, ItemTableModel& items, QObject* parent = nullptr);

    // Shown cards follow the table view; hidden ones hold nothing.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // The card of an item; invalid when the item is filtered out (or the cards are hidden).
    QModelIndex indexOfId(qint32 id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void orderAboutToChange();
    void orderChanged();
    std::vector<qint32> readOrder() const;

    GroupingProxyModel& m_order;
    ItemTableModel& m_items;
    std::vector<qint32> m_ids; // the items shown, in order
    bool m_active = false;
    int m_changing = 0; // nested "about to change" notices still waiting for their end
};

#pragma once

#include <QListWidget>

class IconList;
class ItemTable;

// The items in a plain list, in the table's order, each with its caption and icon; the current item is
// selected. It follows the table's changes row by row.
class PlainItemList : public QListWidget {
    Q_OBJECT
public:
    PlainItemList(const ItemTable& table, const IconList& icons, QWidget* parent = nullptr);

    void showCurrent(qint32 id);

private:
    void fillRow(QListWidgetItem* entry, int row) const;
    void rebuild();

    const ItemTable& m_table;
    const IconList& m_icons;
};

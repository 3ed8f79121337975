#pragma once

#include <QAccessibleWidget>
#include <QHash>

class GridTableView;

// The grid's table as the accessibility interface shows it (a screen reader, the end-to-end tests): a table
// whose children are the column headers, then the cells of the rows on screen, row by row. Each cell is named
// by the text it shows and has the place it is drawn at. Rows scrolled out of view are not listed: the grid
// may hold a hundred thousand rows.
class GridTableAccessible : public QAccessibleWidget {
public:
    explicit GridTableAccessible(GridTableView* view);
    ~GridTableAccessible() override;

    // Makes the accessibility interface use this class for every grid table; once is enough.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    GridTableView* view() const;
    // The logical columns shown, from left to right.
    QList<int> shownColumns() const;
    // The first and the last shown row on screen (last < first: none).
    int firstRowOnScreen() const;
    int lastRowOnScreen() const;
    // The index shown in that row (counted from the top of the whole list) and logical column.
    QModelIndex shownIndex(int row, int column) const;

private:
    // row -1: the column's header. The cells are made when asked for and kept until the table goes.
    QAccessibleInterface* cell(int row, int column) const;

    mutable QHash<quint64, QAccessible::Id> m_cells;
};

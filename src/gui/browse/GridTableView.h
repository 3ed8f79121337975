#pragma once

#include <QTreeView>

class GridHeaderView;
class GroupingProxyModel;

// The table view of the grid: rows 28 pixels high, one line per cell, several rows selectable, the
// selection drawn in the highlight colour also without the focus, group rows drawn across the whole
// width with their value and summary, cell hints for cut texts. It reports the presses and keys that
// the grid acts on; what they do is the grid's business.
class GridTableView : public QTreeView {
    Q_OBJECT
public:
    explicit GridTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    GridHeaderView* gridHeader() const { return m_header; }
    bool isGroupRow(const QModelIndex& index) const;
    // The rectangle of a group row's expand button.
    QRect expandButtonRect(const QModelIndex& groupIndex) const;

    // Spreads the width over the columns that have no fixed width, in proportion to the widths the user
    // gave them, so the columns fill the view.
    void fitColumns();
    // The widths the user gave the columns (the fitted widths follow from them).
    int userWidth(int column) const;
    void setUserWidth(int column, int width);

signals:
    // Any mouse press in the rows area, after the view has moved the focus and selection.
    void mousePressed(Qt::MouseButton button, const QModelIndex& index);
    void deleteKeyPressed();
    // Up or Down released.
    void arrowKeyReleased();
    void dataCellDoubleClicked(const QModelIndex& index);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawGroupRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void sectionResizedByUser(int logicalIndex, int oldSize, int newSize);
    // The whole row of an index across the viewport.
    QRect rowRect(const QModelIndex& index) const;

    GridHeaderView* m_header = nullptr;
    GroupingProxyModel* m_proxy = nullptr;
    std::vector<int> m_userWidths;
    bool m_fitting = false;
};

#pragma once

#include "browse/GridLayout.h"

#include <QHeaderView>
#include <functional>

// The column headers of the table view: each filterable column shows a filter button at its right
// edge while the mouse is over it, and always, highlighted, while the column has a filter condition. A click on the
// button asks for the column's filter drop-down; a click elsewhere sorts; a right click asks for the header menu.
class GridHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeaderView(QWidget* parent = nullptr);

    // Which columns have a filter condition now.
    void setFilteredTest(std::function<bool(int)> filtered) { m_filtered = std::move(filtered); }
    // The sorted columns, first key first: each shows its arrow (and its place when there are several).
    void setSortColumns(const QList<SortColumn>& sorting);
    const QList<SortColumn>& sortColumns() const { return m_sorting; }
    // The button's rectangle in a section, in header coordinates.
    QRect filterButtonRect(int logicalIndex) const;
    // A mouse button is down in the header: sections resized now are sized by the user.
    bool isMouseDown() const { return m_mouseDown; }
    // The keys held at the last click on a section (Shift adds the column to the sort, Ctrl takes it out).
    Qt::KeyboardModifiers clickModifiers() const { return m_clickModifiers; }

signals:
    void filterButtonClicked(int logicalIndex, const QPoint& globalBottomLeft);
    void headerMenuRequested(int logicalIndex, const QPoint& globalPos);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    static constexpr int ButtonWidth = 14;
    QRect buttonRectIn(const QRect& section) const;
    void paintSortArrow(QPainter* painter, const QRect& rect, int logicalIndex) const;
    bool m_pressOnButton = false;
    bool m_mouseDown = false;
    Qt::KeyboardModifiers m_clickModifiers;
    int m_hovered = -1; // the section under the mouse, whose filter button shows
    std::function<bool(int)> m_filtered;
    QList<SortColumn> m_sorting;
};

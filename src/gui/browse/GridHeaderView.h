#pragma once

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
    // The button's rectangle in a section, in header coordinates.
    QRect filterButtonRect(int logicalIndex) const;
    // A mouse button is down in the header: sections resized now are sized by the user.
    bool isMouseDown() const { return m_mouseDown; }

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
    bool m_pressOnButton = false;
    bool m_mouseDown = false;
    int m_hovered = -1; // the section under the mouse, whose filter button shows
    std::function<bool(int)> m_filtered;
};

#pragma once

#include <QAbstractItemView>
#include <QHash>
#include <QPersistentModelIndex>
#include <QSet>
#include <vector>

class GridHeaderView;
class GroupingProxyModel;
class QHeaderView;

// The table view of the grid: rows 28 pixels high, one line per cell, several rows selectable, the
// selection drawn in the highlight colour also without the focus, group rows drawn across the whole
// width with their value and summary, cell hints for cut texts. It reports the presses and keys that
// the grid acts on; what they do is the grid's business.
//
// All rows have the same height, so the view never lays rows out one by one: what is shown is a list of
// runs (a group row, or the data rows of one expanded group, or all rows when nothing is grouped), and a
// row's place follows from the run it belongs to. A change of the model costs the number of shown
// groups, never the number of rows.
class GridTableView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit GridTableView(QWidget* parent = nullptr);
    ~GridTableView() override;

    void setModel(QAbstractItemModel* model) override;
    QHeaderView* header() const;
    GridHeaderView* gridHeader() const { return m_header; }
    bool isGroupRow(const QModelIndex& index) const;
    // The rectangle of a group row's expand button.
    QRect expandButtonRect(const QModelIndex& groupIndex) const;

    // Caption keeps at least this width while the other flexible columns can give way.
    static constexpr int CaptionFloor = 150;
    // Fills the view's width: the flexible columns keep the widths the user gave them and Caption takes the
    // room they leave; a narrow view narrows the others first (FitColumns).
    void fitColumns();
    // The widths the user gave the columns (the fitted widths follow from them).
    int userWidth(int column) const;
    void setUserWidth(int column, int width);

    // Group rows open and shut.
    bool isExpanded(const QModelIndex& index) const;
    void setExpanded(const QModelIndex& index, bool expanded);
    void expand(const QModelIndex& index) { setExpanded(index, true); }
    void collapse(const QModelIndex& index) { setExpanded(index, false); }
    void collapseAll();
    void expandAll();

    // True while a key the user pressed is handled (the focus it moves is the user's choice).
    bool handlingKey() const { return m_handlingKey; }

    // The rows shown (group rows, and data rows of open groups).
    int shownRowCount() const;
    int rowHeight() const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;
    void reset() override;
    void selectAll() override;

signals:
    // Any mouse press in the rows area, after the view has moved the focus and selection.
    void mousePressed(Qt::MouseButton button, const QModelIndex& index);
    void deleteKeyPressed();
    // Up or Down released.
    void arrowKeyReleased();
    void dataCellDoubleClicked(const QModelIndex& index);
    void expanded(const QModelIndex& index);
    void collapsed(const QModelIndex& index);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class GridTableAccessible; // reads the index of a shown row

    // A run of shown rows: one group row, or `count` data rows of `parent` from row `first` on.
    struct Run {
        int start = 0; // the first shown row of the run
        int count = 1;
        bool group = false;
        QModelIndex index; // the group row (column 0), or the parent of the data rows
        int first = 0;
    };

    void drawGroupRow(QPainter* painter, const QRect& rowRect, const QModelIndex& index) const;
    void drawDataRow(QPainter* painter, const QRect& rowRect, const QModelIndex& index) const;
    void sectionResizedByUser(int logicalIndex, int oldSize, int newSize);
    // The whole row of an index across the viewport.
    QRect rowRect(const QModelIndex& index) const;

    // The shown rows, worked out again after a change of the model or of the open groups.
    void invalidateRuns();
    // Marks the shown rows as due again and sets the scroll bars, without painting anything again.
    void forgetRuns();
    void ensureRuns() const;
    void addRuns(const QModelIndex& parent) const;
    int shownRowOf(const QModelIndex& index) const;
    QModelIndex indexAtShownRow(int row, int column) const;
    void updateScrollBars();
    int columnForCursor() const;

    GridHeaderView* m_header = nullptr;
    GroupingProxyModel* m_proxy = nullptr;
    std::vector<int> m_userWidths;
    bool m_fitting = false;
    bool m_handlingKey = false;
    QSet<QPersistentModelIndex> m_expanded;

    mutable bool m_runsStale = true;
    mutable std::vector<Run> m_runs;
    mutable int m_shownRows = 0;
    mutable QHash<QModelIndex, int> m_groupRowAt; // group row (column 0) -> its shown row
    mutable QHash<QModelIndex, int> m_dataRunOf;  // parent of data rows -> its run
};

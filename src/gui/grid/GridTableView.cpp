/*
 * Shows a model whose rows may be nested in groups as one flat list of equally high rows. The
 * model tree is flattened into runs, each either one group row or a block of data rows under one
 * parent, and the list is rebuilt on the next use after it was marked stale. Painting, hit tests,
 * cursor, selection and scrolling work with shown row numbers and translate them through the runs.
 * Column widths exist twice: the wished widths in m_userWidths, and the header's section sizes,
 * which fitColumns derives from them for the present viewport.
 */
#include "grid/GridTableView.h"

#include "browse/ColumnFit.h"
#include "browse/GridColumns.h"
#include "grid/GridCellDelegate.h"
#include "grid/GridHeaderView.h"
#include "grid/GridTableAccessible.h"
#include "grid/GroupingProxyModel.h"
#include "grid/QuietScrollBar.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

namespace {
constexpr int GroupIndent = 20; // per group level
} // namespace

GridTableView::GridTableView(QWidget* parent) : QAbstractItemView(parent) {
    GridTableAccessible::install(); // before anything asks for the view's accessible interface
    setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    setAccessibleName(QStringLiteral("Items"));
    m_header = new GridHeaderView(this);
    setVerticalScrollBar(new QuietScrollBar(Qt::Vertical, this));
    setItemDelegate(new GridCellDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The grid's font: "Segoe UI" where it exists, 11 pixels, as the designed style has it.
    QFont gridFont = font();
    gridFont.setFamilies({QStringLiteral("Segoe UI"), gridFont.family()});
    gridFont.setPixelSize(11);
    setFont(gridFont);
    // The selection stays visible, in the same colours, when the grid loses the focus.
    QPalette pal = palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    setPalette(pal);
    // Wished widths are kept apart from the header's sizes, so narrowing the window does not
    // overwrite them and widening it again brings the columns back.
    m_userWidths.resize(GridCol::Count, 0);
    for (int c = 0; c < GridCol::Count; ++c)
        m_userWidths[std::size_t(c)] = ColumnDef(c).width;
    // Slots run in the order of connection: a user's resize is fitted before the scroll range and
    // the repaint below follow it.
    connect(m_header, &QHeaderView::sectionResized, this, &GridTableView::sectionResizedByUser);
    // fitColumns gives up while the header has too few sections, so a change of their number is
    // the moment to try again.
    connect(m_header, &QHeaderView::sectionCountChanged, this, [this] { fitColumns(); });
    const auto columnsMoved = [this] {
        updateGeometries();
        viewport()->update();
    };
    connect(m_header, &QHeaderView::sectionResized, this, columnsMoved);
    connect(m_header, &QHeaderView::sectionMoved, this, columnsMoved);
    connect(m_header, &QHeaderView::geometriesChanged, this, &GridTableView::updateGeometries);
}

GridTableView::~GridTableView() = default;

QHeaderView* GridTableView::header() const {
    return m_header;
}

void GridTableView::setModel(QAbstractItemModel* model) {
    // Otherwise the connections made below would stay on the old model, and its changes would mark
    // this view's rows stale.
    if (this->model()) disconnect(this->model(), nullptr, this, nullptr);
    QAbstractItemView::setModel(model);
    m_header->setModel(model);
    // Null for a model of another type; isGroupRow then answers false and the rows are shown as
    // plain data.
    m_proxy = qobject_cast<GroupingProxyModel*>(model);
    // The expanded groups are indexes of the former model and mean nothing in the new one.
    m_expanded.clear();
    invalidateRuns();
    if (model) {
        // Structure changes the base class does not pass on to a virtual: the shown rows are due again.
        const auto stale = [this] { invalidateRuns(); };
        connect(model, &QAbstractItemModel::rowsRemoved, this, stale);
        connect(model, &QAbstractItemModel::rowsMoved, this, stale);
        connect(model, &QAbstractItemModel::layoutChanged, this, stale);
    }
    // Both bounds are needed: the model may bring fewer columns than the column table describes.
    for (int c = 0; c < GridCol::Count && c < m_header->count(); ++c) {
        const GridColumnDef& def = ColumnDef(c);
        m_header->setSectionResizeMode(c, def.fixedWidth ? QHeaderView::Fixed : QHeaderView::Interactive);
        m_header->resizeSection(c, def.width);
        m_header->setSectionHidden(c, def.alwaysHidden);
    }
    // Comes after the columns are hidden, since hidden ones take no part in the fitting.
    fitColumns();
    updateGeometries();
}

bool GridTableView::isGroupRow(const QModelIndex& index) const {
    return m_proxy && m_proxy->isGroupRow(index);
}

int GridTableView::rowHeight() const {
    return GridCellDelegate::RowHeight;
}

// ---- the shown rows

void GridTableView::invalidateRuns() {
    forgetRuns();
    viewport()->update();
}

void GridTableView::forgetRuns() {
    // Set before the scroll bars are updated: that call asks for the row count and so rebuilds the
    // runs at once. There is no repaint here, which rowsInserted relies on when it moves pixels
    // instead.
    m_runsStale = true;
    // Expanded groups that went away (removed, or the model was reset) are forgotten.
    for (auto it = m_expanded.begin(); it != m_expanded.end();) {
        if (it->isValid())
            ++it;
        else
            it = m_expanded.erase(it);
    }
    updateScrollBars();
}

void GridTableView::ensureRuns() const {
    // Readers of the runs come through here first; while nothing has changed the call costs one
    // test.
    if (!m_runsStale) return;
    m_runsStale = false;
    m_runs.clear();
    m_groupRowAt.clear();
    m_dataRunOf.clear();
    m_shownRows = 0;
    if (model()) addRuns(QModelIndex());
}

void GridTableView::addRuns(const QModelIndex& parent) const {
    // Walks the tree depth first. With group A open over three data rows and group B shut, the
    // runs are A at 0, A's rows at 1 with count 3, and B at 4, five shown rows in total.
    const int n = model()->rowCount(parent);
    if (n <= 0) return;
    // The first child speaks for its siblings: the rows under one parent must be either groups or
    // data, not a mixture.
    if (!isGroupRow(model()->index(0, 0, parent))) {
        // Taken before the push, the size is the position the new run is about to get.
        m_dataRunOf.insert(parent, static_cast<int>(m_runs.size()));
        m_runs.push_back(Run{m_shownRows, n, false, parent, 0});
        m_shownRows += n;
        return;
    }
    for (int r = 0; r < n; ++r) {
        const QModelIndex group = model()->index(r, 0, parent);
        m_groupRowAt.insert(group, m_shownRows);
        m_runs.push_back(Run{m_shownRows, 1, true, group, 0});
        ++m_shownRows;
        // The contents follow straight after their group, so the start values rise along the list;
        // the binary searches depend on that. A shut group adds just its own row.
        if (m_expanded.contains(group)) addRuns(group);
    }
}

int GridTableView::shownRowCount() const {
    ensureRuns();
    return m_shownRows;
}

int GridTableView::shownRowOf(const QModelIndex& index) const {
    // An invalid index, one of another model and a row inside a shut group give -1, which callers
    // treat as not shown.
    if (!index.isValid() || index.model() != model()) return -1;
    ensureRuns();
    // Groups are stored by their first column, so an index in another column is moved there before
    // the lookup.
    if (isGroupRow(index)) return m_groupRowAt.value(index.siblingAtColumn(0), -1);
    const auto it = m_dataRunOf.constFind(index.parent());
    if (it == m_dataRunOf.cend()) return -1;
    const Run& run = m_runs[std::size_t(*it)];
    // In the example of addRuns, the third row of A is row 2 of a run starting at 1, so shown row
    // 3.
    return index.row() < run.count ? run.start + index.row() : -1;
}

QModelIndex GridTableView::indexAtShownRow(int row, int column) const {
    ensureRuns();
    if (row < 0 || row >= m_shownRows) return {};
    // Finds the first run starting after the row; the one before it holds the row. For row 3 that
    // is B at 4, so A's run at 1 is used and gives data row 0 + 3 - 1 = 2. The first run starts at
    // 0, so there is one before it for a row in range.
    const auto it =
        std::upper_bound(m_runs.begin(), m_runs.end(), row, [](int r, const Run& run) { return r < run.start; });
    const Run& run = *(it - 1);
    if (run.group) return run.index.siblingAtColumn(column);
    return model()->index(run.first + row - run.start, column, run.index);
}

// ---- expanding

bool GridTableView::isExpanded(const QModelIndex& index) const {
    return index.isValid() && m_expanded.contains(index.siblingAtColumn(0));
}

void GridTableView::setExpanded(const QModelIndex& index, bool expand) {
    // Data rows and groups already in the wanted state are left alone, so the signals below stand
    // for a real change.
    if (!isGroupRow(index) || isExpanded(index) == expand) return;
    const QModelIndex group = index.siblingAtColumn(0);
    if (expand)
        m_expanded.insert(group);
    else
        m_expanded.remove(group);
    // The runs are brought up to date before the signal, so a listener that asks for shown rows
    // gets the new ones.
    invalidateRuns();
    if (expand)
        emit expanded(group);
    else
        emit collapsed(group);
}

void GridTableView::collapseAll() {
    // No collapsed signal is sent for the single groups; expandAll is as quiet.
    m_expanded.clear();
    invalidateRuns();
}

void GridTableView::expandAll() {
    if (!model()) return;
    // The groups still to visit are kept in a list of their own, starting with the root, and the
    // rows are rebuilt once at the end instead of for each group.
    std::vector<QModelIndex> pending{QModelIndex()};
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        const int n = model()->rowCount(parent);
        // A parent without children or with data rows ends this branch, so the innermost groups
        // are opened but not searched further.
        if (n == 0 || !isGroupRow(model()->index(0, 0, parent))) continue;
        for (int r = 0; r < n; ++r) {
            const QModelIndex group = model()->index(r, 0, parent);
            m_expanded.insert(group);
            pending.push_back(group);
        }
    }
    invalidateRuns();
}

// ---- changes of the model

void GridTableView::doItemsLayout() {
    // A full layout is asked for when the structure may have changed, so the runs are built anew
    // and not reused.
    invalidateRuns();
    QAbstractItemView::doItemsLayout();
}

void GridTableView::reset() {
    // After a reset the old indexes are gone; groups start shut.
    m_expanded.clear();
    QAbstractItemView::reset();
    invalidateRuns();
}

void GridTableView::rowsInserted(const QModelIndex& parent, int start, int end) {
    // Must come first, so that shownRowOf below counts the new rows. invalidateRuns would also
    // repaint the whole viewport and undo the saving made by moving pixels.
    forgetRuns();
    QAbstractItemView::rowsInserted(parent, start, end);
    // Rows inserted into the flat table move the rows after them down: the pixels shown are moved and only the
    // strip the new rows take is painted (a new item at the top of a full window no longer paints every cell).
    const int shown =
        parent.isValid() || isGroupRow(model()->index(start, 0)) ? -1 : shownRowOf(model()->index(start, 0));
    // New rows inside a group, and new group rows, are given as -1 and take the full repaint.
    if (shown < 0) {
        viewport()->update();
        return;
    }
    const QRect view = viewport()->rect();
    // One row inserted as shown row 2 with no scrolling: everything from y 56 down moves by 28
    // pixels. Scrolled by 70 the row would start at -14, so the move begins at the top edge.
    const int top = std::max(0, shown * rowHeight() - verticalOffset());
    if (top >= view.height()) return; // below the rows shown
    viewport()->scroll(0, (end - start + 1) * rowHeight(), QRect(0, top, view.width(), view.height() - top));
}

void GridTableView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    // Marked but not counted, as the rows are still in the model at this point. The rowsRemoved
    // connection from setModel does the rebuild and updates the scroll range.
    m_runsStale = true;
}

void GridTableView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    // Only the rows shown are painted again; a change of many rows is one repaint of the viewport.
    if (topLeft.row() == bottomRight.row() && topLeft.parent() == bottomRight.parent()) {
        // Empty for a row inside a shut group, so a change there causes no repaint from here.
        const QRect row = rowRect(topLeft);
        if (row.intersects(viewport()->rect())) viewport()->update(row);
    } else {
        viewport()->update();
    }
    // The first cell is passed as both corners: the base class sees a change of one cell, however
    // large the range was.
    QAbstractItemView::dataChanged(topLeft, topLeft, roles); // editors and accessibility
}

void GridTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    // The focus frame spans the row.
    if (previous.isValid()) viewport()->update(rowRect(previous));
    // Both the row left and the row entered are repainted in full, because the frame is drawn
    // around the row and not around the current cell.
    if (current.isValid()) viewport()->update(rowRect(current));
}

// ---- geometry

int GridTableView::horizontalOffset() const {
    return horizontalScrollBar()->value();
}

int GridTableView::verticalOffset() const {
    return verticalScrollBar()->value();
}

bool GridTableView::isIndexHidden(const QModelIndex& index) const {
    // Answers for columns alone; whether a row is shown is told by shownRowOf.
    return m_header->isSectionHidden(index.column());
}

QRect GridTableView::visualRect(const QModelIndex& index) const {
    const int row = shownRowOf(index);
    if (row < 0 || m_header->isSectionHidden(index.column())) return {};
    // In viewport coordinates, and possibly outside the viewport: shown row 3 at scroll value 70
    // lies at 84 - 70 = 14, row 0 at -70.
    return QRect(m_header->sectionViewportPosition(index.column()), row * rowHeight() - verticalOffset(),
                 m_header->sectionSize(index.column()), rowHeight());
}

QRect GridTableView::rowRect(const QModelIndex& index) const {
    const int row = shownRowOf(index);
    // Unlike visualRect this spans the viewport and does not depend on the column being shown, so
    // it suits repaints of a row.
    if (row < 0) return {};
    return QRect(0, row * rowHeight() - verticalOffset(), viewport()->width(), rowHeight());
}

QModelIndex GridTableView::indexAt(const QPoint& point) const {
    // Integer division rounds towards zero, so without this test y -5 in an unscrolled grid would
    // hit row 0.
    if (point.y() < 0) return {};
    const int row = (point.y() + verticalOffset()) / rowHeight();
    const int column = m_header->logicalIndexAt(point.x());
    // Right of the last column there is no cell, even beside a row.
    if (column < 0) return {};
    return indexAtShownRow(row, column);
}

void GridTableView::updateScrollBars() {
    const int rows = shownRowCount();
    const int height = viewport()->height();
    QScrollBar* v = verticalScrollBar();
    v->setSingleStep(rowHeight());
    // A page is a whole number of rows: a height of 100 gives 100 - 16 = 84, three rows. In a
    // viewport lower than one row it is still one row.
    v->setPageStep(std::max(rowHeight(), height - height % rowHeight()));
    // The product is made in 64 bits because 28-pixel rows pass the int range at about 76.7
    // million rows; the result is then capped to what the scroll bar can hold. With 100 rows and a
    // height of 100 the range ends at 2700.
    v->setRange(0, std::max(0, int(std::min<qint64>(qint64(rows) * rowHeight() - height, INT_MAX))));
    QScrollBar* h = horizontalScrollBar();
    h->setSingleStep(20);
    h->setPageStep(viewport()->width());
    h->setRange(0, std::max(0, m_header->length() - viewport()->width()));
}

void GridTableView::updateGeometries() {
    const int headerHeight = m_header->isHidden() ? 0 : m_header->sizeHint().height();
    // The margin makes the room above the viewport in which the header is placed. It is set before
    // the geometry is read, since it moves the viewport; a hidden header takes no room.
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect vg = viewport()->geometry();
    m_header->setGeometry(vg.left(), vg.top() - headerHeight, vg.width(), headerHeight);
    m_header->setOffset(horizontalOffset());
    // Follows the margin, as both ranges depend on the final viewport size.
    updateScrollBars();
    QAbstractItemView::updateGeometries();
}

void GridTableView::scrollContentsBy(int dx, int dy) {
    // The header moves sideways with the cells and stays put on vertical scrolling.
    if (dx) m_header->setOffset(horizontalOffset());
    viewport()->scroll(dx, dy);
}

void GridTableView::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    // The viewport gets its final size first, because fitColumns shares out its width.
    updateGeometries();
    fitColumns();
}

void GridTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    const int row = shownRowOf(index);
    if (row < 0) return;
    // setValue is held within the range, so a range from before the last change of rows could stop
    // the scrolling short.
    updateScrollBars();
    const int top = row * rowHeight();
    const int height = viewport()->height();
    QScrollBar* v = verticalScrollBar();
    switch (hint) {
    case PositionAtTop:
        v->setValue(top);
        break;
    case PositionAtBottom:
        v->setValue(top + rowHeight() - height);
        break;
    case PositionAtCenter:
        // Half of the free height goes above the row: row 10 at 280 in a height of 100 gives 280 -
        // 36 = 244.
        v->setValue(top - (height - rowHeight()) / 2);
        break;
    // Moves as little as possible. At scroll value 70 and height 100, row 6 ends at 196, beyond
    // 170, so the value becomes 96; a row fully in view moves nothing.
    case EnsureVisible:
        if (top < v->value())
            v->setValue(top);
        else if (top + rowHeight() > v->value() + height)
            v->setValue(top + rowHeight() - height);
        break;
    }
}

int GridTableView::columnForCursor() const {
    const QModelIndex current = currentIndex();
    // The cursor keeps its column when it moves up or down, unless that column has been hidden;
    // then the leftmost shown column is taken.
    if (current.isValid() && !m_header->isSectionHidden(current.column())) return current.column();
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (!m_header->isSectionHidden(logical)) return logical;
    }
    return 0;
}

QModelIndex GridTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int rows = shownRowCount();
    if (rows == 0) return {};
    const QModelIndex current = currentIndex();
    const int column = columnForCursor();
    int row = shownRowOf(current);
    // Without a current row, or with one inside a shut group, the keys covered here start at the
    // first row.
    if (row < 0) return indexAtShownRow(0, column);
    // One row less than fits, so a row of the old page stays in sight: a height of 100 holds three
    // rows and moves by two. At least one row is moved.
    const int page = std::max(1, viewport()->height() / rowHeight() - 1);
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        row = std::max(0, row - 1);
        break;
    case MoveDown:
    case MoveNext:
        row = std::min(rows - 1, row + 1);
        break;
    case MovePageUp:
        row = std::max(0, row - page);
        break;
    case MovePageDown:
        row = std::min(rows - 1, row + page);
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
        // On a group row: shut it, or go to the group above; on a data row: to its group.
        if (isGroupRow(current) && isExpanded(current)) {
            collapse(current);
            // The group stays current, so a second press goes on to the group above.
            return current;
        }
        // Without a parent, as in a flat table or on a top-level group, the cursor stays where it
        // is.
        if (current.parent().isValid()) return current.parent().siblingAtColumn(column);
        return current;
    case MoveRight:
        if (isGroupRow(current) && !isExpanded(current)) {
            expand(current);
            return current;
        }
        return current;
    }
    return indexAtShownRow(row, column);
}

void GridTableView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (!selectionModel() || shownRowCount() == 0) return;
    const QRect r = rect.normalized();
    // Rectangle to row numbers, held within the rows that exist: dragging below the last row
    // selects up to the last.
    const int firstRow = std::clamp((r.top() + verticalOffset()) / rowHeight(), 0, shownRowCount() - 1);
    const int lastRow = std::clamp((r.bottom() + verticalOffset()) / rowHeight(), 0, shownRowCount() - 1);
    // A rectangle wholly above the first row would be clamped onto row 0; it is left out here.
    if (std::max(r.top(), r.bottom()) + verticalOffset() < 0) return;
    QItemSelection selection;
    ensureRuns();
    // The same search as in indexAtShownRow: the run before the first one starting after firstRow
    // holds that row.
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), firstRow,
                               [](int row, const Run& run) { return row < run.start; }) -
              1;
    const int lastColumn = model()->columnCount() - 1;
    for (; it != m_runs.end() && it->start <= lastRow; ++it) {
        if (it->group) {
            selection.select(it->index, it->index.siblingAtColumn(lastColumn));
            continue;
        }
        // Cuts the run to the rows asked for. For shown rows 2 to 4 and a run starting at 1 with
        // count 3, from is 1 and to is 2; row 4 belongs to the next run.
        const int from = it->first + std::max(firstRow, it->start) - it->start;
        const int to = it->first + std::min(lastRow, it->start + it->count - 1) - it->start;
        // One range for a block of rows instead of one for each row keeps large selections small.
        selection.select(model()->index(from, 0, it->index), model()->index(to, lastColumn, it->index));
    }
    selectionModel()->select(selection, command);
}

void GridTableView::selectAll() {
    if (!selectionModel() || selectionMode() == SingleSelection || selectionMode() == NoSelection) return;
    ensureRuns();
    QItemSelection selection;
    const int lastColumn = model()->columnCount() - 1;
    // The runs hold just the shown rows, so the contents of shut groups are not selected.
    for (const Run& run : m_runs) {
        if (run.group)
            selection.select(run.index, run.index.siblingAtColumn(lastColumn));
        else
            selection.select(model()->index(run.first, 0, run.index),
                             model()->index(run.first + run.count - 1, lastColumn, run.index));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

QRegion GridTableView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const QRect view = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid()) continue;
        const int top = shownRowOf(range.topLeft());
        const int bottom = shownRowOf(QModelIndex(range.bottomRight()).siblingAtColumn(range.left()));
        // Neither end is shown, as for a range inside a shut group, so there is nothing to mark.
        if (top < 0 && bottom < 0) continue;
        // With one end unknown the area is stretched to the top or the end of the list: it may
        // repaint too much, but does not cut the range short on that side.
        const int y1 = (top < 0 ? 0 : top * rowHeight()) - verticalOffset();
        const int y2 = (bottom < 0 ? shownRowCount() * rowHeight() : (bottom + 1) * rowHeight()) - verticalOffset();
        const QRect rows = QRect(0, y1, view.width(), y2 - y1).intersected(view);
        if (!rows.isEmpty()) region += rows;
    }
    return region;
}

// ---- painting

void GridTableView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const int rows = shownRowCount();
    if (rows == 0) return;
    const QRect area = event->rect();
    // Draws the rows touched by the exposed area alone: y 0 to 99 at scroll value 70 gives rows 2
    // to 6. The time needed does not grow with the length of the list, apart from a rebuild of the
    // runs.
    const int first = std::max(0, (area.top() + verticalOffset()) / rowHeight());
    const int last = std::min(rows - 1, (area.bottom() + verticalOffset()) / rowHeight());
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = indexAtShownRow(row, 0);
        const QRect rowArea(0, row * rowHeight() - verticalOffset(), viewport()->width(), rowHeight());
        if (isGroupRow(index))
            drawGroupRow(&painter, rowArea, index);
        else
            drawDataRow(&painter, rowArea, index);
    }
}

void GridTableView::drawDataRow(QPainter* painter, const QRect& rowArea, const QModelIndex& index) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    // Compared by row and parent because the current cell may be in another column than the index
    // passed in.
    const bool isCurrentRow = current.isValid() && current.row() == index.row() && current.parent() == index.parent();
    const bool active = hasFocus() || viewport()->hasFocus();
    const QItemSelectionModel* selection = selectionModel();
    for (int v = 0; v < m_header->count(); ++v) {
        const int column = m_header->logicalIndex(v);
        if (m_header->isSectionHidden(column)) continue;
        const int x = m_header->sectionViewportPosition(column);
        const int w = m_header->sectionSize(column);
        // Columns scrolled out at either side are not drawn.
        if (x + w < 0 || x > rowArea.right()) continue;
        const QModelIndex cell = index.siblingAtColumn(column);
        QStyleOptionViewItem opt = option;
        opt.rect = QRect(x, rowArea.top(), w, rowArea.height());
        // The state is built afresh for the cell; what the view's own option carried is dropped.
        opt.state = QStyle::State_Enabled;
        if (active) opt.state |= QStyle::State_Active;
        if (selection && selection->isSelected(cell)) opt.state |= QStyle::State_Selected;
        // The highlight fills the whole cell. GridCellDelegate also needs this flag: without it
        // shownText returns long texts uncut.
        opt.showDecorationSelected = true;
        opt.viewItemPosition = QStyleOptionViewItem::Middle;
        // A visible editor covers the cell, so nothing is painted under it.
        if (const QWidget* editor = indexWidget(cell); editor && editor->isVisible()) continue;
        itemDelegateForIndex(cell)->paint(painter, opt, cell);
    }
    if (isCurrentRow && active) {
        QStyleOptionFocusRect focus;
        // One pixel is taken off at the right and bottom to keep the frame inside the row.
        focus.rect = rowArea.adjusted(0, 0, -1, -1);
        focus.palette = palette();
        focus.state = QStyle::State_HasFocus;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
}

QRect GridTableView::expandButtonRect(const QModelIndex& groupIndex) const {
    const QRect row = rowRect(groupIndex);
    const int level = groupIndex.data(GroupingProxyModel::GroupLevelRole).toInt();
    // Each level moves the button in by 20 pixels: at level 1, unscrolled, it covers x 24 to 39.
    // drawGroupRow works out the same place itself, so both must change together or clicks miss
    // the triangle.
    const int x = -horizontalOffset() + level * GroupIndent;
    return QRect(x + 4, row.top(), 16, row.height());
}

void GridTableView::drawGroupRow(QPainter* painter, const QRect& rowArea, const QModelIndex& index) const {
    // Text, picture, level and selection are read from the first column, whichever column the
    // caller's index has.
    const QModelIndex first = index.siblingAtColumn(0);
    const bool selected = selectionModel() && selectionModel()->isSelected(first);
    const QRect row = rowArea;
    const QPalette& pal = palette();
    painter->save();
    const QColor ground = selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::AlternateBase).darker(103);
    painter->fillRect(row, ground);
    painter->setPen(pal.color(QPalette::Mid));
    painter->drawLine(row.bottomLeft(), row.bottomRight());

    // Expand button: a triangle pointing right (collapsed) or down (expanded).
    const QColor ink = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    const int level = first.data(GroupingProxyModel::GroupLevelRole).toInt();
    const QRect button(-horizontalOffset() + level * GroupIndent + 4, row.top(), 16, row.height());
    const QPointF c = QRectF(button).center();
    QPainterPath arrow;
    if (isExpanded(first)) {
        arrow.moveTo(c.x() - 4, c.y() - 2);
        arrow.lineTo(c.x() + 4, c.y() - 2);
        arrow.lineTo(c.x(), c.y() + 3);
    } else {
        arrow.moveTo(c.x() - 2, c.y() - 4);
        arrow.lineTo(c.x() + 3, c.y());
        arrow.lineTo(c.x() - 2, c.y() + 4);
    }
    arrow.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ink);
    painter->drawPath(arrow);

    // At level 1, unscrolled, the button ends at 39 and the picture starts at 45; with a picture,
    // 24 wide and a gap of 6, the text starts at 75.
    int x = button.right() + 6;
    const QIcon icon = first.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
        icon.paint(painter, QRect(x, row.top() + (row.height() - 24) / 2, 24, 24));
        x += 30;
    }
    // "Column: value" in bold, the summary after it in the normal weight.
    const QString full = first.data(Qt::DisplayRole).toString();
    const QString summary = first.data(GroupingProxyModel::GroupSummaryTextRole).toString();
    QString head = full;
    QString tail;
    // Splits the summary off the end of the text. For "Size: Large (3 items)" with the summary "3
    // items", ten characters are cut: seven of summary, the space and two brackets. A text that
    // does not end this way stays in bold as a whole.
    if (!summary.isEmpty() && full.endsWith(QStringLiteral(" (") + summary + u')')) {
        head = full.left(full.size() - summary.size() - 3);
        tail = QStringLiteral(" (") + summary + u')';
    }
    QFont bold = font();
    bold.setBold(true);
    painter->setPen(ink);
    painter->setFont(bold);
    // Held at zero, as a deep level in a narrow viewport could leave a negative width.
    const QRect textRect(x, row.top(), std::max(0, row.right() - x - 4), row.height());
    const QString shownHead = QFontMetrics(bold).elidedText(head, Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shownHead);
    const int headWidth = QFontMetrics(bold).horizontalAdvance(shownHead);
    // The summary gets the room the bold part leaves and is cut to it; if the bold part fills the
    // line, it is left out.
    if (!tail.isEmpty() && headWidth < textRect.width()) {
        painter->setFont(font());
        QColor dim = ink;
        if (!selected) dim = pal.color(QPalette::PlaceholderText);
        painter->setPen(dim);
        painter->drawText(textRect.adjusted(headWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(font()).elidedText(tail, Qt::ElideRight, textRect.width() - headWidth));
    }
    if (currentIndex().isValid() && currentIndex().siblingAtColumn(0) == first && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.rect = row.adjusted(1, 1, -1, -1);
        focus.palette = pal;
        focus.state = QStyle::State_HasFocus;
        focus.backgroundColor = ground;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
    painter->restore();
}

// ---- columns

int GridTableView::userWidth(int column) const {
    // The column is not checked against the range; it must be a logical column below
    // GridCol::Count.
    return m_userWidths[std::size_t(column)];
}

void GridTableView::setUserWidth(int column, int width) {
    // A fixed column keeps its defined width whatever is passed. The new wish is stored alone and
    // shows after the next fitColumns.
    m_userWidths[std::size_t(column)] = ColumnDef(column).fixedWidth ? ColumnDef(column).width : std::max(0, width);
}

void GridTableView::fitColumns() {
    // resizeSection below sends sectionResized, whose slots run while the loop is still under way;
    // the flag keeps them from starting a second fitting.
    if (m_fitting || m_header->count() < GridCol::Count) return;
    m_fitting = true;
    std::vector<int> shown; // logical indexes of the shown columns, in their visual order
    std::vector<ColumnToFit> columns;
    for (int v = 0; v < m_header->count(); ++v) {
        const int c = m_header->logicalIndex(v);
        if (m_header->isSectionHidden(c)) continue;
        shown.push_back(c);
        const bool fixed = ColumnDef(c).fixedWidth;
        columns.push_back({fixed ? ColumnDef(c).width : m_userWidths[std::size_t(c)], fixed, c == GridCol::Caption});
    }
    // The widths come back in the order of the columns passed in, so entry i belongs to shown[i].
    const std::vector<int> widths =
        FitColumns(columns, viewport()->width(), m_header->minimumSectionSize(), CaptionFloor);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (m_header->sectionSize(shown[i]) != widths[i]) m_header->resizeSection(shown[i], widths[i]);
    }
    m_fitting = false;
}

void GridTableView::sectionResizedByUser(int logicalIndex, int, int newSize) {
    // Just a resize under a held mouse button changes the wished widths. The m_fitting test is
    // needed as well: during a drag fitColumns resizes other sections while the button is still
    // down.
    if (m_fitting || !m_header->isMouseDown() || logicalIndex < 0 || logicalIndex >= GridCol::Count ||
        ColumnDef(logicalIndex).fixedWidth)
        return;
    if (logicalIndex != GridCol::Caption && !m_header->isSectionHidden(GridCol::Caption)) {
        // Another column sized: it keeps its new width, Caption takes or gives the difference.
        m_userWidths[std::size_t(logicalIndex)] = newSize;
        fitColumns();
        return;
    }
    // Caption (or, with Caption hidden, any column) sized: it keeps its new width, the other flexible
    // columns share the rest in their present proportions.
    int others = 0;
    for (int c = 0; c < GridCol::Count; ++c) {
        if (c != logicalIndex && !ColumnDef(c).fixedWidth && !m_header->isSectionHidden(c))
            others += m_header->sectionSize(c);
    }
    const int totalFlexible = others + newSize;
    if (totalFlexible <= 0) return;
    // The present sizes become the wishes first, so they still stand if the step below finds no
    // room to share.
    for (int c = 0; c < GridCol::Count; ++c) {
        if (!ColumnDef(c).fixedWidth && !m_header->isSectionHidden(c))
            m_userWidths[std::size_t(c)] = c == logicalIndex ? newSize : m_header->sectionSize(c);
    }
    // Keep the sized column where the user put it: shrink or grow the others to fill the room left.
    int fixed = 0;
    for (int c = 0; c < GridCol::Count; ++c) {
        if (ColumnDef(c).fixedWidth && !m_header->isSectionHidden(c)) fixed += ColumnDef(c).width;
    }
    // With a viewport of 600, fixed columns of 60 and Caption dragged to 300, 240 are left. Two
    // others now 100 and 200 wide become 100 * 240 / 300 = 80 and 160, and the total is 600 again.
    const int roomForOthers = viewport()->width() - fixed - newSize;
    // Keeps the division from a zero sum, and leaves the others as they are when the sized column
    // takes all the room.
    if (others > 0 && roomForOthers > 0) {
        for (int c = 0; c < GridCol::Count; ++c) {
            if (c != logicalIndex && !ColumnDef(c).fixedWidth && !m_header->isSectionHidden(c))
                m_userWidths[std::size_t(c)] =
                    std::max(20, int(qint64(m_header->sectionSize(c)) * roomForOthers / others));
        }
    }
    fitColumns();
}

// ---- input

void GridTableView::mousePressEvent(QMouseEvent* event) {
    // Looked up before the group opens or shuts, so the signal at the end names what was under the
    // mouse when it was pressed.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && isGroupRow(index) &&
        expandButtonRect(index).contains(event->position().toPoint())) {
        setExpanded(index, !isExpanded(index));
    }
    // The press also goes on to the base class after a click on the expand button, for the current
    // row and the selection.
    QAbstractItemView::mousePressEvent(event);
    emit mousePressed(event->button(), index);
}

void GridTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // On the button itself a press already toggles the group; doing it here as well would turn it
    // back.
    if (index.isValid() && isGroupRow(index) && event->button() == Qt::LeftButton &&
        !expandButtonRect(index).contains(event->position().toPoint())) {
        setExpanded(index, !isExpanded(index)); // a double click opens or shuts a group
        return;
    }
    QAbstractItemView::mouseDoubleClickEvent(event);
    if (index.isValid() && !isGroupRow(index) && event->button() == Qt::LeftButton) emit dataCellDoubleClicked(index);
}

void GridTableView::keyPressEvent(QKeyEvent* event) {
    // While a cell is edited, Delete takes the normal way and no signal is sent.
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        emit deleteKeyPressed(); // the key goes no further
        event->accept();
        return;
    }
    // Raised while the base class handles the key, so cursor moves made in that time can be told
    // from those made by code.
    const QScopedValueRollback handling(m_handlingKey, true);
    QAbstractItemView::keyPressEvent(event);
}

void GridTableView::keyReleaseEvent(QKeyEvent* event) {
    QAbstractItemView::keyReleaseEvent(event);
    // Repeated releases of a held key are skipped, so the signal comes once, when the user stops
    // moving.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !event->isAutoRepeat()) emit arrowKeyReleased();
}

bool GridTableView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // Cell hints: the cell's own hint, else the whole text of a cut one.
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        QString hint;
        if (index.isValid() && !isGroupRow(index)) {
            hint = index.data(Qt::ToolTipRole).toString();
            if (hint.isEmpty()) {
                // Line breaks become spaces before measuring, as in the one-line text the delegate
                // paints.
                const QString text = index.data(Qt::DisplayRole).toString().simplified();
                const QRect cell = visualRect(index);
                // Allows 8 pixels for the margins: in a cell 100 wide, a text wider than 92 gets
                // the hint.
                if (!text.isEmpty() && fontMetrics().horizontalAdvance(text) > cell.width() - 8) hint = text;
            }
        }
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, viewport(), visualRect(index));
        // The event is finished even without a hint, so the base class does not show one of its
        // own.
        return true;
    }
    return QAbstractItemView::viewportEvent(event);
}

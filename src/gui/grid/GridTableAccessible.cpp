/*
 * Presents the grid to accessibility clients as numbered children: one line of headers, then a
 * line for each row on screen. A child number is turned into a row and a logical column, and
 * cell() finds or makes the object for that pair. Numbers therefore shift as the grid scrolls or
 * columns are hidden or moved, while a cell object keeps its row and column. The cell objects are
 * registered with Qt and live until the table's destructor deletes them by id.
 */
#include "grid/GridTableAccessible.h"

#include "grid/GridTableView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QScrollBar>
#include <QWindow>

namespace {
// One cell of a shown row, or a column's header (row -1). It reads the view each time it is asked: the row is
// a place on screen, whose item changes when the grid scrolls or sorts.
class GridCellAccessible : public QAccessibleInterface {
public:
    // The view is held in a QPointer, which turns null when the view is destroyed; it is checked
    // before the plain table pointer is used.
    GridCellAccessible(GridTableAccessible* table, int row, int column)
        : m_table(table), m_view(table->view()), m_row(row), m_column(column) {}

    int row() const { return m_row; }
    int column() const { return m_column; }

    // A header is valid as long as the view exists; a cell also needs its row to be still among
    // the shown rows.
    bool isValid() const override { return m_view && (m_row < 0 || index().isValid()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return m_view ? m_table : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return m_row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !m_view || !m_view->model()) return {};
        if (m_row < 0) return m_view->model()->headerData(m_column, Qt::Horizontal).toString();
        return index().data(Qt::DisplayRole).toString();
    }

    QRect rect() const override {
        if (!m_view) return {};
        QHeaderView* header = m_view->header();
        if (m_row < 0) {
            const QRect section(header->sectionViewportPosition(m_column), 0, header->sectionSize(m_column),
                                header->height());
            return section.translated(header->viewport()->mapToGlobal(QPoint(0, 0)));
        }
        QRect place = m_view->visualRect(index());
        // visualRect covers one column, so the group row's width is taken from the viewport.
        if (m_view->isGroupRow(index())) // a group row is drawn across the whole width
            place = QRect(0, place.y(), m_view->viewport()->width(), place.height());
        return place.translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (m_row < 0 || !m_view) return state;
        state.selectable = true;
        const QModelIndex at = index();
        state.selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(at);
        state.focused = m_view->hasFocus() && m_view->currentIndex() == at;
        state.expandable = m_view->isGroupRow(at);
        state.expanded = state.expandable && m_view->isExpanded(at);
        return state;
    }

private:
    QModelIndex index() const;

    GridTableAccessible* m_table;
    QPointer<GridTableView> m_view;
    int m_row;
    int m_column;
};

QModelIndex GridCellAccessible::index() const {
    return m_view ? m_table->shownIndex(m_row, m_column) : QModelIndex();
}

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    // A null result lets Qt go on to other factories and base class names.
    if (className != QLatin1String("GridTableView")) return nullptr;
    auto* view = qobject_cast<GridTableView*>(object);
    return view ? new GridTableAccessible(view) : nullptr;
}

quint64 Key(int row, int column) {
    // Row in the upper half, column in the lower. Going through quint32 keeps a negative row from
    // spilling over: row 2, column 5 gives 0x0000000200000005, and the header row -1 fills the
    // upper half with ones.
    return (quint64(quint32(row)) << 32) | quint32(column);
}
} // namespace

GridTableAccessible::GridTableAccessible(GridTableView* view) : QAccessibleWidget(view, QAccessible::Table) {}

GridTableAccessible::~GridTableAccessible() {
    // Qt's accessibility cache owns the registered cells, so they are removed through it and not
    // with delete.
    for (QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
}

void GridTableAccessible::install() {
    // The static's initializer runs once, so a second view does not install the factory again.
    static const bool installed = (QAccessible::installFactory(Factory), true);
    Q_UNUSED(installed);
}

QModelIndex GridTableAccessible::shownIndex(int row, int column) const {
    return view()->indexAtShownRow(row, column);
}

GridTableView* GridTableAccessible::view() const {
    return static_cast<GridTableView*>(widget());
}

QList<int> GridTableAccessible::shownColumns() const {
    QList<int> columns;
    const QHeaderView* header = view()->header();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) columns << logical;
    }
    return columns;
}

int GridTableAccessible::firstRowOnScreen() const {
    // A row cut by the top edge counts: with 28-pixel rows, a scroll value of 70 gives row 2.
    return view()->verticalScrollBar()->value() / view()->rowHeight();
}

int GridTableAccessible::lastRowOnScreen() const {
    // The last visible pixel decides: scroll value 70 and height 100 give 169 / 28, so row 6. An
    // empty grid gives -1.
    const int bottom = view()->verticalScrollBar()->value() + view()->viewport()->height() - 1;
    return std::min(view()->shownRowCount() - 1, bottom / view()->rowHeight());
}

int GridTableAccessible::childCount() const {
    // Rows 2 to 6 under five columns make 5 * (1 + 5) = 30 children; with no rows the headers
    // remain.
    const int rows = std::max(0, lastRowOnScreen() - firstRowOnScreen() + 1);
    return int(shownColumns().size()) * (1 + rows);
}

QAccessibleInterface* GridTableAccessible::child(int index) const {
    const QList<int> columns = shownColumns();
    if (index < 0 || index >= childCount() || columns.isEmpty()) return nullptr;
    const int line = index / int(columns.size());
    const int column = columns[index % columns.size()];
    return cell(line == 0 ? -1 : firstRowOnScreen() + line - 1, column);
}

int GridTableAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) != child) continue;
        const int row = int(qint32(it.key() >> 32));
        const int place = int(shownColumns().indexOf(int(quint32(it.key()))));
        if (place < 0) return -1;
        const int line = row < 0 ? 0 : row - firstRowOnScreen() + 1;
        if (line < 0 || (row >= 0 && row > lastRowOnScreen())) return -1;
        return line * int(shownColumns().size()) + place;
    }
    return -1;
}

QAccessibleInterface* GridTableAccessible::childAt(int x, int y) const {
    // Tries the children in order, so the cost grows with the cells on screen and not with the
    // rows of the grid.
    for (int i = 0, count = childCount(); i < count; ++i) {
        QAccessibleInterface* c = child(i);
        if (c && c->rect().contains(x, y)) return c;
    }
    return nullptr;
}

QAccessibleInterface* GridTableAccessible::cell(int row, int column) const {
    const quint64 key = Key(row, column);
    // Asking twice for one row and column gives the same object, which indexOfChild needs to find
    // it again by its pointer.
    auto it = m_cells.constFind(key);
    if (it != m_cells.cend()) return QAccessible::accessibleInterface(it.value());
    auto* made = new GridCellAccessible(const_cast<GridTableAccessible*>(this), row, column);
    m_cells.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

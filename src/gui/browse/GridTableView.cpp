/*
 * Shows the rows as a tree in which group rows are painted by hand across the viewport and data
 * rows are left to the base class. The column widths live twice: m_userWidths holds the wished
 * proportions, the header holds the pixels that fitColumns works out from them after a resize, a
 * model change or a drag. A drag comes back through sectionResizedByUser, which rewrites the
 * wishes and fits again; m_fitting keeps the fit's own resizes out of that path.
 */
#include "browse/GridTableView.h"

#include "browse/GridCellDelegate.h"
#include "browse/GridColumns.h"
#include "browse/GridHeaderView.h"
#include "browse/GroupingProxyModel.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

namespace {
constexpr int GroupIndent = 20; // per group level
} // namespace

GridTableView::GridTableView(QWidget* parent) : QTreeView(parent) {
    setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    m_header = new GridHeaderView(this);
    setHeader(m_header);
    setItemDelegate(new GridCellDelegate(this));
    setUniformRowHeights(true);
    // The tree draws no branches and indents nothing; expandButtonRect places the group levels
    // itself.
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setTextElideMode(Qt::ElideRight);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSortingEnabled(false); // the grid sorts on header clicks itself (several columns, groups)
    setAnimated(false);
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
    // Starts with the designed widths, so fitColumns has proportions before the user drags
    // anything. This has to be filled before the connections below, whose slots index into it.
    m_userWidths.resize(GridCol::Count, 0);
    for (int c = 0; c < GridCol::Count; ++c)
        m_userWidths[std::size_t(c)] = ColumnDef(c).width;
    connect(m_header, &QHeaderView::sectionResized, this, &GridTableView::sectionResizedByUser);
    connect(m_header, &QHeaderView::sectionCountChanged, this, [this] { fitColumns(); });
}

void GridTableView::setModel(QAbstractItemModel* model) {
    QTreeView::setModel(model);
    m_proxy = qobject_cast<GroupingProxyModel*>(model);
    for (int c = 0; c < GridCol::Count && c < m_header->count(); ++c) {
        const GridColumnDef& def = ColumnDef(c);
        m_header->setSectionResizeMode(c, def.fixedWidth ? QHeaderView::Fixed : QHeaderView::Interactive);
        // Sets pixels only: m_userWidths is left alone outside a drag, and the fitColumns below
        // brings the user's proportions back.
        m_header->resizeSection(c, def.width);
        m_header->setSectionHidden(c, def.alwaysHidden);
    }
    fitColumns();
}

bool GridTableView::isGroupRow(const QModelIndex& index) const {
    return m_proxy && m_proxy->isGroupRow(index);
}

int GridTableView::userWidth(int column) const {
    return m_userWidths[std::size_t(column)];
}

// The column must lie in 0 to GridCol::Count - 1, as it is not checked here. Only the wish is
// stored; the header changes at the next fitColumns.
void GridTableView::setUserWidth(int column, int width) {
    m_userWidths[std::size_t(column)] = ColumnDef(column).fixedWidth ? ColumnDef(column).width : std::max(0, width);
}

void GridTableView::fitColumns() {
    // resizeSection emits sectionResized at once, so the flag stops one fit from starting another.
    // With fewer sections than defined columns there is nothing to fit yet.
    if (m_fitting || m_header->count() < GridCol::Count) return;
    m_fitting = true;
    int fixed = 0;
    int flexibleSum = 0;
    std::vector<int> flexible;
    for (int v = 0; v < m_header->count(); ++v) {
        // Visual order, so that the last flexible column below is the rightmost one even after the
        // user has moved sections.
        const int c = m_header->logicalIndex(v);
        if (m_header->isSectionHidden(c)) continue;
        if (ColumnDef(c).fixedWidth) {
            fixed += ColumnDef(c).width;
            if (m_header->sectionSize(c) != ColumnDef(c).width) m_header->resizeSection(c, ColumnDef(c).width);
        } else {
            flexible.push_back(c);
            flexibleSum += m_userWidths[std::size_t(c)];
        }
    }
    const int room = std::max(0, viewport()->width() - fixed);
    int given = 0;
    for (std::size_t i = 0; i < flexible.size(); ++i) {
        const int c = flexible[i];
        int width;
        // With 900 pixels of room and wishes of 200, 100 and 150, the sum is 450 and the widths
        // become 400, 200 and 300. With three equal wishes and 100 pixels they would be 33, 33 and
        // 34. The product is taken in 64 bits so that it cannot overflow.
        if (i + 1 == flexible.size())
            width = room - given; // the last takes what rounding left
        else
            width = flexibleSum > 0 ? int(qint64(room) * m_userWidths[std::size_t(c)] / flexibleSum) : 0;
        // Counting the raised width in given makes the last column pay for it: with a minimum of
        // 20, room 100 and wishes 1, 1 and 98 give 20, 20 and 60. When the minimums alone exceed
        // the room, the columns run past the viewport.
        width = std::max(width, m_header->minimumSectionSize());
        given += width;
        if (m_header->sectionSize(c) != width) m_header->resizeSection(c, width);
    }
    m_fitting = false;
}

// Resizes by fitColumns or by other code are passed over, or they would overwrite the user's
// proportions with pixels that were rounded or raised to the minimum.
void GridTableView::sectionResizedByUser(int logicalIndex, int, int newSize) {
    if (m_fitting || !m_header->isMouseDown() || logicalIndex < 0 || logicalIndex >= GridCol::Count ||
        ColumnDef(logicalIndex).fixedWidth)
        return;
    // The user sized a column: it keeps its new width, the other flexible columns share the rest in
    // their present proportions.
    int others = 0;
    for (int c = 0; c < GridCol::Count; ++c) {
        if (c != logicalIndex && !ColumnDef(c).fixedWidth && !m_header->isSectionHidden(c))
            others += m_header->sectionSize(c);
    }
    const int totalFlexible = others + newSize;
    if (totalFlexible <= 0) return;
    // The pixels on screen become the new wishes. Hidden columns keep their old ones for when they
    // are shown again.
    for (int c = 0; c < GridCol::Count; ++c) {
        if (!ColumnDef(c).fixedWidth && !m_header->isSectionHidden(c))
            m_userWidths[std::size_t(c)] = c == logicalIndex ? newSize : m_header->sectionSize(c);
    }
    // Keep the sized column where the user put it: shrink or grow the others to fill the room left.
    int fixed = 0;
    for (int c = 0; c < GridCol::Count; ++c) {
        if (ColumnDef(c).fixedWidth && !m_header->isSectionHidden(c)) fixed += ColumnDef(c).width;
    }
    // Say the viewport is 700 wide, fixed columns take 100, and a column is dragged to 300 beside
    // others of 300 and 100. Then 300 pixels are left for 400, so the others get 225 and 75; the
    // wishes add up to the 600 of room, and fitColumns leaves the dragged column at 300. If the
    // drag leaves the others no room, the wishes above stand and fitColumns scales them all down,
    // the dragged one too.
    const int roomForOthers = viewport()->width() - fixed - newSize;
    if (others > 0 && roomForOthers > 0) {
        for (int c = 0; c < GridCol::Count; ++c) {
            if (c != logicalIndex && !ColumnDef(c).fixedWidth && !m_header->isSectionHidden(c))
                m_userWidths[std::size_t(c)] =
                    std::max(20, int(qint64(m_header->sectionSize(c)) * roomForOthers / others));
        }
    }
    fitColumns();
}

void GridTableView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    fitColumns();
}

// Only top and height come from a cell. It has to be a visible column's, as visualRect is empty
// for a hidden one; with all columns hidden the result is empty.
QRect GridTableView::rowRect(const QModelIndex& index) const {
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (!m_header->isSectionHidden(logical)) {
            const QRect cell = visualRect(index.siblingAtColumn(logical));
            return QRect(0, cell.top(), viewport()->width(), cell.height());
        }
    }
    return {};
}

QRect GridTableView::expandButtonRect(const QModelIndex& groupIndex) const {
    const QRect row = rowRect(groupIndex);
    const int level = groupIndex.data(GroupingProxyModel::GroupLevelRole).toInt();
    // Follows the horizontal scrolling, unlike the row's background. Unscrolled, level 2 gives 40,
    // and the button covers 44 to 59.
    const int x = -horizontalOffset() + level * GroupIndent;
    return QRect(x + 4, row.top(), 16, row.height());
}

void GridTableView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (isGroupRow(index))
        drawGroupRow(painter, option, index);
    else
        QTreeView::drawRow(painter, option, index);
}

void GridTableView::drawGroupRow(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QModelIndex first = index.siblingAtColumn(0);
    const bool selected = selectionModel() && selectionModel()->isSelected(first);
    QRect row = option.rect;
    row.setLeft(0);
    row.setRight(viewport()->width());
    const QPalette& pal = palette();
    painter->save();
    const QColor ground = selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::AlternateBase).darker(103);
    painter->fillRect(row, ground);
    painter->setPen(pal.color(QPalette::Mid));
    painter->drawLine(row.bottomLeft(), row.bottomRight());

    // Expand button: a triangle pointing right (collapsed) or down (expanded).
    const QColor ink = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    const QRect button = expandButtonRect(index);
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
    // "Type: Text (3 items)" with the summary "3 items" loses 7 + 3 characters, the three being
    // the space and the brackets, which leaves "Type: Text" as the bold head. A text that does not
    // end in its summary stays bold as a whole.
    if (!summary.isEmpty() && full.endsWith(QStringLiteral(" (") + summary + u')')) {
        head = full.left(full.size() - summary.size() - 3);
        tail = QStringLiteral(" (") + summary + u')';
    }
    QFont bold = font();
    bold.setBold(true);
    painter->setPen(ink);
    painter->setFont(bold);
    const QRect textRect(x, row.top(), std::max(0, row.right() - x - 4), row.height());
    const QString shownHead = QFontMetrics(bold).elidedText(head, Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shownHead);
    const int headWidth = QFontMetrics(bold).horizontalAdvance(shownHead);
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

void GridTableView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && isGroupRow(index) &&
        expandButtonRect(index).contains(event->position().toPoint())) {
        // The press still goes on to the base class, so a click on the button also moves the
        // selection.
        setExpanded(index.siblingAtColumn(0), !isExpanded(index.siblingAtColumn(0)));
    }
    QTreeView::mousePressEvent(event);
    emit mousePressed(event->button(), index);
}

void GridTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Taken first, as the base class may expand or collapse a group and move the rows.
    const QModelIndex index = indexAt(event->position().toPoint());
    QTreeView::mouseDoubleClickEvent(event);
    if (index.isValid() && !isGroupRow(index) && event->button() == Qt::LeftButton) emit dataCellDoubleClicked(index);
}

void GridTableView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        emit deleteKeyPressed(); // the key goes no further
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void GridTableView::keyReleaseEvent(QKeyEvent* event) {
    QTreeView::keyReleaseEvent(event);
    // Releases sent by auto-repeat are skipped, so holding Down through many rows reports once, at
    // the end.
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
                const QString text = index.data(Qt::DisplayRole).toString().simplified();
                const QRect cell = visualRect(index);
                // In a cell 100 pixels wide, a text wider than 92 counts as cut. simplified() has
                // turned line breaks into spaces, so the text is measured as one line.
                if (!text.isEmpty() && fontMetrics().horizontalAdvance(text) > cell.width() - 8) hint = text;
            }
        }
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, viewport(), visualRect(index));
        return true;
    }
    return QTreeView::viewportEvent(event);
}

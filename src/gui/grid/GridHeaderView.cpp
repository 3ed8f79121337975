/*
 * Adds a filter button, sort arrows and a record of mouse use to a standard header, and leaves
 * sorting and filtering to its listeners. Painting and hit tests take the button's place from the
 * same helper, so the funnel is drawn where a click is caught. A press on the button is kept from
 * the base class up to its release; other presses go through and raise the mouse-down flag, by
 * which a listener tells a user's resize from one made by code.
 */
#include "grid/GridHeaderView.h"

#include "browse/GridColumns.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

GridHeaderView::GridHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setMouseTracking(true);
    setObjectName(QStringLiteral("GridHeader"));
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false); // several columns can be sorted: each draws its own arrow
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMinimumSectionSize(20);
}

QRect GridHeaderView::buttonRectIn(const QRect& section) const {
    // For a section from x 0 to 99 and 24 high, the button covers x 84 to 97 and y 2 to 21.
    return QRect(section.right() - ButtonWidth - 1, section.top() + 2, ButtonWidth, section.height() - 4);
}

QRect GridHeaderView::filterButtonRect(int logicalIndex) const {
    // The empty rectangle contains no point, so a press in a column without a filter button falls
    // through to the normal header handling.
    if (logicalIndex < 0 || logicalIndex >= GridCol::Count || !ColumnDef(logicalIndex).filterable ||
        isSectionHidden(logicalIndex))
        return {};
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    return buttonRectIn(section);
}

QSize GridHeaderView::sectionSizeFromContents(int logicalIndex) const {
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Room for the button is part of the contents, so a column sized to its contents does not put
    // the button over its title.
    if (logicalIndex >= 0 && logicalIndex < GridCol::Count && ColumnDef(logicalIndex).filterable)
        size.rwidth() += ButtonWidth;
    size.setHeight(std::max(size.height(), 24));
    return size;
}

void GridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // The base class may leave the painter changed; the arrow and the funnel start from the state
    // before it.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    paintSortArrow(painter, rect, logicalIndex);
    if (logicalIndex < 0 || logicalIndex >= GridCol::Count || !ColumnDef(logicalIndex).filterable) return;
    // Without a test set, no column counts as filtered and the funnel shows on hover alone.
    const bool filtered = m_filtered && m_filtered(logicalIndex);
    if (!filtered && logicalIndex != m_hovered) return;
    const QRect button = buttonRectIn(rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A small funnel: grey while the column is not filtered, the highlight colour while it is.
    const QColor colour = filtered ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
    const QPointF c = QRectF(button).center();
    QPainterPath funnel;
    funnel.moveTo(c.x() - 5, c.y() - 4);
    funnel.lineTo(c.x() + 5, c.y() - 4);
    funnel.lineTo(c.x() + 1, c.y() + 1);
    funnel.lineTo(c.x() + 1, c.y() + 5);
    funnel.lineTo(c.x() - 1, c.y() + 4);
    funnel.lineTo(c.x() - 1, c.y() + 1);
    funnel.closeSubpath();
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawPath(funnel);
    painter->restore();
}

void GridHeaderView::setSortColumns(const QList<SortColumn>& sorting) {
    if (sorting == m_sorting) return;
    m_sorting = sorting;
    viewport()->update();
}

void GridHeaderView::paintSortArrow(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // The place in the sort list picks the arrow's direction and its number; -1 means the column
    // is not sorted.
    qsizetype place = -1;
    for (qsizetype i = 0; i < m_sorting.size(); ++i) {
        if (m_sorting[i].column == logicalIndex) place = i;
    }
    if (place < 0) return;
    const bool ascending = m_sorting[place].order == Qt::AscendingOrder;
    // Left of the filter button: a triangle pointing up (ascending) or down, and the key's place.
    const int right = rect.right() - ButtonWidth - 3;
    const QPointF c(right - 5, rect.center().y());
    QPainterPath arrow;
    if (ascending) {
        arrow.moveTo(c.x() - 4, c.y() + 2);
        arrow.lineTo(c.x() + 4, c.y() + 2);
        arrow.lineTo(c.x(), c.y() - 3);
    } else {
        arrow.moveTo(c.x() - 4, c.y() - 2);
        arrow.lineTo(c.x() + 4, c.y() - 2);
        arrow.lineTo(c.x(), c.y() + 3);
    }
    arrow.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::Text));
    painter->drawPath(arrow);
    // The number tells the order of several keys, so a single key goes without one.
    if (m_sorting.size() > 1) {
        QFont small = font();
        small.setPixelSize(9);
        painter->setFont(small);
        painter->setPen(palette().color(QPalette::Text));
        painter->drawText(QRect(right - 22, rect.top(), 12, rect.height()), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(place + 1));
    }
    painter->restore();
}

void GridHeaderView::mousePressEvent(QMouseEvent* event) {
    const int logical = logicalIndexAt(event->position().toPoint());
    // Cleared first, so a press whose release did not arrive here cannot swallow the release of
    // this one.
    m_pressOnButton = false;
    if (event->button() == Qt::LeftButton && logical >= 0 &&
        filterButtonRect(logical).contains(event->position().toPoint())) {
        m_pressOnButton = true; // not a sort, not a move
        const QRect section(sectionViewportPosition(logical), 0, sectionSize(logical), height());
        emit filterButtonClicked(logical, mapToGlobal(section.bottomLeft()));
        event->accept();
        return;
    }
    m_mouseDown = true;
    QHeaderView::mousePressEvent(event);
}

void GridHeaderView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The release of the first click has cleared the flag, so it is raised again for the resize
    // the base class may make in this call.
    m_mouseDown = true; // a double click on a section edge sizes the section to its contents
    QHeaderView::mouseDoubleClickEvent(event);
    m_mouseDown = false;
}

void GridHeaderView::mouseReleaseEvent(QMouseEvent* event) {
    m_mouseDown = false;
    // Stored before the base class runs, because its release handling can emit the click signal
    // whose listener reads the modifiers.
    m_clickModifiers = event->modifiers();
    if (m_pressOnButton) {
        m_pressOnButton = false;
        event->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void GridHeaderView::mouseMoveEvent(QMouseEvent* event) {
    const int hovered = logicalIndexAt(event->position().toPoint());
    // One repaint for a change of section, not for each move; it also takes the funnel off the
    // section left behind.
    if (hovered != m_hovered) {
        m_hovered = hovered;
        viewport()->update();
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeaderView::leaveEvent(QEvent* event) {
    m_hovered = -1;
    viewport()->update();
    QHeaderView::leaveEvent(event);
}

void GridHeaderView::contextMenuEvent(QContextMenuEvent* event) {
    // A point past the last section gives index -1, and the signal is sent all the same.
    emit headerMenuRequested(logicalIndexAt(event->pos()), event->globalPos());
    event->accept();
}

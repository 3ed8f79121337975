/*
 * Draws a small funnel over the base header's sections and splits the mouse between that funnel
 * and the usual header work. buttonRectIn places the funnel for painting as well as for hit
 * testing, so a click lands where it is drawn. The mouse handlers leave two flags behind:
 * m_pressOnButton ties a release to its press, and m_mouseDown lets GridTableView tell a user's
 * resize from one made in code.
 */
#include "browse/GridHeaderView.h"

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
    setSortIndicatorShown(true);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMinimumSectionSize(20);
}

// QRect::right() is left plus width minus one, so a section 100 wide at 0 gives 99 - 14 - 1 = 84:
// the button covers 84 to 97 and leaves two pixels free at the edge.
QRect GridHeaderView::buttonRectIn(const QRect& section) const {
    return QRect(section.right() - ButtonWidth - 1, section.top() + 2, ButtonWidth, section.height() - 4);
}

QRect GridHeaderView::filterButtonRect(int logicalIndex) const {
    // The range test comes first, so ColumnDef only gets valid columns. The empty rectangle
    // contains no point, so mousePressEvent needs no test of its own.
    if (logicalIndex < 0 || logicalIndex >= GridCol::Count || !ColumnDef(logicalIndex).filterable ||
        isSectionHidden(logicalIndex))
        return {};
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    return buttonRectIn(section);
}

QSize GridHeaderView::sectionSizeFromContents(int logicalIndex) const {
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Room for the button, so a section sized to its contents does not put it over the caption.
    if (logicalIndex >= 0 && logicalIndex < GridCol::Count && ColumnDef(logicalIndex).filterable)
        size.rwidth() += ButtonWidth;
    size.setHeight(std::max(size.height(), 24));
    return size;
}

void GridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex < 0 || logicalIndex >= GridCol::Count || !ColumnDef(logicalIndex).filterable) return;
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

void GridHeaderView::mousePressEvent(QMouseEvent* event) {
    const int logical = logicalIndexAt(event->position().toPoint());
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

// The release of the first click has already cleared the flag, so it is set again around the base
// call, in which the resize happens.
void GridHeaderView::mouseDoubleClickEvent(QMouseEvent* event) {
    m_mouseDown = true; // a double click on a section edge sizes the section to its contents
    QHeaderView::mouseDoubleClickEvent(event);
    m_mouseDown = false;
}

void GridHeaderView::mouseReleaseEvent(QMouseEvent* event) {
    m_mouseDown = false;
    // The base class never saw this press, so it must not see the release either.
    if (m_pressOnButton) {
        m_pressOnButton = false;
        event->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void GridHeaderView::mouseMoveEvent(QMouseEvent* event) {
    const int hovered = logicalIndexAt(event->position().toPoint());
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
    // The index is -1 for a click beyond the last section.
    emit headerMenuRequested(logicalIndexAt(event->pos()), event->globalPos());
    event->accept();
}

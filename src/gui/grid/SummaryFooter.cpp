/*
 * Paints a strip of summary texts lined up with the columns of a table view. Header and scroll
 * signals only ask for a repaint, since the texts stay valid; changed summaries and model resets
 * go through refresh, which also marks the texts stale. The next paint or textUnder call then
 * rebuilds them in computeTexts. View and proxy are held by reference, so both must live as long
 * as the footer is used.
 */
#include "grid/SummaryFooter.h"

#include "browse/GridColumns.h"
#include "grid/GridTableView.h"
#include "grid/GroupingProxyModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

SummaryFooter::SummaryFooter(GridTableView& view, GroupingProxyModel& proxy, QWidget* parent)
    : QWidget(parent), m_view(view), m_proxy(proxy), m_summaries(GridLayout::Designed().footerSummaries) {
    setObjectName(QStringLiteral("GridFooter"));
    // With the Fixed policy a layout keeps the height at sizeHint's 26, while the width stretches.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The paint fills the whole footer: what lies below it is not painted first (each new item repaints it).
    setAttribute(Qt::WA_OpaquePaintEvent);
    const auto repaint = [this] { update(); };
    QHeaderView* header = m_view.header();
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(m_view.horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(&m_proxy, &GroupingProxyModel::summariesChanged, this, &SummaryFooter::refresh);
    connect(&m_proxy, &QAbstractItemModel::modelReset, this, &SummaryFooter::refresh);
    refresh();
}

void SummaryFooter::setSummaries(const QList<SummaryItem>& summaries) {
    m_summaries = summaries;
    refresh();
}

QString SummaryFooter::textUnder(int column) const {
    computeTexts();
    return m_texts.value(column);
}

void SummaryFooter::refresh() {
    m_textsStale = true;
    update();
}

void SummaryFooter::computeTexts() const {
    if (!m_textsStale) return;
    m_texts.clear();
    for (const SummaryItem& s : m_summaries) {
        // The lookup adds an empty entry for a new column. A further summary of the same column is
        // appended after two spaces, in list order.
        QString& text = m_texts[s.column];
        if (!text.isEmpty()) text += QStringLiteral("  ");
        text += m_proxy.summaryText(s);
    }
    m_textsStale = false;
}

QSize SummaryFooter::sizeHint() const {
    return QSize(200, 26);
}

void SummaryFooter::paintEvent(QPaintEvent*) {
    computeTexts();
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(rect().topLeft(), rect().topRight());
    const QHeaderView* header = m_view.header();
    // The footer lies under the view's frame: columns start where the viewport starts.
    const int offset = m_view.viewport()->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const int column = it.key();
        if (header->isSectionHidden(column)) continue;
        // The section position already includes the horizontal scrolling, so a column scrolled
        // partly out starts left of the viewport. The cell begins at y = 1 to leave the top line
        // visible.
        const QRect cell(offset + header->sectionViewportPosition(column), 1, header->sectionSize(column),
                         height() - 1);
        const QRect box = cell.adjusted(2, 3, -2, -3);
        p.setPen(pal.color(QPalette::Midlight).darker(115));
        p.setBrush(pal.color(QPalette::Base));
        // An outline drawn with a one pixel pen extends one pixel past the rectangle's size, hence
        // the smaller box.
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.setPen(pal.color(QPalette::Text));
        const Qt::Alignment align = column == GridCol::ItemSize ? Qt::AlignRight : Qt::AlignLeft;
        const QRect textBox = box.adjusted(4, 0, -4, 0);
        p.drawText(textBox, align | Qt::AlignVCenter,
                   fontMetrics().elidedText(it.value(), Qt::ElideRight, textBox.width()));
    }
}

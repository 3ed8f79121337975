#include "reminders/DayView.h"

#include "repository/ItemTable.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

DayView::DayView(const ItemTable& table, std::function<QIcon(qint32)> iconFor, QWidget* parent)
    : QAbstractScrollArea(parent), m_table(table), m_iconFor(std::move(iconFor)), m_date(QDate::currentDate()) {
    setObjectName(QStringLiteral("sCalendarDayView"));
    // Both sizes follow the font, so the slot tops depend on it too. A row has at least 20 pixels.
    m_eventHeight = std::max(20, fontMetrics().height() + 6);
    m_rulerWidth = fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 16;
    verticalScrollBar()->setSingleStep(m_eventHeight);
    connect(&m_table, &ItemTable::modelReset, this, &DayView::markDirty);
    connect(&m_table, &ItemTable::rowsRemoved, this, &DayView::markDirty);
    connect(&m_table, &ItemTable::rowsInserted, this, &DayView::markDirty);
    connect(&m_table, &ItemTable::rowChanged, this, &DayView::markDirty);
}

// The flag has to be set before updateScrollBar, which rebuilds the layout at once and takes the
// new content height from it.
void DayView::markDirty() {
    m_dirty = true;
    updateScrollBar();
    viewport()->update();
}

void DayView::setDate(const QDate& date) {
    if (date == m_date) return;
    m_date = date;
    markDirty();
}

// The reference is to the cached list, whose contents are replaced when the layout is next
// rebuilt.
const std::vector<qint32>& DayView::dayIds() const {
    layoutDay();
    return m_ids;
}

// Does nothing while the cache is valid. It is const and works on mutable members so that const
// queries such as idAt can trigger it. The viewport's size plays no part here, which is why a
// resize leaves the cache alone.
void DayView::layoutDay() const {
    if (!m_dirty) return;
    m_dirty = false;
    m_ids.clear();
    m_slotFirst.assign(SlotCount + 1, 0);
    m_slotTop.assign(SlotCount + 1, 0);
    const qint64 dayStart = ItemTable::DateKey(QDateTime(m_date, QTime(0, 0)));
    const qint64 dayEnd = dayStart + qint64(86400000);
    const auto& order = m_table.lastUsedOrder();
    // The smallest possible id puts each bound ahead of the entries with that same key: an item at
    // exactly 00:00 belongs to the day that starts then, not to the one that ends.
    auto it = order.lower_bound({dayStart, std::numeric_limits<qint32>::min()});
    const auto end = order.lower_bound({dayEnd, std::numeric_limits<qint32>::min()});
    std::vector<int> perSlot(SlotCount, 0);
    for (; it != end; ++it) {
        m_ids.push_back(it->id);
        // Milliseconds since midnight divided by 300000: 10:07 is 36420000, which gives slot 121,
        // the one from 10:05.
        const int slot = int((it->key - dayStart) / (qint64(SlotMinutes) * 60000));
        ++perSlot[std::size_t(std::clamp(slot, 0, SlotCount - 1))];
    }
    // Running totals. With rows of 20 pixels and 0, 2 and 1 items in the first three slots, the
    // first indexes are 0, 0, 2 and the tops 0, 20, 60. An empty slot still takes one row, so the
    // tops strictly increase.
    int first = 0, top = 0;
    for (int s = 0; s < SlotCount; ++s) {
        m_slotFirst[std::size_t(s)] = first;
        m_slotTop[std::size_t(s)] = top;
        first += perSlot[std::size_t(s)];
        top += std::max(1, perSlot[std::size_t(s)]) * m_eventHeight; // rows sized to their content
    }
    // The extra entry closes the last slot: "first of slot + 1" is valid for every slot, and the
    // last top is the height of the whole content.
    m_slotFirst[SlotCount] = first;
    m_slotTop[SlotCount] = top;
}

void DayView::updateScrollBar() {
    layoutDay();
    verticalScrollBar()->setPageStep(viewport()->height());
    // The maximum is the content below one viewport height, or 0 when the whole day fits.
    verticalScrollBar()->setRange(0, std::max(0, m_slotTop[SlotCount] - viewport()->height()));
}

void DayView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

void DayView::scrollToTime(const QTime& time) {
    // The range first: before the view is first laid out the scroll bar has none, and the value would be lost.
    updateScrollBar();
    // Rounds down to the slot's start: 14:32 gives slot 174, which begins at 14:30.
    const int slot = std::clamp(time.msecsSinceStartOfDay() / (SlotMinutes * 60000), 0, SlotCount - 1);
    verticalScrollBar()->setValue(slotTop(slot));
}

QRect DayView::eventRect(qint32 id) const {
    layoutDay();
    const auto pos = std::find(m_ids.begin(), m_ids.end(), id);
    if (pos == m_ids.end()) return {};
    const int index = int(pos - m_ids.begin());
    // Finds the last slot whose first index is not above the item's. Empty slots share their first
    // index with the next filled one, so taking the last of equals lands on the slot that holds
    // the item. The closing total is left out of the search.
    const int slot = int(std::upper_bound(m_slotFirst.begin(), m_slotFirst.end() - 1, index) - m_slotFirst.begin()) - 1;
    const int y =
        slotTop(slot) + (index - m_slotFirst[std::size_t(slot)]) * m_eventHeight - verticalScrollBar()->value();
    return QRect(m_rulerWidth, y, viewport()->width() - m_rulerWidth, m_eventHeight);
}

qint32 DayView::idAt(const QPoint& viewportPos) const {
    layoutDay();
    if (viewportPos.x() < m_rulerWidth) return 0;
    const int y = viewportPos.y() + verticalScrollBar()->value();
    // A point below the content finds the closing entry and gives slot == SlotCount, which is
    // refused below.
    const auto slotEnd = std::upper_bound(m_slotTop.begin(), m_slotTop.end(), y);
    const int slot = int(slotEnd - m_slotTop.begin()) - 1;
    if (slot < 0 || slot >= SlotCount) return 0;
    // Adds the row within the slot. In an empty slot this equals the next slot's first index, so
    // the comparison below returns 0 instead of the next slot's item.
    const int index = m_slotFirst[std::size_t(slot)] + (y - slotTop(slot)) / m_eventHeight;
    return index < m_slotFirst[std::size_t(slot) + 1] ? m_ids[std::size_t(index)] : 0;
}

void DayView::mousePressEvent(QMouseEvent* event) {
    const qint32 id = idAt(event->position().toPoint());
    // Any button selects, and a press on the ruler or an empty slot clears the selection, since
    // idAt gives 0 there.
    if (id != m_selected) {
        m_selected = id;
        viewport()->update();
    }
    if (event->button() == Qt::RightButton && id) emit eventContextMenu(id, event->globalPosition().toPoint());
}

void DayView::paintEvent(QPaintEvent*) {
    layoutDay();
    QPainter p(viewport());
    const QPalette pal = palette();
    p.fillRect(viewport()->rect(), pal.base());
    const int scroll = verticalScrollBar()->value();
    const int height = viewport()->height(), width = viewport()->width();
    // The visible slots only.
    const int firstSlot =
        std::max(0, int(std::upper_bound(m_slotTop.begin(), m_slotTop.end(), scroll) - m_slotTop.begin()) - 1);
    p.fillRect(QRect(0, 0, m_rulerWidth, height), pal.window());
    const QColor lineColor = pal.mid().color();
    const int iconSize = m_eventHeight - 4;
    for (int s = firstSlot; s < SlotCount && slotTop(s) - scroll < height; ++s) {
        const int top = slotTop(s) - scroll;
        const bool hourStart = s % (60 / SlotMinutes) == 0;
        p.setPen(hourStart ? pal.dark().color() : lineColor);
        p.drawLine(hourStart ? 0 : m_rulerWidth, top, width, top);
        if (hourStart) {
            p.setPen(pal.windowText().color());
            p.drawText(QRect(4, top + 2, m_rulerWidth - 8, m_eventHeight), Qt::AlignRight | Qt::AlignTop,
                       QTime(s / 12, 0).toString(QStringLiteral("HH:mm")));
        }
        for (int i = m_slotFirst[std::size_t(s)]; i < m_slotFirst[std::size_t(s) + 1]; ++i) {
            const int y = top + (i - m_slotFirst[std::size_t(s)]) * m_eventHeight;
            if (y > height || y + m_eventHeight < 0) continue;
            const auto r = m_table.findById(m_ids[std::size_t(i)]);
            if (!r) continue;
            const QRect box(m_rulerWidth + 2, y + 1, width - m_rulerWidth - 4, m_eventHeight - 2);
            const bool selected = r->ID == m_selected;
            p.fillRect(box, selected ? pal.highlight() : QBrush(QColor(0xdd, 0xe8, 0xf6)));
            p.setPen(QColor(0x5b, 0x86, 0xc5));
            p.drawRect(box.adjusted(0, 0, -1, -1));
            m_iconFor(r->ContentType).paint(&p, QRect(box.left() + 3, box.top() + 1, iconSize, iconSize));
            p.setPen(selected ? pal.highlightedText().color() : pal.text().color());
            const QString text = r->LastUsed.time().toString(QStringLiteral("HH:mm")) + QStringLiteral("  ") +
                                 r->Caption.section(u'\n', 0, 0);
            p.drawText(box.adjusted(iconSize + 8, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       p.fontMetrics().elidedText(text, Qt::ElideRight, box.width() - iconSize - 12));
        }
    }
    p.setPen(lineColor);
    p.drawLine(m_rulerWidth - 1, 0, m_rulerWidth - 1, height);
}

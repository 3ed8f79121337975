#pragma once

#include <QAbstractScrollArea>
#include <QDate>
#include <QIcon>
#include <functional>
#include <vector>

class ItemTable;

// A day of the item table on a time scale of 5-minute slots: every item shows at its LastUsed with its
// content-type picture. The day's items come from the table's LastUsed order (a range of it, not a
// walk of the table) and only the visible slots are painted, so a day of thousands of items stays quick.
// A slot is as tall as its items need.
class DayView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int SlotMinutes = 5;
    static constexpr int SlotCount = 24 * 60 / SlotMinutes;

    DayView(const ItemTable& table, std::function<QIcon(qint32 contentType)> iconFor, QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    void setDate(const QDate& date);
    // The items of the shown day, in time order.
    const std::vector<qint32>& dayIds() const;
    qint32 selectedId() const { return m_selected; }
    // The item drawn at a point of the viewport; 0 when none.
    qint32 idAt(const QPoint& viewportPos) const;
    // Where an item is drawn, in viewport coordinates (empty when it is not on the day).
    QRect eventRect(qint32 id) const;
    // Scrolls to the slot of a time of the day.
    void scrollToTime(const QTime& time);

signals:
    // A right click on an item (it is selected first).
    void eventContextMenu(qint32 id, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void markDirty();
    void layoutDay() const;
    void updateScrollBar();
    int slotTop(int slot) const { return m_slotTop[std::size_t(slot)]; }

    const ItemTable& m_table;
    std::function<QIcon(qint32)> m_iconFor;
    QDate m_date;
    qint32 m_selected = 0;
    mutable bool m_dirty = true;
    mutable std::vector<qint32> m_ids;    // the day's items by LastUsed
    mutable std::vector<int> m_slotFirst; // index in m_ids of each slot's first item (SlotCount + 1)
    mutable std::vector<int> m_slotTop;   // top of each slot in content pixels (SlotCount + 1)
    int m_eventHeight = 20;
    int m_rulerWidth = 56;
};

#pragma once

#include <QListView>

class CardOrderModel;
class ItemTableModel;

// The card view of the grid: one card per item, in the table view's order, laid out in rows from the top
// with a vertical scroll bar, cards widened so they fill the width. Nothing in it can be edited.
class GridCardView : public QListView {
    Q_OBJECT
public:
    // items: the display settings and the records the cards paint; cards: their order.
    GridCardView(ItemTableModel& items, CardOrderModel& cards, QWidget* parent = nullptr);
    // True while a key the user pressed is handled (the focus it moves is the user's choice).
    bool handlingKey() const { return m_handlingKey; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_handlingKey = false;
};

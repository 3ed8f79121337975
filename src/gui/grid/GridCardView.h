#pragma once

#include <QListView>

class ItemTableModel;

// The card view of the grid: one card per item, laid out in rows from the top with a vertical scroll
// bar, cards widened so they fill the width. Nothing in it can be edited.
class GridCardView : public QListView {
    Q_OBJECT
public:
    GridCardView(ItemTableModel& model, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

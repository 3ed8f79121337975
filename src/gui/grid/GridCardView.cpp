/*
 * Sets up a list view as wrapping rows of cards and lays them out again when its size changes. The
 * order comes from the card model set on the view, while the delegate gets the item model to paint
 * from.
 */
#include "grid/GridCardView.h"

#include "grid/CardDelegate.h"
#include "grid/CardOrderModel.h"
#include "grid/ItemTableModel.h"

#include <QScopedValueRollback>

GridCardView::GridCardView(ItemTableModel& items, CardOrderModel& cards, QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("cxGrid1DBCardView1"));
    setAccessibleName(QStringLiteral("Items"));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSpacing(CardDelegate::Spacing / 2);
    setLayoutMode(QListView::Batched);
    // Batched layout places up to 2000 cards, then lets the event loop run before the next batch,
    // so a long list does not hold up the window.
    setBatchSize(2000);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QPalette pal = palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    setPalette(pal);
    viewport()->setBackgroundRole(QPalette::Window); // cards stand on the window's ground
    setModel(&cards);
    auto* delegate = new CardDelegate(items, this); // it reads the whole item
    setItemDelegate(delegate);
}

void GridCardView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    scheduleDelayedItemsLayout(); // card widths follow the view's width
}

void GridCardView::keyPressEvent(QKeyEvent* event) {
    // The rollback restores the former value rather than false, so a nested key event does not end
    // the outer one's flag early.
    const QScopedValueRollback handling(m_handlingKey, true);
    QListView::keyPressEvent(event);
}

#pragma once

#include <optional>

#include <QStyledItemDelegate>

class ItemTableModel;
struct ItemRecord;
class QListView;

// Paints an item as a card: 326 pixels wide or widened so the cards fill the view's width; a 2-pixel
// border; three layers divided by 1-pixel lines (the first holds only the hidden ID): the content-type
// picture, Caption, Copied From and App Name; then Favorite and Protected, Size (KB) and Group, centred.
// Rows without a value are left out.
class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int CardWidth = 326;
    static constexpr int Spacing = 6;

    CardDelegate(const ItemTableModel& model, QListView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The width of a card in a view of the given width.
    static int CardWidthFor(int viewWidth);

private:
    // The item a card shows; none for a card whose item was deleted meanwhile.
    std::optional<ItemRecord> recordOf(const QModelIndex& index) const;

    const ItemTableModel& m_model;
    QListView* m_view;
};

#pragma once

#include <QHash>
#include <QStyledItemDelegate>

// Paints the cells of the table view: one line of text without word wrap, pictures centred and
// alone in the picture-only columns, every row 28 pixels high.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int RowHeight = 28;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    // The text as the style shows it in the cell: a long text cut with its ellipsis. The style lays the whole
    // text out several times for each paint; handed the cut text, which fits, it draws the same at the cost of
    // the part shown. Cut texts are kept, so a row painted again does not lay its long texts out at all.
    QString shownText(const QStyleOptionViewItem& option, const QStyle* style) const;
    void paintTextCell(QPainter* painter, const QStyleOptionViewItem& option, const QStyle* style) const;

    mutable QHash<QString, QString> m_cutTexts; // by width, font and text
};

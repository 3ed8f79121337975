#include "browse/GridCellDelegate.h"

#include "browse/GridColumns.h"

#include <QApplication>
#include <QPainter>

void GridCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->features &= ~QStyleOptionViewItem::WrapText;
    option->textElideMode = Qt::ElideRight;
    // Content-type pictures are 24 x 24, the small pictures 16 x 16.
    option->decorationSize = index.column() == GridCol::ContentType ? QSize(24, 24) : QSize(16, 16);
    // Memo texts are shown on one line.
    if (option->text.contains(u'\n') || option->text.contains(u'\r')) option->text = option->text.simplified();
}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!ColumnDef(index.column()).pictureOnly) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // A picture alone in the middle of the cell, over the row's background.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QIcon icon = opt.icon;
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    opt.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (!icon.isNull()) {
        const QRect target = QStyle::alignedRect(opt.direction, Qt::AlignCenter, opt.decorationSize, opt.rect);
        icon.paint(painter, target);
    }
}

QSize GridCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(RowHeight);
    return size;
}

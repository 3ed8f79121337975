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

QString GridCellDelegate::shownText(const QStyleOptionViewItem& option, const QStyle* style) const {
    // Texts short enough to fit any cell, and texts the style would break into lines, are left as they are.
    constexpr qsizetype ShortText = 24;
    const QString& text = option.text;
    if (text.size() <= ShortText || (option.features & QStyleOptionViewItem::WrapText) ||
        option.textElideMode == Qt::ElideNone || !option.showDecorationSelected)
        return text;
    for (const QChar c : text)
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\n' || c == u'\r' || c == u'\t')
            return text;
    // In a cell whose whole width is highlighted (the grid's rows), the text's place depends on the picture
    // beside it and not on the text's own length: a one-letter text finds it without laying the long one out.
    QStyleOptionViewItem probe = option;
    probe.text = QStringLiteral("x");
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    const int width = style->subElementRect(QStyle::SE_ItemViewItemText, &probe, option.widget).width() - 2 * margin;
    if (width <= 0) return text;

    const QString key = QString::number(width) + u'|' + QString::number(int(option.textElideMode)) + u'|' +
                        option.font.key() + u'|' + text;
    if (const auto it = m_cutTexts.constFind(key); it != m_cutTexts.cend()) return *it;
    const QString cut = QFontMetrics(option.font).elidedText(text, option.textElideMode, width);
    if (m_cutTexts.size() >= 4096) m_cutTexts.clear(); // a few screens of cells
    m_cutTexts.insert(key, cut);
    return cut;
}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (!ColumnDef(index.column()).pictureOnly) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text = shownText(opt, style);
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    // A picture alone in the middle of the cell, over the row's background.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QIcon icon = opt.icon;
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    opt.text.clear();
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

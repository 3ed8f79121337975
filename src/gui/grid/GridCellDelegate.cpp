#include "grid/GridCellDelegate.h"

#include "browse/GridColumns.h"

#include <QApplication>
#include <QPainter>

namespace {
// A text drawn the same on one line by the painter as by the style's text layout: written left to right
// throughout, without tabs or other control characters (the style places and cuts those its own way).
bool IsPlainLeftToRight(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (c < 0x20) return false;
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirFSI:
            return false;
        default:
            break;
        }
    }
    return true;
}
} // namespace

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
        if (opt.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator) ||
            !IsPlainLeftToRight(opt.text))
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        else
            paintTextCell(painter, opt, style);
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

void GridCellDelegate::paintTextCell(QPainter* painter, const QStyleOptionViewItem& opt, const QStyle* style) const {
    // What the style draws for a cell of text alone, without measuring the text for the cell's layout: the
    // row's background, then the line of text in the cell less the focus margins, in the same colours.
    const QWidget* widget = opt.widget;
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    if (opt.text.isEmpty()) return;
    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) group = QPalette::Inactive;
    const QPalette::ColorRole role = (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    // A long text comes cut to fit already (shownText); a short one may still be wider than a narrow column.
    const QString text = QFontMetrics(opt.font).elidedText(opt.text, opt.textElideMode, textRect.width());
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setPen(opt.palette.color(group, role));
    painter->setFont(opt.font);
    painter->drawText(textRect, int(QStyle::visualAlignment(opt.direction, opt.displayAlignment)) | Qt::TextSingleLine,
                      text);
    painter->restore();
}

QSize GridCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(RowHeight);
    return size;
}

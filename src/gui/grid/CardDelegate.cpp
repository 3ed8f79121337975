#include "grid/CardDelegate.h"

#include "browse/ColumnText.h"
#include "grid/CardOrderModel.h"
#include "grid/ItemTableModel.h"
#include "grid/SmallImages.h"
#include "i18n/Translator.h"
#include "repository/ItemTable.h"

#include <QListView>
#include <QPainter>

namespace {
constexpr int Border = 2;
constexpr int Indent = 3;
constexpr int IconRowHeight = 30;
constexpr int RowHeight = 20;
constexpr int CaptionWidth = 92;
constexpr int FavoriteWidth = 115;

QFont CaptionFont() { // style cxStyle2: Tahoma bold, 11 pixels
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    f.setBold(true);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

struct CardRows {
    QList<QPair<QString, QString>> texts; // layer 2 captions and values, empty ones left out
    bool hasGroup = false;
};

CardRows RowsOf(const ItemRecord& r) {
    CardRows rows;
    rows.texts.append({Tr("Caption"), r.Caption.simplified()});
    if (!r.CopiedFrom.isEmpty()) rows.texts.append({Tr("Copied From"), r.CopiedFrom.simplified()});
    if (!r.ApplicationName.isEmpty()) rows.texts.append({Tr("App Name"), r.ApplicationName});
    rows.hasGroup = !r.Group.isEmpty();
    return rows;
}
} // namespace

CardDelegate::CardDelegate(const ItemTableModel& model, QListView* view)
    : QStyledItemDelegate(view), m_model(model), m_view(view) {}

int CardDelegate::CardWidthFor(int viewWidth) {
    const int columns = std::max(1, (viewWidth - Spacing) / (CardWidth + Spacing));
    return std::max(CardWidth, (viewWidth - Spacing * (columns + 1)) / columns);
}

std::optional<ItemRecord> CardDelegate::recordOf(const QModelIndex& index) const {
    const QVariant row = index.data(CardOrderModel::TableRowRole);
    if (!row.isValid()) return std::nullopt;
    return m_model.table().row(row.toInt());
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const auto record = recordOf(index);
    const CardRows rows = record ? RowsOf(*record) : CardRows{};
    const int height = 2 * Border + 2 * Indent + IconRowHeight + int(rows.texts.size()) * RowHeight + 1 + Indent +
                       RowHeight + RowHeight;
    return QSize(CardWidthFor(m_view->viewport()->width() - 1), height);
}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto record = recordOf(index);
    if (!record) return; // an item deleted a moment ago, while the cards follow
    const ItemRecord& r = *record;
    const CardRows rows = RowsOf(r);
    const QPalette& pal = option.palette;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QRect card = option.rect;
    // Border (2 pixels) in the highlight colour when selected, the card's ground inside.
    painter->fillRect(card, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid));
    const QRect inner = card.adjusted(Border, Border, -Border, -Border);
    painter->fillRect(inner, pal.color(QPalette::Base));

    const QFont captionFont = CaptionFont();
    const QFontMetrics captionMetrics(captionFont);
    const QFontMetrics textMetrics(option.font);
    const QColor text = pal.color(QPalette::Text);
    const QColor dim = pal.color(QPalette::PlaceholderText);
    const int left = inner.left() + Indent + 2;
    const int right = inner.right() - Indent - 2;
    int y = inner.top() + Indent;

    // Layer 2: picture, then the captioned texts.
    const QIcon icon = m_model.contentTypeIcon(r.ContentType);
    icon.paint(painter, QRect(left, y + (IconRowHeight - 24) / 2, 24, 24));
    y += IconRowHeight;
    for (const auto& [caption, value] : rows.texts) {
        const QRect row(left, y, right - left, RowHeight);
        painter->setFont(captionFont);
        painter->setPen(dim);
        painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter, caption);
        painter->setFont(option.font);
        painter->setPen(text);
        const QRect valueRect = row.adjusted(CaptionWidth, 0, 0, 0);
        painter->drawText(valueRect, Qt::AlignLeft | Qt::AlignVCenter,
                          textMetrics.elidedText(value, Qt::ElideRight, valueRect.width()));
        y += RowHeight;
    }
    // 1-pixel line between the layers.
    painter->setPen(pal.color(QPalette::Midlight).darker(110));
    painter->drawLine(inner.left() + Indent, y, inner.right() - Indent, y);
    y += 1 + Indent;

    // Layer 3: Favorite (115 pixels) and Protected, then Size (KB) and Group, values centred.
    const auto captioned = [&](const QRect& cell, const QString& caption) {
        painter->setFont(captionFont);
        painter->setPen(dim);
        painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, caption);
        return cell.adjusted(captionMetrics.horizontalAdvance(caption) + 6, 0, 0, 0);
    };
    const QRect favorite(left, y, FavoriteWidth, RowHeight);
    const QRect favoriteValue = captioned(favorite, Tr("Favorite"));
    if (r.Favorite) SmallImageIcon(SmallImage::Favorite).paint(painter, QRect(favoriteValue.left(), y + 2, 16, 16));
    const QRect protectedCell(left + FavoriteWidth, y, right - left - FavoriteWidth, RowHeight);
    const QRect protectedValue = captioned(protectedCell, Tr("Protected"));
    if (r.Protected) SmallImageIcon(SmallImage::Protected).paint(painter, QRect(protectedValue.left(), y + 2, 16, 16));
    y += RowHeight;
    const int half = (right - left) / 2;
    const QRect size(left, y, rows.hasGroup ? half : right - left, RowHeight);
    const QRect sizeValue = captioned(size, Tr("Size (KB)"));
    painter->setFont(option.font);
    painter->setPen(text);
    painter->drawText(sizeValue, Qt::AlignCenter, SizeKBText(r.ItemSize, m_model.displaySettings().locale));
    if (rows.hasGroup) {
        const QRect group(left + half, y, right - left - half, RowHeight);
        const QRect groupValue = captioned(group, Tr("Group"));
        painter->setFont(option.font);
        painter->setPen(text);
        painter->drawText(groupValue, Qt::AlignCenter,
                          textMetrics.elidedText(r.Group, Qt::ElideRight, groupValue.width()));
    }
    if (focused) {
        QPen pen(pal.color(QPalette::Highlight), 1, Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(inner.adjusted(1, 1, -2, -2));
    }
    painter->restore();
}

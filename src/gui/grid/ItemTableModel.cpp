#include "grid/ItemTableModel.h"

#include "browse/GridColumns.h"
#include "browse/GridFilter.h"
#include "browse/GroupName.h"
#include "grid/SmallImages.h"
#include "repository/BuiltInIcons.h"
#include "repository/IconList.h"
#include "repository/ItemTable.h"
#include "settings/IniObject.h"

#include <QPixmap>
#include <algorithm>

ItemTableModel::ItemTableModel(ItemTable& table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_now([] { return QDateTime::currentDateTime(); }) {
    m_display.today = QDate::currentDate();
    m_display.firstDayOfWeek = m_display.locale.firstDayOfWeek();
    connect(&m_table, &ItemTable::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(&m_table, &ItemTable::rowsInserted, this, [this] { endInsertRows(); });
    connect(&m_table, &ItemTable::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(&m_table, &ItemTable::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&m_table, &ItemTable::rowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, GridCol::Count - 1)); });
    connect(&m_table, &ItemTable::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&m_table, &ItemTable::modelReset, this, [this] { endResetModel(); });
}

void ItemTableModel::setIconList(const IconList* icons) {
    if (m_icons) disconnect(m_icons, nullptr, this, nullptr);
    m_icons = icons;
    m_iconCache.clear();
    if (m_icons) {
        // A new icon changes no row's value: rows showing a code the list did not hold yet (the new item's,
        // drawn with the generic picture) show it when painted again. Nothing walks or signals every row.
        const auto refresh = [this] {
            m_iconCache.clear();
            emit decorationsChanged();
        };
        connect(m_icons, &IconList::cleared, this, refresh);
        connect(m_icons, &IconList::iconsAppended, this, refresh);
    }
}

QIcon ItemTableModel::contentTypeIcon(qint32 contentType) const {
    if (contentType < 0) return {};
    // A code from a damaged or restored table may be far past the icons there are: it shows the generic
    // file picture and never sizes the cache.
    const qint32 known = std::max<qint32>(BuiltInIconCount, m_icons ? m_icons->count() : 0);
    if (contentType >= known) return contentTypeIcon(ContentKind::File);
    const auto i = static_cast<std::size_t>(contentType);
    if (i < m_iconCache.size() && !m_iconCache[i].isNull()) return m_iconCache[i];
    QImage image;
    if (m_icons && contentType < m_icons->count())
        image = m_icons->image(contentType);
    else // a list not loaded yet, or a code it does not know: the built-in picture, else the generic file
        image = DrawBuiltInIcon(contentType < BuiltInIconCount ? contentType : ContentKind::File);
    if (m_iconCache.size() <= i) m_iconCache.resize(i + 1);
    m_iconCache[i] = QIcon(QPixmap::fromImage(image));
    return m_iconCache[i];
}

void ItemTableModel::setDisplaySettings(const DisplaySettings& settings) {
    m_display = settings;
    // Texts change, values do not: views paint again what they show (the proxy regroups where needed).
    emit displaySettingsChanged();
}

int ItemTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_table.rowCount();
}

int ItemTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : GridCol::Count;
}

QVariant ItemTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ItemRecord& r = m_table.row(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return CellText(r, column, m_display);
    case Qt::EditRole:
        return ColumnValue(r, column);
    case Qt::DecorationRole:
        switch (column) {
        case GridCol::ContentType:
            return contentTypeIcon(r.ContentType);
        case GridCol::Protected:
            return r.Protected ? SmallImageIcon(SmallImage::Protected) : QVariant();
        case GridCol::WithReminder:
            return r.WithReminder == 4 ? SmallImageIcon(SmallImage::Reminder) : QVariant();
        case GridCol::Favorite:
            return r.Favorite ? SmallImageIcon(SmallImage::Favorite) : QVariant();
        default:
            return {};
        }
    case Qt::ToolTipRole:
        if (column == GridCol::WithReminder) return ReminderHint(r, m_now(), m_display.locale);
        return {};
    case Qt::TextAlignmentRole:
        if (ColumnDef(column).pictureOnly) return int(Qt::AlignCenter);
        if (column == GridCol::ItemSize) return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case ItemIdRole:
        return r.ID;
    case IsGroupRole:
        return false;
    default:
        return {};
    }
}

bool ItemTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || index.column() != GridCol::Group ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    ItemRecord r = m_table.row(index.row());
    const QString group = CleanGroupName(value.toString());
    if (r.Group == group) return true;
    r.Group = group;
    return m_table.post(r); // the table announces the change (and keeps itself on disk)
}

Qt::ItemFlags ItemTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == GridCol::Group) // only the Group column is edited in place
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ItemTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= GridCol::Count) return {};
    switch (role) {
    case Qt::DisplayRole:
        return ColumnCaption(section);
    case Qt::TextAlignmentRole:
        return section == GridCol::ContentType ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

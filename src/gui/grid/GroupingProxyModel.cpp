/*
 * Turns the flat table into a filtered, sorted tree of groups. m_order lists the accepted source
 * rows in display order, and each live node of m_nodes covers a contiguous stretch of it; node 0
 * is the root, and a proxy index carries the id of its parent node. Filter, grouping and sorting
 * changes go through rebuild(), inside a model reset or relayout(), while table changes go mostly
 * through insertSourceRow() and removeRun(). Row numbers in m_order must follow the table, so the
 * insertion and removal handlers renumber them. Footer sums are kept alongside and recounted when
 * stale.
 */
#include "grid/GroupingProxyModel.h"

#include "browse/ColumnText.h"
#include "browse/DisplayFormat.h"
#include "browse/GridColumns.h"
#include "grid/ItemTableModel.h"
#include "repository/ItemTable.h"

#include <algorithm>
#include <numeric>

namespace {
// Above this many separate runs of removed rows, one reset is cheaper than precise removals.
constexpr std::size_t MaxRemovalRuns = 64;

// What a field adds to a sum. A field without a case counts as 0, so a field added to SummedFields
// needs a case here too, or its total stays 0.
double NumericField(const ItemRows::Row& r, int field) {
    switch (field) {
    case FieldID:
        return r.id;
    case FieldContentType:
        return r.contentType;
    case FieldTimesUsed:
        return double(r.timesUsed);
    case FieldItemSize:
        return r.itemSize;
    case FieldWithReminder:
        return r.withReminder;
    case FieldEventType:
        return r.eventType;
    default:
        return 0;
    }
}

// A sort key that orders as the column's values do, for the columns that have one: dates, numbers, flags.
std::optional<qint64> NumericSortKey(const ItemRows::Row& r, int column) {
    switch (column) {
    case GridCol::ID:
        return r.id;
    case GridCol::ContentType:
        return r.contentType;
    case GridCol::Protected:
        return r.isProtected;
    case GridCol::Favorite:
        return r.favorite;
    case GridCol::LastUsed:
        return ItemTable::DateKey(r.lastUsed);
    case GridCol::ReminderDate:
        return ItemTable::DateKey(r.reminderDate);
    case GridCol::TimesUsed:
        return r.timesUsed;
    case GridCol::WithReminder:
        return r.withReminder;
    default:
        return std::nullopt;
    }
}

// The fields a summary can add up.
constexpr std::array<int, 6> SummedFields{FieldID,       FieldContentType,  FieldTimesUsed,
                                          FieldItemSize, FieldWithReminder, FieldEventType};

// Columns whose group text already names the column.
bool GroupTextNamesColumn(int column) {
    return column == GridCol::Protected || column == GridCol::Favorite || column == GridCol::WithReminder ||
           column == GridCol::ContentType;
}
} // namespace

GroupingProxyModel::GroupingProxyModel(QObject* parent) : QAbstractProxyModel(parent) {
    m_groupSummaries = GridLayout::Designed().groupSummaries;
    m_nodes.push_back(Node{});
}

const ItemTable& GroupingProxyModel::table() const {
    return m_source->table();
}

void GroupingProxyModel::setSourceModel(QAbstractItemModel* source) {
    beginResetModel();
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = qobject_cast<ItemTableModel*>(source);
    QAbstractProxyModel::setSourceModel(m_source);
    if (m_source) {
        connect(m_source, &QAbstractItemModel::rowsInserted, this, &GroupingProxyModel::onRowsInserted);
        connect(m_source, &QAbstractItemModel::rowsAboutToBeRemoved, this, &GroupingProxyModel::onRowsAboutToBeRemoved);
        connect(m_source, &QAbstractItemModel::rowsRemoved, this, &GroupingProxyModel::onRowsRemoved);
        connect(m_source, &QAbstractItemModel::dataChanged, this, &GroupingProxyModel::onDataChanged);
        connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(m_source, &QAbstractItemModel::modelReset, this, [this] {
            rebuild();
            endResetModel();
            emit summariesChanged();
        });
        connect(m_source, &ItemTableModel::displaySettingsChanged, this, &GroupingProxyModel::onDisplaySettingsChanged);
        // The footer sums follow each change: the old values of a row leave them before it changes.
        connect(&m_source->table(), &ItemTable::rowAboutToChange, this, [this](int sourceRow) {
            // Cleared first, so that a hidden row, or one met with stale sums, does not leave an
            // earlier row's number behind. sourceRowChanged() adds the new values only if this
            // number matches its row.
            m_changingRow = -1;
            if (m_sumsStale || positionOfSourceRow(sourceRow) < 0) return;
            addToSums(sourceRow, -1);
            m_changingRow = sourceRow;
        });
        connect(m_source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    }
    rebuild();
    endResetModel();
}

// Runs a change that alters the order of rows but not which rows are shown, and carries the
// persistent indexes over, so that expansion and selection stay with their rows. What an index
// stands for is saved before change(), since rebuild() gives out new node ids and positions. A
// group is remembered by its level and one of its source rows, which both outlive the rebuild.
template <typename Change> void GroupingProxyModel::relayout(Change change) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList from = persistentIndexList();
    struct Saved {
        int groupLevel; // -1 for a data row
        int sourceRow;
    };
    std::vector<Saved> saved;
    saved.reserve(static_cast<std::size_t>(from.size()));
    for (const QModelIndex& idx : from) {
        const int g = groupNodeOf(idx);
        saved.push_back(g >= 0 ? Saved{node(g).level, m_order[std::size_t(node(g).first)]}
                               : Saved{-1, sourceRowAt(idx)});
    }
    change();
    rebuild();
    std::vector<int> positionOf;
    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype i = 0; i < from.size(); ++i) {
        const Saved& s = saved[static_cast<std::size_t>(i)];
        const int column = from[i].column();
        if (s.groupLevel >= 0) {
            to.append(indexOfNode(findGroupNode(s.groupLevel, s.sourceRow), column));
            continue;
        }
        // Built at the first data row and then shared, which saves a search of m_order per index.
        // It is the inverse of m_order: for {4, 1, 3}, entries 4, 1 and 3 become 0, 1 and 2 and
        // the rest stay -1.
        if (positionOf.empty()) {
            positionOf.assign(static_cast<std::size_t>(table().rowCount()), -1);
            for (std::size_t p = 0; p < m_order.size(); ++p)
                positionOf[std::size_t(m_order[p])] = static_cast<int>(p);
        }
        const int p = positionOf[std::size_t(s.sourceRow)];
        if (p < 0) { // cannot happen while the filter stays; an invalid index is the safe answer
            to.append(QModelIndex());
            continue;
        }
        const int leaf = leafAt(p);
        to.append(createIndex(p - node(leaf).first, column, quintptr(leaf)));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Walks down from the root to the group at the given level that sourceRow belongs to, with a
// binary search among the children at each step. This works because children stand in
// compareGroupKey() order and a child's first row speaks for its whole group. Returns -1 when no
// group has the row's key.
int GroupingProxyModel::findGroupNode(int level, int sourceRow) const {
    int id = 0;
    while (node(id).level < level) {
        const int l = node(id).level;
        const auto& ch = node(id).children;
        auto it = std::lower_bound(ch.begin(), ch.end(), sourceRow, [&](int child, int row) {
            return compareGroupKey(l, m_order[std::size_t(node(child).first)], row) < 0;
        });
        if (it == ch.end() || compareGroupKey(l, m_order[std::size_t(node(*it).first)], sourceRow) != 0) return -1;
        id = *it;
    }
    return id;
}

// ---- configuration

void GroupingProxyModel::setFilter(const GridFilter& filter) {
    if (filter == m_filter) return;
    beginResetModel();
    m_filter = filter;
    rebuild();
    endResetModel();
    emit filterChanged();
    emit summariesChanged();
}

void GroupingProxyModel::setGrouping(const QList<SortColumn>& grouping) {
    QList<SortColumn> valid;
    for (const SortColumn& g : grouping) {
        // A column grouped twice would add a level where each group holds exactly one child. The
        // first mention wins, with its order.
        const bool repeated =
            std::any_of(valid.cbegin(), valid.cend(), [&](const SortColumn& v) { return v.column == g.column; });
        if (g.column >= 0 && g.column < GridCol::Count && ColumnDef(g.column).groupable && !repeated) valid.append(g);
    }
    if (valid == m_grouping) return;
    const bool sameColumns = valid.size() == m_grouping.size() &&
                             std::equal(valid.cbegin(), valid.cend(), m_grouping.cbegin(),
                                        [](const SortColumn& a, const SortColumn& b) { return a.column == b.column; });
    // relayout() needs the same rows to form the same groups, which holds while the columns and
    // their sequence stay. Other changes alter the shape of the tree and take a reset.
    if (sameColumns && m_source) {
        relayout([&] { m_grouping = valid; }); // only the order of groups changes: keep expansion and selection
    } else {
        beginResetModel();
        m_grouping = valid;
        rebuild();
        endResetModel();
    }
    emit groupingChanged();
}

void GroupingProxyModel::setSorting(const QList<SortColumn>& sorting) {
    QList<SortColumn> valid;
    for (const SortColumn& s : sorting) {
        if (s.column >= 0 && s.column < GridCol::Count && ColumnDef(s.column).sortable) valid.append(s);
    }
    if (valid == m_sorting) return;
    if (m_source)
        relayout([&] { m_sorting = valid; });
    else
        m_sorting = valid;
    emit sortingChanged();
}

void GroupingProxyModel::sort(int column, Qt::SortOrder order) {
    setSorting(column < 0 ? QList<SortColumn>() : QList<SortColumn>{{column, order}});
}

void GroupingProxyModel::setGroupSummaries(const QList<SummaryItem>& summaries) {
    if (summaries == m_groupSummaries) return;
    m_groupSummaries = summaries;
    if (!m_grouping.isEmpty()) {
        emit layoutAboutToBeChanged();
        emit layoutChanged(); // group rows show the new summaries when painted again
    }
}

bool GroupingProxyModel::isGroupedBy(int column) const {
    return std::any_of(m_grouping.cbegin(), m_grouping.cend(),
                       [column](const SortColumn& g) { return g.column == column; });
}

// ---- structure

int GroupingProxyModel::childCount(int id) const {
    // The children of a leaf are data rows, which have no nodes of their own; those of other nodes
    // are groups. Without grouping the root itself is the leaf.
    const Node& n = node(id);
    return isLeaf(id) ? n.count : static_cast<int>(n.children.size());
}

// The internal id names the parent node, so an index is a data row exactly when that parent is a
// leaf; -1 says so. The index must be valid and belong to this model.
int GroupingProxyModel::groupNodeOf(const QModelIndex& index) const {
    const int parentNode = static_cast<int>(index.internalId());
    if (isLeaf(parentNode)) return -1;
    return node(parentNode).children[static_cast<std::size_t>(index.row())];
}

QModelIndex GroupingProxyModel::indexOfNode(int id, int column) const {
    if (id <= 0) return {};
    const Node& n = node(id);
    return createIndex(n.rowInParent, column, quintptr(n.parent));
}

int GroupingProxyModel::sourceRowAt(const QModelIndex& index) const {
    return m_order[static_cast<std::size_t>(node(static_cast<int>(index.internalId())).first + index.row())];
}

// Finds the leaf whose range holds a position, which must lie within m_order. Children are sorted
// by first and leave no gaps, so the one wanted stands just before the first child that starts
// beyond the position: with starts 0, 3 and 7, position 5 stops at 7 and steps back to 3.
int GroupingProxyModel::leafAt(int position) const {
    int id = 0;
    while (!isLeaf(id)) {
        const auto& ch = node(id).children;
        auto it = std::upper_bound(ch.begin(), ch.end(), position,
                                   [this](int pos, int child) { return pos < node(child).first; });
        id = *(it - 1);
    }
    return id;
}

// Gives the position of a table row in m_order, or -1 when the filter hides it. With grouping or
// sorting this is a linear search, so calling it for many rows is costly.
int GroupingProxyModel::positionOfSourceRow(int sourceRow) const {
    if (m_grouping.isEmpty() && m_sorting.isEmpty()) { // the table's own order: a binary search
        const auto it = std::lower_bound(m_order.begin(), m_order.end(), sourceRow);
        return it == m_order.end() || *it != sourceRow ? -1 : static_cast<int>(it - m_order.begin());
    }
    const auto it = std::find(m_order.begin(), m_order.end(), sourceRow);
    return it == m_order.end() ? -1 : static_cast<int>(it - m_order.begin());
}

// Returns a reference to a scratch record that lasts until the next call with the same slot. Two
// rows being compared therefore need slots 0 and 1.
const ItemRecord& GroupingProxyModel::fieldsOf(int sourceRow, int slot) const {
    ItemRecord& record = m_scratch[std::size_t(slot)];
    table().rows().fieldsInto(sourceRow, &record);
    return record;
}

// The sign is +1 for a row coming in and -1 for one going out. The row must hold the same values
// both times, or the sums drift; hence the rowAboutToChange step before an edit.
void GroupingProxyModel::addToSums(int sourceRow, int sign) {
    const ItemRows::Row& r = table().rows().at(sourceRow);
    for (int field : SummedFields)
        m_sums[std::size_t(field)] += sign * NumericField(r, field);
}

void GroupingProxyModel::recountSums() const {
    m_sums.fill(0);
    for (int row : m_order) {
        const ItemRows::Row& r = table().rows().at(row);
        for (int field : SummedFields)
            m_sums[std::size_t(field)] += NumericField(r, field);
    }
    m_sumsStale = false;
}

std::vector<int> GroupingProxyModel::pathTo(int id) const {
    std::vector<int> path;
    for (int n = id; n >= 0; n = node(n).parent)
        path.push_back(n);
    std::reverse(path.begin(), path.end());
    return path;
}

std::optional<int> GroupingProxyModel::CompareCachedKeys(const KeyCache& cache, qsizetype level, int a, int b) {
    if (std::size_t(level) >= cache.size() || cache[std::size_t(level)].empty()) return std::nullopt;
    const auto& keys = cache[std::size_t(level)];
    const qint64 ka = keys[std::size_t(a)], kb = keys[std::size_t(b)];
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

template <typename KeyOf>
GroupingProxyModel::KeyCache GroupingProxyModel::CacheKeys(const QList<SortColumn>& columns, int rows, KeyOf keyOf) {
    KeyCache cache(std::size_t(columns.size()));
    for (qsizetype level = 0; level < columns.size() && rows > 0; ++level) {
        const int column = columns[level].column;
        // Row 0 decides for the column: without a key there, the level stays empty and the records
        // are compared instead. Whether a key exists must therefore depend on the column alone,
        // not on the row.
        if (!keyOf(0, column)) continue;
        auto& keys = cache[std::size_t(level)];
        keys.resize(std::size_t(rows));
        for (int r = 0; r < rows; ++r)
            keys[std::size_t(r)] = *keyOf(r, column);
    }
    return cache;
}

// Orders two source rows by their groups at one level; 0 means the same group. Descending order is
// already worked in, so a negative result puts a above b on screen.
int GroupingProxyModel::compareGroupKey(int level, int a, int b) const {
    const SortColumn& g = m_grouping[level];
    std::optional<int> c = CompareCachedKeys(m_keyCache, level, a, b);
    if (!c) {
        const DisplaySettings& s = m_source->displaySettings();
        c = CompareGroups(fieldsOf(a, 0), fieldsOf(b, 1), g.column, s.today, s.firstDayOfWeek);
    }
    return g.order == Qt::DescendingOrder ? -*c : *c;
}

// Group levels come first, which keeps the rows of a group together for buildChildren(). The
// source row comes last and leaves no ties, so the binary search in insertSourceRow() finds one
// definite place.
int GroupingProxyModel::compareRows(int a, int b) const {
    for (int level = 0; level < leafLevel(); ++level) {
        if (const int c = compareGroupKey(level, a, b)) return c;
    }
    for (qsizetype level = 0; level < m_sorting.size(); ++level) {
        const SortColumn& s = m_sorting[level];
        std::optional<int> c = CompareCachedKeys(m_sortKeyCache, level, a, b);
        if (!c) c = CompareByColumn(fieldsOf(a, 0), fieldsOf(b, 1), s.column); // only without cached keys
        if (*c) return s.order == Qt::DescendingOrder ? -*c : *c;
    }
    // Inside a date group ("Today", "Last week"), rows follow the date in the group's direction.
    for (const SortColumn& g : m_grouping) {
        if (ItemFields()[ColumnDef(g.column).field].type != FieldType::DateTime) continue;
        const int c = CompareByColumn(fieldsOf(a, 0), fieldsOf(b, 1), g.column);
        if (c) return g.order == Qt::DescendingOrder ? -c : c;
    }
    return a < b ? -1 : (a > b ? 1 : 0); // the table's natural order
}

bool GroupingProxyModel::accepts(int sourceRow) const {
    return m_matcher->accepts(fieldsOf(sourceRow, 0));
}

// Reuses freed ids before growing m_nodes. Live nodes keep their ids, because proxy indexes hold
// them. Growing may relocate the nodes, so no reference into m_nodes may be kept across this call.
// The caller sets rowInParent.
int GroupingProxyModel::newNode(int parent, int level, int first, int count) {
    Node n;
    n.parent = parent;
    n.level = level;
    n.first = first;
    n.count = count;
    if (!m_freeNodes.empty()) {
        const int id = m_freeNodes.back();
        m_freeNodes.pop_back();
        node(id) = std::move(n);
        return id;
    }
    m_nodes.push_back(std::move(n));
    return static_cast<int>(m_nodes.size()) - 1;
}

// Releases a node and its descendants for reuse; the caller takes the id out of the parent's
// children. Level -1 makes shiftRanges() pass over it.
void GroupingProxyModel::freeSubtree(int id) {
    for (int child : node(id).children)
        freeSubtree(child);
    Node& n = node(id);
    n.children.clear();
    n.children.shrink_to_fit();
    n.level = -1; // marks a free node
    m_freeNodes.push_back(id);
}

void GroupingProxyModel::renumberChildren(int id, std::size_t from) {
    const auto& ch = node(id).children;
    for (std::size_t i = from; i < ch.size(); ++i)
        node(ch[i]).rowInParent = static_cast<int>(i);
}

// Adjusts the nodes after delta rows came or went. Nodes on path contain the change and alter
// their count; others that start at or after position move. With leaves of 3 rows at 0 and 2 rows
// at 3, a row added to the first at position 3 leaves 4 rows at 0 and 2 rows at 4. Only the path
// tells the end of the first leaf from the start of the second.
void GroupingProxyModel::shiftRanges(int position, int delta, const std::vector<int>& path) {
    for (std::size_t id = 0; id < m_nodes.size(); ++id) {
        Node& n = m_nodes[id];
        if (n.level < 0) continue;
        if (std::find(path.begin(), path.end(), static_cast<int>(id)) != path.end())
            n.count += delta;
        else if (n.first >= position)
            n.first += delta;
    }
}

// Works out the order and the tree from scratch. It emits nothing, so the caller has to enclose it
// in a reset or a layout change; earlier node ids are void afterwards.
void GroupingProxyModel::rebuild() {
    m_order.clear();
    m_nodes.clear();
    m_freeNodes.clear();
    if (!m_source) {
        m_nodes.push_back(Node{});
        return;
    }
    const DisplaySettings& s = m_source->displaySettings();
    m_matcher = std::make_unique<FilterMatcher>(m_filter, s.today, s.firstDayOfWeek);
    const ItemTable& t = table();
    const int n = t.rowCount();
    if (m_matcher->acceptsAll()) {
        m_order.resize(static_cast<std::size_t>(n));
        std::iota(m_order.begin(), m_order.end(), 0);
    } else {
        for (int r = 0; r < n; ++r) {
            if (m_matcher->accepts(fieldsOf(r, 0))) m_order.push_back(r);
        }
        m_order.shrink_to_fit();
    }
    // Numeric group keys (relative dates above all) are worked out once per row, not once per comparison.
    m_keyCache = CacheKeys(m_grouping, n, [&](int r, int column) {
        return NumericGroupKey(fieldsOf(r, 0), column, s.today, s.firstDayOfWeek);
    });
    // So are the sort keys of the columns that have numeric ones.
    m_sortKeyCache = CacheKeys(m_sorting, n, [&](int r, int column) { return NumericSortKey(t.rows().at(r), column); });
    // Without grouping or sorting m_order is already ascending, which positionOfSourceRow() counts
    // on for its binary search.
    if (!m_grouping.isEmpty() || !m_sorting.isEmpty())
        std::sort(m_order.begin(), m_order.end(), [this](int a, int b) { return compareRows(a, b) < 0; });
    Node root;
    root.count = static_cast<int>(m_order.size());
    m_nodes.push_back(root);
    buildChildren(0);
    // Kept longer, the keys would be wrong as soon as a row changes or its number shifts.
    m_keyCache.clear(); // only the rebuild uses them; later changes compare the rows themselves
    m_sortKeyCache.clear();
    m_sumsStale = true; // counted again when next asked
}

// Splits a node's range into one child per run of equal keys, then does the same below. Sorting
// has put equal keys side by side: keys A A B B B from position 0 give a child of 2 rows at 0 and
// one of 3 rows at 2. Nodes are looked up by id each time, because newNode() may relocate them.
void GroupingProxyModel::buildChildren(int id) {
    if (isLeaf(id)) return;
    const int level = node(id).level;
    const int end = node(id).first + node(id).count;
    for (int i = node(id).first; i < end;) {
        int j = i + 1;
        while (j < end && compareGroupKey(level, m_order[std::size_t(i)], m_order[std::size_t(j)]) == 0)
            ++j;
        const int child = newNode(id, level + 1, i, j - i);
        node(child).rowInParent = static_cast<int>(node(id).children.size());
        node(id).children.push_back(child);
        buildChildren(child);
        i = j;
    }
}

// ---- changes of the table

void GroupingProxyModel::insertSourceRow(int r) {
    if (!m_sumsStale) addToSums(r, +1);
    std::vector<int> path{0};
    int id = 0;
    while (!isLeaf(id)) {
        const int level = node(id).level;
        const auto& ch = node(id).children;
        const auto it = std::lower_bound(ch.begin(), ch.end(), r, [&](int child, int row) {
            return compareGroupKey(level, m_order[std::size_t(node(child).first)], row) < 0;
        });
        if (it != ch.end() && compareGroupKey(level, m_order[std::size_t(node(*it).first)], r) == 0) {
            id = *it;
            path.push_back(id);
            continue;
        }
        // A new group (and the groups below it) holding just this row.
        const auto pos = static_cast<std::size_t>(it - ch.begin());
        // The new group starts where the group after it starts now, or at the end of the parent if
        // it comes last: a parent of 5 rows at 10 gives 15.
        const int position = pos < ch.size() ? node(ch[pos]).first : node(id).first + node(id).count;
        beginInsertRows(indexOfNode(id), int(pos), int(pos));
        m_order.insert(m_order.begin() + position, r);
        // This comes before newNode(); otherwise the new node, which starts at this very position,
        // would be pushed on as well.
        shiftRanges(position, 1, path);
        int child = newNode(id, level + 1, position, 1);
        node(id).children.insert(node(id).children.begin() + std::ptrdiff_t(pos), child);
        renumberChildren(id, pos);
        // Views hear of one inserted row, the topmost new group. The levels under it must be
        // complete before endInsertRows(), after which views may look inside.
        while (!isLeaf(child)) {
            const int below = newNode(child, node(child).level + 1, position, 1);
            node(child).children.push_back(below);
            child = below;
        }
        endInsertRows();
        return;
    }
    const int first = node(id).first;
    const auto begin = m_order.begin() + first;
    const auto it =
        std::lower_bound(begin, begin + node(id).count, r, [this](int a, int b) { return compareRows(a, b) < 0; });
    const int position = static_cast<int>(it - m_order.begin());
    beginInsertRows(indexOfNode(id), position - first, position - first);
    m_order.insert(it, r);
    shiftRanges(position, 1, path);
    endInsertRows();
}

// Removes a run of positions, which must lie in one leaf. If that empties the leaf, the topmost
// group left empty goes as a single row, so no group without rows remains: a run of 2 in a leaf of
// 2, inside a group of 2, takes out that outer group. The root stays.
void GroupingProxyModel::removeRun(int firstPos, int lastPos) {
    const int length = lastPos - firstPos + 1;
    const int leaf = leafAt(firstPos);
    int top = leaf;
    if (node(leaf).count == length) {
        while (node(top).parent > 0 && node(node(top).parent).count == length)
            top = node(top).parent;
    }
    if (!m_sumsStale) {
        for (int p = firstPos; p <= lastPos; ++p)
            addToSums(m_order[std::size_t(p)], -1);
    }
    const auto eraseRange = [&] { m_order.erase(m_order.begin() + firstPos, m_order.begin() + lastPos + 1); };
    if (top != 0 && node(top).count == length) { // the groups that would be left empty go
        const int parent = node(top).parent;
        const int row = node(top).rowInParent;
        beginRemoveRows(indexOfNode(parent), row, row);
        eraseRange();
        freeSubtree(top);
        node(parent).children.erase(node(parent).children.begin() + row);
        renumberChildren(parent, std::size_t(row));
        shiftRanges(lastPos + 1, -length, pathTo(parent));
        endRemoveRows();
        return;
    }
    const int first = node(leaf).first;
    beginRemoveRows(indexOfNode(leaf), firstPos - first, lastPos - first);
    eraseRange();
    shiftRanges(lastPos + 1, -length, pathTo(leaf));
    endRemoveRows();
}

// Tells whether a changed row can stay where it is by looking at its two neighbours, which relies
// on the other rows being in order among themselves.
bool GroupingProxyModel::stillInPlace(int position) const {
    const int r = m_order[std::size_t(position)];
    const std::vector<int> pathP = pathTo(leafAt(position));
    for (int q : {position - 1, position + 1}) {
        if (q < 0 || q >= static_cast<int>(m_order.size())) continue;
        const int rq = m_order[std::size_t(q)];
        const int wanted = q < position ? -1 : 1; // where rq must stand against r
        const std::vector<int> pathQ = pathTo(leafAt(q));
        std::size_t differ = 0;
        while (differ < pathP.size() && pathP[differ] == pathQ[differ])
            ++differ;
        // Nodes at path index i are grouped by grouping level i - 1.
        const int sharedLevels = static_cast<int>(differ) - 1;
        // Paths {0, 2, 5} and {0, 2, 6} agree in two nodes, so one grouping level is shared: there
        // the keys must still be equal, and at the next level they must differ in the right
        // direction. A tie at that level fails, since the row then belongs in its neighbour's
        // group.
        for (int level = 0; level < sharedLevels; ++level) {
            if (compareGroupKey(level, r, rq) != 0) return false;
        }
        int c;
        if (differ == pathP.size()) // the same leaf
            c = compareRows(rq, r);
        else
            c = compareGroupKey(sharedLevels, rq, r);
        if ((c < 0 ? -1 : (c > 0 ? 1 : 0)) != wanted) return false;
    }
    return true;
}

void GroupingProxyModel::sourceRowChanged(int r) {
    const int p = positionOfSourceRow(r);
    if (m_changingRow == r) { // its old values left the sums: the new ones come in
        // A size going from 10 to 25 lost its 10 beforehand and adds 25 here. If the row then
        // drops out of the filter, removeRun() takes the 25 away again.
        if (p >= 0 && !m_sumsStale) addToSums(r, +1);
    } else {
        m_sumsStale = true;
    }
    m_changingRow = -1;
    const bool accepted = accepts(r);
    if (p < 0) {
        if (accepted) insertSourceRow(r);
        return;
    }
    if (!accepted) {
        removeRun(p, p);
        return;
    }
    if (!stillInPlace(p)) {
        // The move is a removal and an insertion, which alone would look like the item leaving.
        // The two signals around it carry the id, because the old indexes do not survive.
        const qint32 id = table().idAt(r);
        emit rowMoving(id);
        removeRun(p, p);
        insertSourceRow(r);
        emit rowMoved(id);
        return;
    }
    const int leaf = leafAt(p);
    const int row = p - node(leaf).first;
    emit dataChanged(createIndex(row, 0, quintptr(leaf)), createIndex(row, GridCol::Count - 1, quintptr(leaf)));
    for (int n = leaf; n > 0; n = node(n).parent) // group texts are read from their rows
        emit dataChanged(indexOfNode(n, 0), indexOfNode(n, GridCol::Count - 1));
}

void GroupingProxyModel::onRowsInserted(const QModelIndex&, int first, int last) {
    const int n = last - first + 1;
    // The table has grown already: with 10 rows and 2 put in at 4, 4 is less than 12 - 2, so
    // entries from 4 up gain 2. This precedes insertSourceRow(), which reads rows through m_order.
    if (first < table().rowCount() - n) { // not appended: the table rows after them moved on
        for (int& e : m_order) {
            if (e >= first) e += n;
        }
    }
    for (int r = first; r <= last; ++r) {
        if (accepts(r)) insertSourceRow(r);
    }
    emit summariesChanged();
}

// Takes the rows out while the table still has them, as the sums need their values. The remaining
// entries keep their old numbers until onRowsRemoved().
void GroupingProxyModel::onRowsAboutToBeRemoved(const QModelIndex&, int first, int last) {
    std::vector<int> positions;
    if (last - first < int(MaxRemovalRuns)) { // a few rows: found one by one
        for (int r = first; r <= last; ++r) {
            if (const int p = positionOfSourceRow(r); p >= 0) positions.push_back(p);
        }
        std::sort(positions.begin(), positions.end());
    } else {
        for (std::size_t p = 0; p < m_order.size(); ++p) {
            if (m_order[p] >= first && m_order[p] <= last) positions.push_back(static_cast<int>(p));
        }
    }
    if (positions.empty()) return;
    std::vector<std::pair<int, int>> runs;
    int runLeaf = -1;
    for (int p : positions) {
        const int leaf = leafAt(p);
        // A run ends at a gap or at the border of a leaf, since removeRun() works in one leaf.
        // Positions 4, 5 and 6 with a new leaf at 6 give the runs 4-5 and 6-6.
        if (!runs.empty() && runs.back().second + 1 == p && leaf == runLeaf) {
            runs.back().second = p;
        } else {
            runs.emplace_back(p, p);
            runLeaf = leaf;
        }
    }
    if (runs.size() > MaxRemovalRuns) {
        // The reset opens here and is closed by onRowsRemoved(), which can rebuild from the
        // changed table; m_resetPending ties the two together.
        beginResetModel();
        m_resetPending = true;
        return;
    }
    // Going from back to front keeps the positions of the runs still to come.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run)
        removeRun(run->first, run->second);
}

void GroupingProxyModel::onRowsRemoved(const QModelIndex&, int first, int last) {
    if (m_resetPending) {
        m_resetPending = false;
        rebuild();
        endResetModel();
    } else if (first < table().rowCount()) { // not the last rows: the table rows after them moved back
        // The table has shrunk already: of 10 rows, removing 2 to 4 leaves 7, and entry 6 becomes
        // 3. After a removal at the end, first equals the new row count and no entry has to move.
        const int n = last - first + 1;
        for (int& e : m_order) {
            if (e > last) e -= n;
        }
    }
    emit summariesChanged();
}

void GroupingProxyModel::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r)
        sourceRowChanged(r);
    emit summariesChanged();
}

void GroupingProxyModel::onDisplaySettingsChanged() {
    // Relative dates move on with today: regroup and filter again when they are in use.
    const bool datesGrouped = isGroupedBy(GridCol::LastUsed) || isGroupedBy(GridCol::ReminderDate);
    if (datesGrouped || m_filter.usesToday()) {
        beginResetModel();
        rebuild();
        endResetModel();
        emit summariesChanged();
        return;
    }
    // Neither grouping nor filter depends on today here, so the rows stay. The matcher is still
    // made anew, because it was built with the old settings and serves later accepts() calls.
    const DisplaySettings& s = m_source->displaySettings();
    m_matcher = std::make_unique<FilterMatcher>(m_filter, s.today, s.firstDayOfWeek);
}

// ---- reading

bool GroupingProxyModel::isGroupRow(const QModelIndex& index) const {
    return index.isValid() && index.model() == this && groupNodeOf(index) >= 0;
}

qint32 GroupingProxyModel::itemId(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this || groupNodeOf(index) >= 0) return 0;
    return table().idAt(sourceRowAt(index));
}

QModelIndex GroupingProxyModel::indexOfId(qint32 id, int column) const {
    if (!m_source) return {};
    const int r = table().rowOfId(id);
    return r < 0 ? QModelIndex() : mapFromSource(m_source->index(r, column));
}

// The footer value covers the shown rows, so the filter affects counts and sums alike. A sum over
// a field outside SummedFields gives 0.
double GroupingProxyModel::summaryValue(const SummaryItem& summary) const {
    if (summary.kind == SummaryItem::Kind::Count) return double(m_order.size());
    if (std::find(SummedFields.begin(), SummedFields.end(), summary.field) == SummedFields.end()) return 0;
    if (m_sumsStale) recountSums();
    return m_sums[std::size_t(summary.field)];
}

QString GroupingProxyModel::summaryText(const SummaryItem& summary) const {
    return SummaryText(summary, summaryValue(summary), m_source ? m_source->displaySettings().locale : QLocale());
}

// Adds up the group's rows at each call, so the time grows with the group, but no sums per group
// have to be kept current. Summaries other than Sum start from the row count.
QString GroupingProxyModel::groupSummaryText(int id) const {
    const Node& n = node(id);
    QStringList parts;
    for (const SummaryItem& s : m_groupSummaries) {
        double value = n.count;
        if (s.kind == SummaryItem::Kind::Sum) {
            value = 0;
            for (int p = n.first; p < n.first + n.count; ++p)
                value += NumericField(table().rows().at(m_order[std::size_t(p)]), s.field);
        }
        parts.append(SummaryText(s, value, m_source->displaySettings().locale));
    }
    return parts.join(QStringLiteral(", "));
}

// Only column 0 has children, as is usual in Qt's tree models. A data row as parent makes p -1 and
// yields no index.
QModelIndex GroupingProxyModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= GridCol::Count || (parent.isValid() && parent.column() != 0)) return {};
    const int p = parent.isValid() ? groupNodeOf(parent) : 0;
    if (p < 0 || row >= childCount(p)) return {};
    return createIndex(row, column, quintptr(p));
}

QModelIndex GroupingProxyModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    return indexOfNode(static_cast<int>(child.internalId()));
}

QModelIndex GroupingProxyModel::sibling(int row, int column, const QModelIndex& idx) const {
    if (!idx.isValid() || row < 0 || column < 0 || column >= GridCol::Count) return {};
    const int p = static_cast<int>(idx.internalId());
    return row < childCount(p) ? createIndex(row, column, quintptr(p)) : QModelIndex();
}

int GroupingProxyModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return childCount(0);
    if (parent.column() != 0) return 0;
    const int g = groupNodeOf(parent);
    return g < 0 ? 0 : childCount(g);
}

int GroupingProxyModel::columnCount(const QModelIndex&) const {
    return GridCol::Count;
}

// The base class would pass the parent through mapToSource(), which gives an invalid index for
// group rows, and so would answer for the table as a whole.
bool GroupingProxyModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant GroupingProxyModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_source) return {};
    const int g = groupNodeOf(index);
    if (g < 0) return m_source->data(mapToSource(index), role);
    const Node& n = node(g);
    // The root has level 0, so groups of level 1 come from m_grouping[0]. The group's first row
    // supplies the value text for the whole group.
    const int column = m_grouping[n.level - 1].column;
    const ItemRecord& first = table().row(m_order[std::size_t(n.first)]);
    DisplaySettings settings = m_source->displaySettings();
    switch (role) {
    case ItemTableModel::IsGroupRole:
        return true;
    case ItemTableModel::ItemIdRole:
        return 0;
    case GroupColumnRole:
        return column;
    case GroupLevelRole:
        return n.level - 1;
    case GroupValueTextRole:
        return GroupValueText(first, column, settings);
    case GroupSummaryTextRole:
        return groupSummaryText(g);
    case GroupRecordCountRole:
        return n.count;
    case Qt::DisplayRole: {
        if (index.column() != 0) return QString();
        QString text = GroupValueText(first, column, settings);
        // With caption C, value V and summary S the text reads "C: V (S)", or "V (S)" for the
        // columns whose value already names them.
        if (!GroupTextNamesColumn(column)) text = ColumnCaption(column) + QStringLiteral(": ") + text;
        const QString summary = groupSummaryText(g);
        return summary.isEmpty() ? text : text + QStringLiteral(" (") + summary + u')';
    }
    case Qt::DecorationRole:
        if (column == GridCol::ContentType && index.column() == 0) return m_source->contentTypeIcon(first.ContentType);
        return {};
    default:
        return {};
    }
}

// Group rows refuse edits. A change announced by the source comes back through onDataChanged(),
// which may move or hide the row, so the index may no longer fit after this call.
bool GroupingProxyModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || groupNodeOf(index) >= 0) return false;
    return m_source->setData(mapToSource(index), value, role);
}

Qt::ItemFlags GroupingProxyModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (groupNodeOf(index) >= 0) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return m_source->flags(mapToSource(index));
}

QVariant GroupingProxyModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!m_source || orientation != Qt::Horizontal) return {};
    return m_source->headerData(section, orientation, role);
}

QModelIndex GroupingProxyModel::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid() || !m_source || groupNodeOf(proxyIndex) >= 0) return {};
    return m_source->index(sourceRowAt(proxyIndex), proxyIndex.column());
}

// Gives an invalid index for a row that the filter hides. Column numbers are the same in both
// models, while the row is counted from the start of its leaf.
QModelIndex GroupingProxyModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid()) return {};
    const int p = positionOfSourceRow(sourceIndex.row());
    if (p < 0) return {};
    const int leaf = leafAt(p);
    return createIndex(p - node(leaf).first, sourceIndex.column(), quintptr(leaf));
}

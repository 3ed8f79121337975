#pragma once

#include "browse/GridFilter.h"
#include "browse/GridLayout.h"
#include "repository/ItemRecord.h"

#include <QAbstractProxyModel>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class ItemTable;
class ItemTableModel;

// Filters, sorts and groups the rows of an ItemTableModel. Without grouping it is a flat list; with it,
// group rows (one level per grouped column) hold the data rows. The rows that pass the filter are kept
// as one array of table rows in display order (4 bytes per row); each group covers a range of it.
// Changes of the table are passed on precisely (inserts, removals, changes, moves between groups);
// changing the filter or the grouping resets the model, changing the sorting keeps persistent indexes.
class GroupingProxyModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    enum Role : int {
        GroupColumnRole = Qt::UserRole + 10, // the grouped column of a group row
        GroupLevelRole,                      // 0 for the outermost groups
        GroupValueTextRole,                  // the text of the group's value ("Today", "Favorite: Yes")
        GroupSummaryTextRole,                // the group summaries ("12 Items")
        GroupRecordCountRole,                // the number of data rows below it
    };

    explicit GroupingProxyModel(QObject* parent = nullptr);

    // The source must be an ItemTableModel.
    void setSourceModel(QAbstractItemModel* source) override;
    ItemTableModel* itemModel() const { return m_source; }

    const GridFilter& filter() const { return m_filter; }
    void setFilter(const GridFilter& filter);
    const QList<SortColumn>& sorting() const { return m_sorting; }
    void setSorting(const QList<SortColumn>& sorting);
    const QList<SortColumn>& grouping() const { return m_grouping; }
    void setGrouping(const QList<SortColumn>& grouping);
    const QList<SummaryItem>& groupSummaries() const { return m_groupSummaries; }
    void setGroupSummaries(const QList<SummaryItem>& summaries);
    bool isGroupedBy(int column) const;

    bool isGroupRow(const QModelIndex& index) const;
    // The ID of a data row, 0 for a group row or an invalid index.
    qint32 itemId(const QModelIndex& index) const;
    QModelIndex indexOfId(qint32 id, int column = 0) const;
    // The rows that pass the filter.
    int recordCount() const { return static_cast<int>(m_order.size()); }
    // The item-table row of the record at a position of the display order (0 .. recordCount() - 1).
    int sourceRowAtPosition(int position) const { return m_order[static_cast<std::size_t>(position)]; }
    // A summary over the rows that pass the filter, formatted.
    QString summaryText(const SummaryItem& summary) const;
    double summaryValue(const SummaryItem& summary) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& idx) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Columns are the source's columns whatever the first row is (a group row maps to no source row).
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void filterChanged();
    void groupingChanged();
    void sortingChanged();
    // The rows that pass the filter, or their values, changed: footer summaries are due again.
    void summariesChanged();
    // A changed row leaves its place (removed, then inserted where it now belongs).
    void rowMoving(qint32 id);
    void rowMoved(qint32 id);

private:
    struct Node {
        int parent = -1;
        int rowInParent = 0;
        int level = 0;
        int first = 0; // range of m_order below this node
        int count = 0;
        std::vector<int> children; // group nodes, for levels above the leaves
    };

    const ItemTable& table() const;
    int leafLevel() const { return static_cast<int>(m_grouping.size()); }
    bool isLeaf(int node) const { return m_nodes[static_cast<std::size_t>(node)].level == leafLevel(); }
    Node& node(int id) { return m_nodes[static_cast<std::size_t>(id)]; }
    const Node& node(int id) const { return m_nodes[static_cast<std::size_t>(id)]; }
    int childCount(int id) const;
    // The group node an index stands for, -1 for data rows.
    int groupNodeOf(const QModelIndex& index) const;
    QModelIndex indexOfNode(int id, int column = 0) const;
    int sourceRowAt(const QModelIndex& index) const;
    // The leaf holding a position of m_order.
    int leafAt(int position) const;
    int positionOfSourceRow(int sourceRow) const;
    // The nodes from the root down to id.
    std::vector<int> pathTo(int id) const;

    int compareGroupKey(int level, int sourceRowA, int sourceRowB) const;
    int compareRows(int sourceRowA, int sourceRowB) const;
    bool accepts(int sourceRow) const;

    void rebuild();
    void buildChildren(int id);
    int newNode(int parent, int level, int first, int count);
    void freeSubtree(int id);
    void renumberChildren(int id, std::size_t from);
    // Moves the ranges of the nodes after a change of count rows at position (delta +1/-count).
    void shiftRanges(int position, int delta, const std::vector<int>& path);
    // Rebuilds after a change that keeps the set of groups (sorting, order of groups), moving the
    // persistent indexes (selection, current row, expanded groups) along.
    template <typename Change> void relayout(Change change);
    // The group node at level whose rows share sourceRow's keys, -1 when there is none.
    int findGroupNode(int level, int sourceRow) const;

    void insertSourceRow(int sourceRow);
    // Removes positions first..last of m_order, which lie in one leaf.
    void removeRun(int first, int last);
    void sourceRowChanged(int sourceRow);
    bool stillInPlace(int position) const;
    QString groupSummaryText(int nodeId) const;

    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void onRowsRemoved(const QModelIndex& parent, int first, int last);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void onDisplaySettingsChanged();

    ItemTableModel* m_source = nullptr;
    GridFilter m_filter;
    QList<SortColumn> m_sorting;
    QList<SortColumn> m_grouping;
    QList<SummaryItem> m_groupSummaries;
    std::unique_ptr<FilterMatcher> m_matcher;

    std::vector<int> m_order;  // table rows that pass the filter, in display order
    std::vector<Node> m_nodes; // node 0 is the root
    std::vector<int> m_freeNodes;
    bool m_resetPending = false;
    // Running sums of the numeric fields over the rows that pass the filter (the footer's sums), kept up to
    // date by every insert, removal and change; counted again only after a rebuild.
    void addToSums(int sourceRow, int sign);
    void recountSums() const;
    mutable std::array<double, ItemFieldCount> m_sums{};
    mutable bool m_sumsStale = true;
    int m_changingRow = -1; // a row whose old values already left the sums
    // While rebuilding: the numeric group keys of every table row, per grouping level (empty for text).
    // Per grouping or sorting level, the numeric key of every source row while the rebuild sorts; empty for
    // a level whose column has none.
    using KeyCache = std::vector<std::vector<qint64>>;
    template <typename KeyOf> static KeyCache CacheKeys(const QList<SortColumn>& columns, int rows, KeyOf keyOf);
    // The comparison of two rows by the level's cached keys; nullopt when the level has none.
    static std::optional<int> CompareCachedKeys(const KeyCache& cache, qsizetype level, int a, int b);
    KeyCache m_keyCache;
    KeyCache m_sortKeyCache;
    // The fields of one or two rows read for a comparison or a filter, into records used again and again.
    const ItemRecord& fieldsOf(int sourceRow, int slot) const;
    mutable std::array<ItemRecord, 2> m_scratch;
};

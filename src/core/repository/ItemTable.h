#pragma once

#include "repository/ItemRecord.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

// The item table in memory: the rows in their natural order (insertion order, which is also ID order,
// since IDs are handed out increasing) and the indexes kept up to date on every change:
// ID -> row (binary search), content -> IDs (hash), and the orders by LastUsed and TimesUsed behind the
// "checklimits", "lastused" and "mostused" views.
//
// Views read rows by index without copying and follow changes through the signals, which mirror the
// ones of QAbstractItemModel. afterPost/afterDelete follow every change made through post/append/remove;
// whoever keeps the table on disk listens to those.
class ItemTable : public QObject {
    Q_OBJECT
public:
    // An entry of an ordered index: the sort key, then the ID to break ties.
    struct IndexKey {
        qint64 key;
        qint32 id;
        auto operator<=>(const IndexKey&) const = default;
    };
    using OrderedIndex = std::set<IndexKey>;

    explicit ItemTable(QObject* parent = nullptr);
    ~ItemTable() override;

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    const ItemRecord& row(int index) const { return *m_rows[static_cast<std::size_t>(index)]; }
    // The row of an ID, -1 when there is none.
    int rowOfId(qint32 id) const;
    const ItemRecord* findById(qint32 id) const;
    // The ID the next appended row receives (the highest ID when none is left).
    qint32 nextId() const { return static_cast<qint32>(std::min<qint64>(m_nextId, MaxItemId)); }
    // False once the highest ID has been handed out: IDs never wrap round or repeat.
    bool hasFreeId() const { return m_nextId <= MaxItemId; }

    // Appends a row and gives it the next ID (the ID in the record is ignored); returns that ID, or 0 with
    // nothing appended when no ID is left.
    qint32 append(ItemRecord record);
    // Replaces the row with the record's ID; false when there is none.
    bool post(const ItemRecord& record);
    bool remove(qint32 id);
    // Removes many rows at once (one pass over the table); returns how many were removed.
    int removeIds(const QList<qint32>& ids);
    // Replaces everything. The rows are sorted by ID; nextId is raised above the highest ID.
    void reset(std::vector<ItemRecord> rows, qint64 nextId);
    void reset(std::vector<std::unique_ptr<ItemRecord>> rows, qint64 nextId);
    void clear() { reset(std::vector<std::unique_ptr<ItemRecord>>{}, 1); }

    // The first row (in natural order) whose content equals the text exactly, case included; 0 when none.
    qint32 firstIdWithContent(const QString& content) const;

    // Ascending by LastUsed ("checklimits"; iterate backwards for "lastused").
    const OrderedIndex& lastUsedOrder() const { return m_byLastUsed; }
    // Ascending by TimesUsed (iterate backwards for "mostused").
    const OrderedIndex& timesUsedOrder() const { return m_byTimesUsed; }
    // The first count IDs of the named index: "checklimits", "lastused" or "mostused" (case ignored).
    QList<qint32> idsInIndex(const QString& indexName, int count) const;

    // The sort key of a date-time: wall-clock milliseconds, a null date-time sorting first.
    static qint64 DateKey(const QDateTime& dateTime);

signals:
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    // The row is about to take new values (still readable as it was); rowChanged follows.
    void rowAboutToChange(int row);
    void rowChanged(int row);
    void modelAboutToBeReset();
    void modelReset();
    // Persistence hooks: a row was posted (appended or changed), a row was deleted.
    void afterPost(qint32 id);
    void afterDelete(qint32 id);

private:
    void addToIndexes(const ItemRecord& record);
    void removeFromIndexes(const ItemRecord& record);
    void rebuildIndexes();

    std::vector<std::unique_ptr<ItemRecord>> m_rows;
    qint64 m_nextId = 1; // may pass MaxItemId by one: then no ID is left
    QMultiHash<QString, qint32> m_byContent;
    OrderedIndex m_byLastUsed;
    OrderedIndex m_byTimesUsed;
};

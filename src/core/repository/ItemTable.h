#pragma once

#include "repository/ItemRecord.h"
#include "repository/ItemRows.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <absl/container/btree_set.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The item table in memory: the rows in their natural order (insertion order, which is also ID order,
// since IDs are handed out increasing) and the indexes kept up to date on every change:
// ID -> row (binary search), content hash -> IDs, and the orders by LastUsed and TimesUsed behind the
// "checklimits", "lastused" and "mostused" views.
//
// The rows hold every field but the content (ItemRows): the content of a row stays in the item log and is
// read when asked for (content(), record()). A content that is not in the log yet (a new row, a changed
// content, rows given whole to reset) is held here until the store reports where it wrote it (setStored).
//
// Views read rows by index and follow changes through the signals, which mirror the ones of
// QAbstractItemModel. afterPost/afterDelete follow every change made through post/append/remove; whoever
// keeps the table on disk listens to those.
class ItemTable : public QObject {
    Q_OBJECT
public:
    // An entry of an ordered index: the sort key, then the ID to break ties.
    struct IndexKey {
        qint64 key;
        qint32 id;
        auto operator<=>(const IndexKey&) const = default;
    };
    using OrderedIndex = absl::btree_set<IndexKey>;
    // Reads the content of the row with this ID from where the log holds it; nullopt with the reason when
    // it cannot be read.
    using ContentReader = std::function<std::optional<QString>(qint32 id, const ContentLocation&, QString* error)>;

    explicit ItemTable(QObject* parent = nullptr);
    ~ItemTable() override;

    int rowCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.empty(); }
    // Every field of the row but TheContent, which is left empty (content() reads it).
    ItemRecord row(int index) const { return m_rows.fields(index); }
    // The compact rows, for readers of many rows that need a few fields (the grid's sorting and filters).
    const ItemRows& rows() const { return m_rows; }
    qint32 idAt(int index) const { return m_rows.at(index).id; }
    // The row of an ID, -1 when there is none.
    int rowOfId(qint32 id) const { return m_rows.indexOfId(id); }
    // The fields of the row with this ID, without its content.
    std::optional<ItemRecord> findById(qint32 id) const;

    // The content of a row; a null string with the reason in error when it cannot be read.
    QString content(int index, QString* error = nullptr) const;
    QString contentOfId(qint32 id, QString* error = nullptr) const;
    // The whole row with its content; nullopt (with the reason) when there is no such row or its content
    // cannot be read.
    std::optional<ItemRecord> record(int index, QString* error = nullptr) const;
    std::optional<ItemRecord> recordById(qint32 id, QString* error = nullptr) const;

    // The ID the next appended row receives (the highest ID when none is left).
    qint32 nextId() const { return static_cast<qint32>(std::min<qint64>(m_nextId, MaxItemId)); }
    // False once the highest ID has been handed out: IDs never wrap round or repeat.
    bool hasFreeId() const { return m_nextId <= MaxItemId; }

    // Appends a row with its content and gives it the next ID (the ID in the record is ignored); returns
    // that ID, or 0 with nothing appended when no ID is left.
    qint32 append(ItemRecord record);
    // Gives the row with the record's ID the record's fields; its content stays as it is (the record's
    // TheContent is not looked at). False when there is no such row.
    bool post(const ItemRecord& record);
    // As post, and the row's content becomes the record's TheContent.
    bool postWithContent(const ItemRecord& record);
    bool remove(qint32 id);
    // Removes many rows at once (one pass over the table); returns how many were removed.
    int removeIds(const QList<qint32>& ids);
    // Replaces everything with rows given whole (their content is held until stored). The rows are sorted
    // by ID; nextId is raised above the highest ID.
    void reset(std::vector<ItemRecord> rows, qint64 nextId);
    void reset(std::vector<std::unique_ptr<ItemRecord>> rows, qint64 nextId);
    // Replaces everything with rows read from the log (their content stays there).
    void reset(ItemRows rows, qint64 nextId);
    void clear() { reset(ItemRows{}, 1); }

    // Where the content of the rows lies in the log, and how to read it from there.
    void setContentReader(ContentReader reader) { m_reader = std::move(reader); }
    // The row's record was written at where: its content is read from there from now on.
    void setStored(qint32 id, ContentLocation where);
    // After the log was written afresh: where each row (in row order) now lies.
    void setAllStored(const std::vector<ContentLocation>& byRow);
    // True when some row's content is held in memory (not in the log yet).
    bool hasHeldContents() const { return !m_held.isEmpty(); }
    // Bytes of the rows' records in the log (the rest of the log's records are replaced or deleted rows).
    qint64 storedRecordBytes() const { return m_storedBytes; }
    // Bytes of the log's record of a row, 0 when it has none there.
    qint64 storedRecordSize(qint32 id) const;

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
    void addToIndexes(int index);
    void removeFromIndexes(int index);
    void addHash(quint64 hash, qint32 id);
    void removeHash(quint64 hash, qint32 id);
    void rebuildIndexes();
    void forgetRow(int index); // its held content and stored bytes
    void changeFields(int index, const ItemRecord& record);
    void resetHeld(std::vector<ItemRecord*> rows, qint64 nextId);
    // Replaces every row, with the contents held of those not in the log.
    void install(ItemRows rows, QHash<qint32, QString> held, qint64 nextId);
    void forgetRecent();

    ItemRows m_rows;
    qint64 m_nextId = 1;           // may pass MaxItemId by one: then no ID is left
    QHash<qint32, QString> m_held; // contents not in the log yet
    // The content stored last stays at hand: the preview and the copy of a new item then read no file (and
    // a large text is not held twice while it is shown).
    qint32 m_recentId = 0;
    QString m_recent;
    ContentReader m_reader;
    qint64 m_storedBytes = 0;
    // Content hash -> the lowest ID with it; further IDs with the same hash (equal contents) apart.
    QHash<quint64, qint32> m_byHash;
    QMultiHash<quint64, qint32> m_moreByHash;
    OrderedIndex m_byLastUsed;
    OrderedIndex m_byTimesUsed;
};

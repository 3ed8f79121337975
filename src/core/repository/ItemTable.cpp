/*
 * Keeps the item rows in one vector sorted by ID, with a content hash and two ordered sets beside
 * it that hold IDs rather than pointers or row numbers. Lookups go from an index to an ID and then
 * by binary search to the row, so removing a row leaves the index entries of the others valid.
 * Changes to rows are bracketed by an announcing signal and a finishing one, with rows and indexes
 * brought into step in between. For single and batch changes the per-ID signals come last, when
 * listeners can already read the finished table; a reset sends none.
 */
#include "repository/ItemTable.h"

#include <algorithm>
#include <limits>

namespace {
// Above this many separate runs, a batch removal is announced as a reset instead of run by run.
constexpr int MaxRemovalRuns = 64;
} // namespace

ItemTable::ItemTable(QObject* parent) : QObject(parent) {}
ItemTable::~ItemTable() = default;

// Days are scaled to milliseconds and the time of day is added, without any time zone conversion:
// day 2 at 00:00:01 gives 2 * 86400000 + 1000 = 172801000. An invalid date-time takes the lowest
// possible value, so it comes before every real date in the ascending order.
qint64 ItemTable::DateKey(const QDateTime& dateTime) {
    if (!dateTime.isValid()) return std::numeric_limits<qint64>::min();
    return dateTime.date().toJulianDay() * qint64(86400000) + dateTime.time().msecsSinceStartOfDay();
}

// Relies on m_rows being sorted by ID. The search stops at the first ID not below the wanted one,
// so the ID must still be compared: with IDs 2, 5 and 9, asking for 5 gives row 1, while asking
// for 6 stops at 9 and gives -1.
int ItemTable::rowOfId(qint32 id) const {
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), id,
                                     [](const std::unique_ptr<ItemRecord>& r, qint32 v) { return r->ID < v; });
    if (it == m_rows.end() || (*it)->ID != id) return -1;
    return static_cast<int>(it - m_rows.begin());
}

const ItemRecord* ItemTable::findById(qint32 id) const {
    const int r = rowOfId(id);
    return r < 0 ? nullptr : m_rows[static_cast<std::size_t>(r)].get();
}

void ItemTable::addToIndexes(const ItemRecord& record) {
    m_byContent.insert(record.TheContent, record.ID);
    m_byLastUsed.insert({DateKey(record.LastUsed), record.ID});
    m_byTimesUsed.insert({record.TimesUsed, record.ID});
}

// Entries are found by value, so the record must still hold the content, date and count it was
// indexed with; call this before the row is changed or freed.
void ItemTable::removeFromIndexes(const ItemRecord& record) {
    m_byContent.remove(record.TheContent, record.ID);
    m_byLastUsed.erase({DateKey(record.LastUsed), record.ID});
    m_byTimesUsed.erase({record.TimesUsed, record.ID});
}

void ItemTable::rebuildIndexes() {
    m_byContent.clear();
    m_byContent.reserve(static_cast<qsizetype>(m_rows.size()));
    // The ordered indexes are built from sorted keys: a set fills from a sorted range in linear time, where
    // one insert after another walks the tree each time.
    std::vector<IndexKey> lastUsed, timesUsed;
    lastUsed.reserve(m_rows.size());
    timesUsed.reserve(m_rows.size());
    for (const auto& r : m_rows) {
        m_byContent.insert(r->TheContent, r->ID);
        lastUsed.push_back({DateKey(r->LastUsed), r->ID});
        timesUsed.push_back({r->TimesUsed, r->ID});
    }
    std::sort(lastUsed.begin(), lastUsed.end());
    std::sort(timesUsed.begin(), timesUsed.end());
    m_byLastUsed = OrderedIndex(lastUsed.begin(), lastUsed.end());
    m_byTimesUsed = OrderedIndex(timesUsed.begin(), timesUsed.end());
}

qint32 ItemTable::append(ItemRecord record) {
    if (!hasFreeId()) return 0;
    // The counter is 64 bits wide, so it can step past the highest ID without overflowing.
    record.ID = static_cast<qint32>(m_nextId++);
    const int at = rowCount();
    emit rowsAboutToBeInserted(at, at);
    m_rows.push_back(std::make_unique<ItemRecord>(std::move(record)));
    addToIndexes(*m_rows.back());
    emit rowsInserted(at, at);
    const qint32 id = m_rows.back()->ID;
    emit afterPost(id);
    return id;
}

bool ItemTable::post(const ItemRecord& record) {
    const int r = rowOfId(record.ID);
    if (r < 0) return false;
    emit rowAboutToChange(r);
    ItemRecord& old = *m_rows[static_cast<std::size_t>(r)];
    // The old index entries can only be found through the old values, so the indexes are updated
    // before the row is overwritten.
    if (old.TheContent != record.TheContent) {
        m_byContent.remove(old.TheContent, old.ID);
        m_byContent.insert(record.TheContent, record.ID);
    }
    const qint64 oldUsed = DateKey(old.LastUsed), newUsed = DateKey(record.LastUsed);
    if (oldUsed != newUsed) {
        m_byLastUsed.erase({oldUsed, old.ID});
        m_byLastUsed.insert({newUsed, record.ID});
    }
    if (old.TimesUsed != record.TimesUsed) {
        m_byTimesUsed.erase({old.TimesUsed, old.ID});
        m_byTimesUsed.insert({record.TimesUsed, record.ID});
    }
    old = record;
    emit rowChanged(r);
    emit afterPost(record.ID);
    return true;
}

bool ItemTable::remove(qint32 id) {
    const int r = rowOfId(id);
    if (r < 0) return false;
    emit rowsAboutToBeRemoved(r, r);
    removeFromIndexes(*m_rows[static_cast<std::size_t>(r)]);
    // This frees the record, so pointers to it from findById end here; other records keep their
    // addresses, as only their owning pointers move.
    m_rows.erase(m_rows.begin() + r);
    emit rowsRemoved(r, r);
    emit afterDelete(id);
    return true;
}

int ItemTable::removeIds(const QList<qint32>& ids) {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(ids.size()));
    for (qint32 id : ids) {
        const int r = rowOfId(id);
        if (r >= 0) rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end());
    // An ID given twice yields the same row twice; it must be removed and counted once.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty()) return 0;

    // Runs of adjacent rows, last run first so earlier row numbers stay valid.
    std::vector<std::pair<int, int>> runs;
    // Rows 2, 3, 4 and 7 become the runs (2, 4) and (7, 7).
    for (int r : rows) {
        if (!runs.empty() && runs.back().second + 1 == r)
            runs.back().second = r;
        else
            runs.emplace_back(r, r);
    }
    // The IDs are noted while the rows still exist, because afterDelete is sent only after the
    // whole batch is gone.
    std::vector<qint32> removedIds;
    removedIds.reserve(rows.size());
    for (int r : rows)
        removedIds.push_back(m_rows[static_cast<std::size_t>(r)]->ID);

    if (runs.size() > static_cast<std::size_t>(MaxRemovalRuns)) {
        emit modelAboutToBeReset();
        for (int r : rows) {
            removeFromIndexes(*m_rows[static_cast<std::size_t>(r)]);
            // Freed rows leave null gaps so that row numbers stay valid during the loop. Lookups
            // would dereference those gaps, so nothing may be emitted until they are closed up
            // below.
            m_rows[static_cast<std::size_t>(r)].reset();
        }
        m_rows.erase(std::remove(m_rows.begin(), m_rows.end(), nullptr), m_rows.end());
        emit modelReset();
    } else {
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            emit rowsAboutToBeRemoved(run->first, run->second);
            for (int r = run->first; r <= run->second; ++r)
                removeFromIndexes(*m_rows[static_cast<std::size_t>(r)]);
            m_rows.erase(m_rows.begin() + run->first, m_rows.begin() + run->second + 1);
            emit rowsRemoved(run->first, run->second);
        }
    }
    for (qint32 id : removedIds)
        emit afterDelete(id);
    return static_cast<int>(removedIds.size());
}

void ItemTable::reset(std::vector<ItemRecord> rows, qint64 nextId) {
    std::vector<std::unique_ptr<ItemRecord>> owned;
    owned.reserve(rows.size());
    for (auto& r : rows)
        owned.push_back(std::make_unique<ItemRecord>(std::move(r)));
    reset(std::move(owned), nextId);
}

void ItemTable::reset(std::vector<std::unique_ptr<ItemRecord>> rows, qint64 nextId) {
    emit modelAboutToBeReset();
    const auto byId = [](const std::unique_ptr<ItemRecord>& a, const std::unique_ptr<ItemRecord>& b) {
        return a->ID < b->ID;
    };
    // Binary search needs this order. Input already sorted skips the sort.
    if (!std::is_sorted(rows.begin(), rows.end(), byId)) std::stable_sort(rows.begin(), rows.end(), byId);
    m_rows = std::move(rows);
    // The largest of the three wins: with a highest ID of 41, a nextId of 10 becomes 42; an empty
    // table with nextId 0 starts at 1.
    m_nextId = std::max<qint64>({nextId, 1, m_rows.empty() ? 1 : qint64(m_rows.back()->ID) + 1});
    rebuildIndexes();
    emit modelReset();
}

qint32 ItemTable::firstIdWithContent(const QString& content) const {
    // IDs increase with the natural order, so the lowest matching ID is the first row.
    qint32 best = 0;
    // Entries with equal keys sit next to each other in the hash but in no ID order, so all of
    // them are visited to find the lowest.
    for (auto it = m_byContent.constFind(content); it != m_byContent.cend() && it.key() == content; ++it) {
        if (best == 0 || it.value() < best) best = it.value();
    }
    return best;
}

// An unknown name, or a count of zero or less, gives an empty list. The reversed orders also
// reverse ties: of two rows with equal keys, the higher ID comes first.
QList<qint32> ItemTable::idsInIndex(const QString& indexName, int count) const {
    QList<qint32> ids;
    const QString name = indexName.toLower();
    auto take = [&](auto begin, auto end) {
        for (auto it = begin; it != end && ids.size() < count; ++it)
            ids.append(it->id);
    };
    if (name == QLatin1String("checklimits"))
        take(m_byLastUsed.begin(), m_byLastUsed.end());
    else if (name == QLatin1String("lastused"))
        take(m_byLastUsed.rbegin(), m_byLastUsed.rend());
    else if (name == QLatin1String("mostused"))
        take(m_byTimesUsed.rbegin(), m_byTimesUsed.rend());
    return ids;
}

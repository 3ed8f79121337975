/*
 * Keeps items as rows in ID order, together with lookups by content hash, last use and times used.
 * Content sits either in memory (m_held) or in a file reached through m_reader, and the row's
 * location tells which. Single changes run in a fixed order: announce, take the old values out of
 * the lookups, change the row, add the new values, announce again. Whole loads go through install,
 * which rebuilds the lookups in one go. Each row's hash, dates, counts and location must agree
 * with the lookups and m_storedBytes, because removal finds entries by the row's current values.
 */
#include "repository/ItemTable.h"

#include <algorithm>
#include <future>
#include <limits>

namespace {
// Above this many separate runs, a batch removal is announced as a reset instead of run by run.
constexpr int MaxRemovalRuns = 64;
} // namespace

ItemTable::ItemTable(QObject* parent) : QObject(parent) {}
ItemTable::~ItemTable() = default;

// Milliseconds on the date-time's own clock, without time zone conversion: one second past
// midnight on 1 January 1970 (Julian day 2440588) gives 210866803201000. An invalid date gets the
// smallest key, so it sorts before real dates.
qint64 ItemTable::DateKey(const QDateTime& dateTime) {
    if (!dateTime.isValid()) return std::numeric_limits<qint64>::min();
    return dateTime.date().toJulianDay() * qint64(86400000) + dateTime.time().msecsSinceStartOfDay();
}

std::optional<ItemRecord> ItemTable::findById(qint32 id) const {
    const int r = rowOfId(id);
    if (r < 0) return std::nullopt;
    return m_rows.fields(r);
}

// Tries memory first, then the one recently stored text, and the reader last. A failed read
// returns an empty string just as an empty item does, so error is what tells them apart.
QString ItemTable::content(int index, QString* error) const {
    const ItemRows::Row& row = m_rows.at(index);
    if (!row.location.inFile()) return m_held.value(row.id);
    if (row.id == m_recentId) return m_recent;
    if (!m_reader) {
        if (error) *error = QStringLiteral("The content of item %1 cannot be read.").arg(row.id);
        return {};
    }
    std::optional<QString> text = m_reader(row.id, row.location, error);
    return text ? *text : QString();
}

// An unknown ID gives an empty string and leaves error untouched.
QString ItemTable::contentOfId(qint32 id, QString* error) const {
    const int r = rowOfId(id);
    return r < 0 ? QString() : content(r, error);
}

// Collects the error in a local string so that a failed read is noticed even when the caller
// passes no error pointer. Without that check an unreadable item would come back as a record with
// empty content.
std::optional<ItemRecord> ItemTable::record(int index, QString* error) const {
    QString why;
    QString text = content(index, &why);
    if (!why.isEmpty()) {
        if (error) *error = why;
        return std::nullopt;
    }
    ItemRecord r = m_rows.fields(index);
    r.TheContent = std::move(text);
    return r;
}

std::optional<ItemRecord> ItemTable::recordById(qint32 id, QString* error) const {
    const int r = rowOfId(id);
    if (r < 0) return std::nullopt;
    return record(r, error);
}

qint64 ItemTable::storedRecordSize(qint32 id) const {
    const int r = rowOfId(id);
    if (r < 0 || !m_rows.at(r).location.inFile()) return 0;
    return m_rows.at(r).location.size;
}

// m_byHash holds the lowest ID for a hash and m_moreByHash the rest. Adding 5, 3 and 9 under one
// hash leaves 3 in the first and 5 and 9 in the second. An ID must be added once per hash, since a
// repeat would be stored as a further entry.
void ItemTable::addHash(quint64 hash, qint32 id) {
    const auto it = m_byHash.find(hash);
    if (it == m_byHash.end()) {
        m_byHash.insert(hash, id);
    } else if (id < *it) {
        m_moreByHash.insert(hash, *it);
        *it = id;
    } else {
        m_moreByHash.insert(hash, id);
    }
}

void ItemTable::removeHash(quint64 hash, qint32 id) {
    const auto it = m_byHash.find(hash);
    if (it == m_byHash.end()) return;
    if (*it != id) {
        m_moreByHash.remove(hash, id);
        return;
    }
    // The lowest of the others takes its place.
    qint32 next = 0;
    // Entries with equal keys are adjacent, so the scan ends at the first different key. With 3
    // removed from 3, 5 and 9, 5 moves up to m_byHash and 9 stays behind.
    for (auto m = m_moreByHash.constFind(hash); m != m_moreByHash.cend() && m.key() == hash; ++m)
        if (next == 0 || m.value() < next) next = m.value();
    if (next == 0) {
        m_byHash.erase(it);
    } else {
        *it = next;
        m_moreByHash.remove(hash, next);
    }
}

void ItemTable::addToIndexes(int index) {
    const ItemRows::Row& r = m_rows.at(index);
    addHash(r.contentHash, r.id);
    m_byLastUsed.insert({DateKey(r.lastUsed), r.id});
    m_byTimesUsed.insert({r.timesUsed, r.id});
    if (r.location.inFile()) m_storedBytes += r.location.size;
}

// Must run while the row still has its old values: the entries are looked up by keys computed from
// them, and a changed row would leave stale entries behind.
void ItemTable::removeFromIndexes(int index) {
    const ItemRows::Row& r = m_rows.at(index);
    removeHash(r.contentHash, r.id);
    m_byLastUsed.erase({DateKey(r.lastUsed), r.id});
    m_byTimesUsed.erase({r.timesUsed, r.id});
    forgetRow(index);
}

// Drops what is kept for the row's content but leaves its location as it was. The caller has to
// erase the row or set a new location next, or a second call would subtract the same size again.
void ItemTable::forgetRow(int index) {
    const ItemRows::Row& r = m_rows.at(index);
    if (r.id == m_recentId) forgetRecent();
    if (r.location.inFile())
        m_storedBytes -= r.location.size;
    else
        m_held.remove(r.id);
}

void ItemTable::rebuildIndexes() {
    // The three indexes are made side by side (the rows are only read): at a million rows the start waits
    // for the slowest of them, not for all three in turn.
    const auto ordered = [this](auto keyOf) {
        // A B-tree fills from a sorted range in one pass.
        std::vector<IndexKey> keys;
        keys.reserve(std::size_t(m_rows.size()));
        for (int i = 0; i < m_rows.size(); ++i)
            keys.push_back({keyOf(m_rows.at(i)), m_rows.at(i).id});
        std::sort(keys.begin(), keys.end());
        return OrderedIndex(keys.begin(), keys.end());
    };
    // Both tasks read m_rows on other threads while this one fills the hash lookup, so no row may
    // change until the get calls below have returned.
    auto lastUsed = std::async(std::launch::async, ordered, [](const ItemRows::Row& r) { return DateKey(r.lastUsed); });
    auto timesUsed = std::async(std::launch::async, ordered, [](const ItemRows::Row& r) { return r.timesUsed; });
    m_byHash.clear();
    m_moreByHash.clear();
    m_byHash.reserve(m_rows.size());
    m_storedBytes = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const ItemRows::Row& r = m_rows.at(i);
        addHash(r.contentHash, r.id);
        if (r.location.inFile()) m_storedBytes += r.location.size;
    }
    m_byLastUsed = lastUsed.get();
    m_byTimesUsed = timesUsed.get();
}

// Returns 0 when no ID is left. IDs count upwards, so adding at the end keeps the rows in ID
// order.
qint32 ItemTable::append(ItemRecord record) {
    if (!hasFreeId()) return 0;
    record.ID = static_cast<qint32>(m_nextId++);
    const int at = rowCount();
    emit rowsAboutToBeInserted(at, at);
    // The hash is taken before the next statement moves the text into m_held. The empty location
    // marks the content as held in memory.
    m_rows.append(record, ContentHash(record.TheContent), {});
    m_held.insert(record.ID, std::move(record.TheContent));
    addToIndexes(at);
    emit rowsInserted(at, at);
    emit afterPost(record.ID);
    return record.ID;
}

// Both ordered lookups are updated before assign, because old refers to the row itself and would
// show the new values afterwards. A count going from 4 to 5 erases the entry for 4 and inserts one
// for 5; unchanged keys are left alone.
void ItemTable::changeFields(int r, const ItemRecord& record) {
    const ItemRows::Row& old = m_rows.at(r);
    const qint64 oldUsed = DateKey(old.lastUsed), newUsed = DateKey(record.LastUsed);
    if (oldUsed != newUsed) {
        m_byLastUsed.erase({oldUsed, old.id});
        m_byLastUsed.insert({newUsed, old.id});
    }
    if (old.timesUsed != record.TimesUsed) {
        m_byTimesUsed.erase({old.timesUsed, old.id});
        m_byTimesUsed.insert({record.TimesUsed, old.id});
    }
    m_rows.assign(r, record);
}

bool ItemTable::post(const ItemRecord& record) {
    const int r = rowOfId(record.ID);
    if (r < 0) return false;
    emit rowAboutToChange(r);
    changeFields(r, record);
    emit rowChanged(r);
    emit afterPost(record.ID);
    return true;
}

bool ItemTable::postWithContent(const ItemRecord& record) {
    const int r = rowOfId(record.ID);
    if (r < 0) return false;
    emit rowAboutToChange(r);
    changeFields(r, record);
    const quint64 hash = ContentHash(record.TheContent);
    // The old hash and the old location are both still needed here, so these two calls come before
    // setContent overwrites them.
    removeHash(m_rows.at(r).contentHash, record.ID);
    forgetRow(r);
    m_rows.setContent(r, hash, {});
    m_held.insert(record.ID, record.TheContent);
    addHash(hash, record.ID);
    emit rowChanged(r);
    emit afterPost(record.ID);
    return true;
}

bool ItemTable::remove(qint32 id) {
    const int r = rowOfId(id);
    if (r < 0) return false;
    emit rowsAboutToBeRemoved(r, r);
    removeFromIndexes(r);
    m_rows.erase(r, r);
    emit rowsRemoved(r, r);
    emit afterDelete(id);
    return true;
}

// Returns the number of rows removed; unknown and repeated IDs do not count. Rows 7, 3, 4, 4
// become 3, 4, 7 and then the runs 3-4 and 7-7, of which 7 is erased first.
int ItemTable::removeIds(const QList<qint32>& ids) {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(ids.size()));
    for (qint32 id : ids) {
        const int r = rowOfId(id);
        if (r >= 0) rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty()) return 0;

    // Runs of adjacent rows, last run first so earlier row numbers stay valid.
    std::vector<std::pair<int, int>> runs;
    for (int r : rows) {
        if (!runs.empty() && runs.back().second + 1 == r)
            runs.back().second = r;
        else
            runs.emplace_back(r, r);
    }
    // The IDs are read now because afterDelete is emitted once the rows are gone.
    std::vector<qint32> removedIds;
    removedIds.reserve(rows.size());
    for (int r : rows)
        removedIds.push_back(idAt(r));

    // 64 runs are still announced one by one; 65 cause a reset.
    if (runs.size() > static_cast<std::size_t>(MaxRemovalRuns)) {
        emit modelAboutToBeReset();
        std::vector<bool> marked(std::size_t(rowCount()), false);
        for (int r : rows) {
            // Nothing is erased inside this loop, so the collected row numbers stay valid until
            // eraseMarked.
            removeFromIndexes(r);
            marked[std::size_t(r)] = true;
        }
        m_rows.eraseMarked(marked);
        emit modelReset();
    } else {
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            emit rowsAboutToBeRemoved(run->first, run->second);
            for (int r = run->first; r <= run->second; ++r)
                removeFromIndexes(r);
            m_rows.erase(run->first, run->second);
            emit rowsRemoved(run->first, run->second);
        }
    }
    for (qint32 id : removedIds)
        emit afterDelete(id);
    return static_cast<int>(removedIds.size());
}

// Moves the content out of the records it is given. The stable sort keeps equal IDs in their given
// order, so the first one wins: 4, 2, 4 becomes 2 and the first 4.
void ItemTable::resetHeld(std::vector<ItemRecord*> rows, qint64 nextId) {
    std::stable_sort(rows.begin(), rows.end(), [](const ItemRecord* a, const ItemRecord* b) { return a->ID < b->ID; });
    ItemRows stored;
    QHash<qint32, QString> held;
    stored.reserve(static_cast<int>(rows.size()));
    for (ItemRecord* r : rows) {
        if (!stored.empty() && stored.at(stored.size() - 1).id == r->ID) continue; // one row per ID
        stored.append(*r, ContentHash(r->TheContent), {});
        held.insert(r->ID, std::move(r->TheContent));
    }
    install(std::move(stored), std::move(held), nextId);
}

// Expects rows in ascending ID order, since the last row is taken to have the highest ID.
void ItemTable::install(ItemRows rows, QHash<qint32, QString> held, qint64 nextId) {
    emit modelAboutToBeReset();
    m_rows = std::move(rows);
    m_held = std::move(held);
    // The new rows may use the remembered ID for different content.
    forgetRecent();
    // A nextId that is too low is raised past the last row: 5 with a last ID of 9 gives 10. The
    // sum is done in 64 bits so that the highest 32-bit ID does not overflow.
    m_nextId = std::max<qint64>({nextId, 1, m_rows.empty() ? 1 : qint64(m_rows.at(m_rows.size() - 1).id) + 1});
    rebuildIndexes();
    emit modelReset();
}

void ItemTable::forgetRecent() {
    m_recentId = 0;
    m_recent.clear();
}

void ItemTable::reset(std::vector<ItemRecord> rows, qint64 nextId) {
    std::vector<ItemRecord*> pointers;
    pointers.reserve(rows.size());
    for (auto& r : rows)
        pointers.push_back(&r);
    resetHeld(std::move(pointers), nextId);
}

void ItemTable::reset(std::vector<std::unique_ptr<ItemRecord>> rows, qint64 nextId) {
    std::vector<ItemRecord*> pointers;
    pointers.reserve(rows.size());
    for (auto& r : rows)
        pointers.push_back(r.get());
    resetHeld(std::move(pointers), nextId);
}

// No content comes with these rows, so each needs a location in the file for its text to be found.
void ItemTable::reset(ItemRows rows, qint64 nextId) {
    install(std::move(rows), {}, nextId);
}

void ItemTable::setStored(qint32 id, ContentLocation where) {
    const int r = rowOfId(id);
    if (r < 0) return;
    // Taken before forgetRow, which removes the text from m_held.
    QString content = m_held.value(id);
    const bool held = !m_rows.at(r).location.inFile();
    forgetRow(r);
    m_rows.setLocation(r, where);
    if (where.inFile()) m_storedBytes += where.size;
    // Text that has just gone from memory to the file stays readable without a read, until another
    // item takes its place or the row is forgotten.
    if (held && where.inFile()) {
        m_recentId = id;
        m_recent = std::move(content);
    }
}

// Locations are matched by position, so byRow must follow the current row order. Sizes are summed
// anew from zero.
void ItemTable::setAllStored(const std::vector<ContentLocation>& byRow) {
    m_held.clear();
    forgetRecent();
    m_storedBytes = 0;
    for (int r = 0; r < rowCount() && std::size_t(r) < byRow.size(); ++r) {
        m_rows.setLocation(r, byRow[std::size_t(r)]);
        m_storedBytes += byRow[std::size_t(r)].size;
    }
}

qint32 ItemTable::firstIdWithContent(const QString& content) const {
    const quint64 hash = ContentHash(content);
    const auto first = m_byHash.constFind(hash);
    // An unknown hash ends the search before any content is read.
    if (first == m_byHash.cend()) return 0;
    // The candidates in ID order (IDs increase with the natural order, so the lowest match is the first
    // row); a hash match is confirmed by comparing the content itself.
    std::vector<qint32> ids{*first};
    for (auto it = m_moreByHash.constFind(hash); it != m_moreByHash.cend() && it.key() == hash; ++it)
        ids.push_back(it.value());
    std::sort(ids.begin(), ids.end());
    for (qint32 id : ids) {
        const int r = rowOfId(id);
        if (r >= 0 && this->content(r) == content) return id;
    }
    return 0;
}

// The name is matched regardless of case, and an unknown one gives an empty list. "checklimits"
// starts with the item unused for longest, the other two with the highest key: counts of 1, 7 and
// 4 with a limit of 2 give the items used 7 and 4 times.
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

/*
 * Builds the three quick lists from the item table and reports when they are out of date. Every
 * change signal of the table marks the hot-key menu at once and schedules a single
 * refreshRequested for later. The table and the settings are held by reference and must outlive
 * this object.
 */
#include "browse/QuickLists.h"

#include "capture/TextLines.h"
#include "repository/ItemTable.h"
#include "settings/SettingsKeys.h"

#include <QTimer>

namespace {
// The first count entries of an ascending index read from its end (its descending order).
QList<QuickEntry> Descending(const ItemTable& table, const ItemTable::OrderedIndex& index, qint64 count) {
    QList<QuickEntry> entries;
    // Ids without a record are skipped and do not use up the count. A count of 0 or less gives an
    // empty list.
    for (auto it = index.rbegin(); it != index.rend() && entries.size() < count; ++it) {
        if (const auto record = table.findById(it->id))
            entries << QuickLists::EntryOf(record->ID, record->Caption, record->ContentType);
    }
    return entries;
}
} // namespace

QuickLists::QuickLists(const ItemTable& table, const IniObject& settings, QObject* parent)
    : QObject(parent), m_table(table), m_settings(settings) {
    const auto changed = [this] {
        UpdateHKMenu();
        RefreshQuickLists();
    };
    connect(&table, &ItemTable::rowsInserted, this, changed);
    connect(&table, &ItemTable::rowsRemoved, this, changed);
    connect(&table, &ItemTable::rowChanged, this, changed);
    connect(&table, &ItemTable::modelReset, this, changed);
}

QuickEntry QuickLists::EntryOf(qint32 id, const QString& caption, qint32 contentType) {
    return QuickEntry{id, CutToLength(caption, EntryTextLength), caption, contentType};
}

QuickListsContent QuickLists::Build() const {
    QuickListsContent content;
    // The counts are read at each call, so a changed setting takes effect with the next Build.
    content.lastUsed = Descending(m_table, m_table.lastUsedOrder(), Read(m_settings, Keys::LastUsedCount));
    content.mostUsed = Descending(m_table, m_table.timesUsedOrder(), Read(m_settings, Keys::MostUsedCount));
    const ItemRows& rows = m_table.rows();
    for (int row = 0; row < rows.size(); ++row) {
        const ItemRows::Row& r = rows.at(row);
        // Favourites have no upper limit, unlike the other two lists.
        if (r.favorite) content.favorites << EntryOf(r.id, rows.caption(row), r.contentType);
    }
    return content;
}

void QuickLists::RefreshQuickLists() {
    if (m_refreshPending) return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the signal goes out, so that a request made by a receiver schedules
        // another refresh instead of being swallowed.
        m_refreshPending = false;
        emit refreshRequested();
    });
}

#pragma once

#include <QList>
#include <QObject>
#include <QString>

class IniObject;
class ItemTable;

// One entry of the hot-key menu or the sidebar.
struct QuickEntry {
    qint32 id = 0;
    QString text;    // the first 50 characters of the caption
    QString caption; // the whole caption (the entry's hint)
    qint32 contentType = 0;

    bool operator==(const QuickEntry&) const = default;
};

// The three lists: last used, most used, favourites.
struct QuickListsContent {
    QList<QuickEntry> lastUsed;
    QList<QuickEntry> mostUsed;
    QList<QuickEntry> favorites;
};

// The quick lists of the item table and whether they changed since the hot-key menu was last built.
//
// The lists are read from the table's own LastUsed and TimesUsed orders (newest and most used first,
// at most LastUsedCount and MostUsedCount entries) and the favourites in the table's natural order;
// nothing is sorted here. Every change of the table sets UpdateHKMenu and asks, once per turn of the
// event loop, for the sidebar to be refilled, so no path that changes the table can leave the lists stale.
class QuickLists : public QObject {
    Q_OBJECT
public:
    static constexpr int EntryTextLength = 50;

    QuickLists(const ItemTable& table, const IniObject& settings, QObject* parent = nullptr);

    QuickListsContent Build() const;
    static QuickEntry EntryOf(qint32 id, const QString& caption, qint32 contentType);

    // The hot-key menu must be rebuilt before it is shown next.
    void UpdateHKMenu() { m_updateHKMenu = true; }
    bool hkMenuOutdated() const { return m_updateHKMenu; }
    void hkMenuRebuilt() { m_updateHKMenu = false; }

    // Asks for the sidebar's lists to be refilled; requests made in one turn of the event loop are
    // answered by one refreshRequested.
    void RefreshQuickLists();

signals:
    void refreshRequested();

private:
    const ItemTable& m_table;
    const IniObject& m_settings;
    bool m_updateHKMenu = true;
    bool m_refreshPending = false;
};

#pragma once

#include "browse/ColumnText.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <functional>
#include <vector>

class IconList;
class ItemTable;

// The item table as a flat table model: one row per item, in the table's natural order, one column
// per grid column. It keeps no copy of the rows; it reads the table and passes its changes on.
class ItemTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role : int {
        ItemIdRole = Qt::UserRole + 1, // the row's ID
        IsGroupRole,                   // false here; true for the group rows of the grouping proxy
    };

    explicit ItemTableModel(ItemTable& table, QObject* parent = nullptr);

    ItemTable& table() { return m_table; }
    const ItemTable& table() const { return m_table; }

    // The pictures of the ContentType column (24 x 24).
    void setIconList(const IconList* icons);
    QIcon contentTypeIcon(qint32 contentType) const;

    const DisplaySettings& displaySettings() const { return m_display; }
    void setDisplaySettings(const DisplaySettings& settings);
    // Where the reminder hints take the time from.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // Texts that depend on the display settings may have changed (date format, today).
    void displaySettingsChanged();
    // The pictures of the ContentType column changed (the icon list grew or was loaded again).
    void decorationsChanged();

private:
    ItemTable& m_table;
    const IconList* m_icons = nullptr;
    mutable std::vector<QIcon> m_iconCache;
    DisplaySettings m_display;
    std::function<QDateTime()> m_now;
};

#pragma once

#include "browse/FilterValues.h"

#include <QFrame>

class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QStringListModel;

// A column's filter drop-down: the entries of FilterValues in a list; a click on one applies it and
// closes the drop-down. The entry that matches the column's present condition is marked.
class HeaderFilterPopup : public QFrame {
    Q_OBJECT
public:
    HeaderFilterPopup(std::vector<FilterValueEntry> entries, const FilterCondition* current, QWidget* parent = nullptr);

    void popup(const QPoint& globalTopLeft, int minimumWidth);
    int entryCount() const { return static_cast<int>(m_entries.size()); }
    // Chooses an entry (a row of the whole list) as a click would.
    void choose(int row);
    // Lists longer than this get a search box above them.
    static constexpr int SearchBoxFrom = 20;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void chosen(const FilterValueEntry& entry);

private:
    std::vector<FilterValueEntry> m_entries;
    QListView* m_list = nullptr;
    QStringListModel* m_model = nullptr;
    QSortFilterProxyModel* m_shown = nullptr;
    QLineEdit* m_search = nullptr;
};

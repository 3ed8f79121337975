#pragma once

#include "browse/GridLayout.h"

#include <QWidget>

class GridTableView;
class GroupingProxyModel;

// The footer under the table view, always shown: each footer summary under its column (the record
// count under Caption, the sum of the sizes under "Size (KB)"), following the columns as they are moved,
// sized and scrolled.
class SummaryFooter : public QWidget {
    Q_OBJECT
public:
    SummaryFooter(GridTableView& view, GroupingProxyModel& proxy, QWidget* parent = nullptr);

    const QList<SummaryItem>& summaries() const { return m_summaries; }
    void setSummaries(const QList<SummaryItem>& summaries);
    // The text shown under a column, empty when it has none.
    QString textUnder(int column) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Marks the texts stale; they are summed again when next painted or asked for, so a burst of changes
    // (or changes while the window is put away) costs one pass over the rows, not one per change.
    void refresh();
    void computeTexts() const;

    GridTableView& m_view;
    GroupingProxyModel& m_proxy;
    QList<SummaryItem> m_summaries;
    mutable QHash<int, QString> m_texts; // column -> text
    mutable bool m_textsStale = true;
};

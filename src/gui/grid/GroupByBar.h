#pragma once

#include "browse/GridLayout.h"

#include <QWidget>

class QHBoxLayout;

// The bar above the table that names the grouped columns while the table is grouped: a click on a
// column's button turns its order round, its cross takes it out of the grouping.
class GroupByBar : public QWidget {
    Q_OBJECT
public:
    explicit GroupByBar(QWidget* parent = nullptr);
    void setGrouping(const QList<SortColumn>& grouping);

signals:
    void orderToggled(int column);
    void ungroupRequested(int column);

private:
    QHBoxLayout* m_layout = nullptr;
};

/*
 * Shows the current grouping as a row of buttons and reports clicks on them; it changes no
 * grouping itself. setGrouping() throws the old widgets away and builds new ones from the list,
 * and the buttons hand their column number to orderToggled() or ungroupRequested(). The bar shows
 * the effect of a request once setGrouping() is called again.
 */
#include "grid/GroupByBar.h"

#include "browse/GridColumns.h"
#include "i18n/Translator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

GroupByBar::GroupByBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GroupByBar"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(4, 2, 4, 2);
    m_layout->setSpacing(4);
    setVisible(false);
}

void GroupByBar::setGrouping(const QList<SortColumn>& grouping) {
    // A layout item does not own its widget, so both are deleted; takeAt() returns null once the
    // layout is empty.
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    setVisible(!grouping.isEmpty());
    if (grouping.isEmpty()) return;
    auto* label = new QLabel(Tr("Grouped by:"), this);
    m_layout->addWidget(label);
    for (const SortColumn& g : grouping) {
        const int column = g.column;
        const QString name = ColumnTitle(column);
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("GroupBy_") + QString::fromLatin1(ColumnDef(column).name));
        button->setText(name +
                        (g.order == Qt::DescendingOrder ? QStringLiteral("  \u25BC") : QStringLiteral("  \u25B2")));
        button->setToolTip(Tr("Change the order of the groups"));
        button->setAutoRaise(false);
        // The column number is captured by value, since g is gone by the time of a click.
        connect(button, &QToolButton::clicked, this, [this, column] { emit orderToggled(column); });
        auto* remove = new QToolButton(this);
        remove->setObjectName(QStringLiteral("Ungroup_") + QString::fromLatin1(ColumnDef(column).name));
        remove->setText(QStringLiteral("\u00D7"));
        remove->setToolTip(Tr("Remove from grouping"));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, column] { emit ungroupRequested(column); });
        m_layout->addWidget(button);
        m_layout->addWidget(remove);
    }
    m_layout->addStretch(1);
}

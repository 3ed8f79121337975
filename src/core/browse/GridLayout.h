#pragma once

#include "browse/GridFilter.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <Qt>
#include <vector>

// A sorted or grouped column.
struct SortColumn {
    int column = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    bool operator==(const SortColumn&) const = default;
};

// A summary shown in the group rows or in the footer.
struct SummaryItem {
    enum class Kind { Count, Sum };
    int column = -1; // the column under which it is shown
    Kind kind = Kind::Count;
    int field = -1; // the item field it counts or sums
    QString format; // number format, as FormatFloat reads it
    bool operator==(const SummaryItem&) const = default;
};

// A summary's text: a count in its format with the word in the singular for one ("1 Item"); a sum of sizes
// above nothing at least 0.01, as the Size cells show them.
QString SummaryText(const SummaryItem& summary, double value, const QLocale& locale);

// Where a column stands and how it looks.
struct ColumnLayout {
    int visualIndex = 0;
    int width = 0;
    bool visible = true;
    bool operator==(const ColumnLayout&) const = default;
};

// The layout of the item table view: columns (order, widths, visibility), sorting, grouping, the
// filter and the summaries. The card view and the choice of view are not part of it.
struct GridLayout {
    std::vector<ColumnLayout> columns; // one per grid column, in model order
    QList<SortColumn> sorting;
    QList<SortColumn> grouping;
    GridFilter filter;
    QList<SummaryItem> groupSummaries;
    QList<SummaryItem> footerSummaries;

    // The view as designed: all columns in their order and widths, the hidden ones hidden, no sorting,
    // no grouping, no filter, the designed summaries.
    static GridLayout Designed();

    QByteArray toBytes() const;
    // Reads a layout and lays it over base: the columns, summaries and settings the bytes name replace
    // those of base, the others keep base's. False, with a reason, when the bytes are no layout.
    static bool FromBytes(const QByteArray& bytes, const GridLayout& base, GridLayout* out, QString* error);

    bool operator==(const GridLayout&) const = default;
};

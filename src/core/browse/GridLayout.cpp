/*
 * Writes a table layout to JSON and reads it back, and turns summary values into text. toBytes
 * stores columns and item fields by name, never by number, and the helpers above it translate
 * between the two in both directions. FromBytes starts from a copy of a base layout, replaces the
 * parts the JSON holds, and hands the result over only at the end. Columns, sorting and grouping
 * are checked against the column definitions on the way in, so a stored layout cannot override
 * what those forbid.
 */
#include "browse/GridLayout.h"

#include "browse/ColumnText.h"
#include "browse/DisplayFormat.h"
#include "browse/GridColumns.h"
#include "i18n/Translator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <numeric>

namespace {
constexpr int kFormatVersion = 1;

// The order of the entries is kept, since it ranks the columns. Each entry must hold a valid grid
// column, because its name is looked up without a check.
QJsonArray SortListToJson(const QList<SortColumn>& list) {
    QJsonArray a;
    for (const SortColumn& s : list) {
        a.append(QJsonObject{{"column", QString::fromLatin1(ColumnDef(s.column).name)},
                             {"order", s.order == Qt::DescendingOrder ? "descending" : "ascending"}});
    }
    return a;
}

// Entries with an unknown column name are dropped and the rest keep their order. Any order text
// other than "descending", a missing one included, reads as ascending.
QList<SortColumn> SortListFromJson(const QJsonArray& a) {
    QList<SortColumn> list;
    for (const QJsonValue& v : a) {
        const QJsonObject o = v.toObject();
        const int column = ColumnByName(o.value("column").toString());
        if (column < 0) continue;
        list.append({column, o.value("order").toString() == "descending" ? Qt::DescendingOrder : Qt::AscendingOrder});
    }
    return list;
}

// Both the column and the field of a summary must be valid, as their names are looked up by
// number.
QJsonArray SummariesToJson(const QList<SummaryItem>& list) {
    QJsonArray a;
    for (const SummaryItem& s : list) {
        a.append(QJsonObject{{"column", QString::fromLatin1(ColumnDef(s.column).name)},
                             {"kind", s.kind == SummaryItem::Kind::Sum ? "sum" : "count"},
                             {"field", ItemFields().at(static_cast<std::size_t>(s.field)).name},
                             {"format", s.format}});
    }
    return a;
}

// The index in ItemFields() of the field with this name, without regard to case, or -1. It
// reverses the lookup in SummariesToJson.
int FieldByName(const QString& name) {
    const auto& fields = ItemFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    }
    return -1;
}

// A summary needs both a known column and a known field, otherwise it is left out. Any kind but
// "sum" reads as a count.
QList<SummaryItem> SummariesFromJson(const QJsonArray& a) {
    QList<SummaryItem> list;
    for (const QJsonValue& v : a) {
        const QJsonObject o = v.toObject();
        SummaryItem s;
        s.column = ColumnByName(o.value("column").toString());
        s.field = FieldByName(o.value("field").toString());
        if (s.column < 0 || s.field < 0) continue;
        s.kind = o.value("kind").toString() == "sum" ? SummaryItem::Kind::Sum : SummaryItem::Kind::Count;
        s.format = o.value("format").toString();
        list.append(s);
    }
    return list;
}
} // namespace

QString SummaryText(const SummaryItem& summary, double value, const QLocale& locale) {
    if (summary.kind == SummaryItem::Kind::Count) {
        // The designed count's word in the selected language, in the singular for one; the layout keeps the
        // English format.
        if (summary.format == QLatin1String(",0 Items"))
            return FormatFloat(value == 1 ? Tr(",0 Item") : Tr(",0 Items"), value, locale);
        // Any other count format is translated as a whole and left to FormatCount.
        return FormatCount(TranslateText(summary.format), value, locale);
    }
    constexpr double Smallest = 0.01;
    // A sum of 0.004 becomes 0.01, so that a small size does not read as nothing with two
    // decimals; a sum of exactly 0 stays 0.
    if (summary.field == FieldItemSize && value > 0 && value < Smallest) value = Smallest;
    return FormatFloat(summary.format, value, locale);
}

GridLayout GridLayout::Designed() {
    GridLayout layout;
    for (int c = 0; c < GridCol::Count; ++c) {
        const GridColumnDef& def = ColumnDef(c);
        // The visual place starts out equal to the column number, so the designed order is the
        // order of GridCol.
        layout.columns.push_back({c, def.width, !def.alwaysHidden});
    }
    const QString items = QStringLiteral(",0 Items");
    layout.groupSummaries = {{GridCol::Caption, SummaryItem::Kind::Count, FieldTheContent, items}};
    layout.footerSummaries = {{GridCol::Caption, SummaryItem::Kind::Count, FieldTheContent, items},
                              {GridCol::ItemSize, SummaryItem::Kind::Sum, FieldItemSize, QStringLiteral(",0.00")}};
    return layout;
}

QByteArray GridLayout::toBytes() const {
    QJsonArray cols;
    // The position in columns is the grid column itself; the place on screen is stored apart, as
    // "index".
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        const ColumnLayout& col = columns[static_cast<std::size_t>(c)];
        cols.append(QJsonObject{{"name", QString::fromLatin1(ColumnDef(c).name)},
                                {"index", col.visualIndex},
                                {"width", col.width},
                                {"visible", col.visible}});
    }
    const QJsonObject root{{"format", "BrimoraGridLayout"},
                           {"version", kFormatVersion},
                           {"columns", cols},
                           {"sorting", SortListToJson(sorting)},
                           {"grouping", SortListToJson(grouping)},
                           {"filter", filter.toJson()},
                           {"groupSummaries", SummariesToJson(groupSummaries)},
                           {"footerSummaries", SummariesToJson(footerSummaries)}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// out is written only on success, so after a failure it holds what it held before. Since the work
// is done on a copy, base and out may be the same object. error may be null.
bool GridLayout::FromBytes(const QByteArray& bytes, const GridLayout& base, GridLayout* out, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    // Bytes that are no JSON, JSON that is no object, and an object without the expected format
    // text all end in the same error.
    if (doc.isNull() || !doc.isObject() || doc.object().value("format").toString() != "BrimoraGridLayout") {
        if (error) *error = QStringLiteral("The file holds no data layout.");
        return false;
    }
    const QJsonObject root = doc.object();
    GridLayout layout = base;
    layout.columns.resize(GridCol::Count);

    // Columns the file names take their stored place; the others keep theirs, after those at the same place.
    std::vector<std::pair<int, int>> order; // (wanted visual index, column)
    // Marks the columns the file has named. The first entry for a column wins and repeated ones
    // are skipped; the mark also decides ties in the sort below.
    std::vector<bool> named(GridCol::Count, false);
    for (const QJsonValue& v : root.value("columns").toArray()) {
        const QJsonObject o = v.toObject();
        const int c = ColumnByName(o.value("name").toString());
        if (c < 0 || named[static_cast<std::size_t>(c)]) continue;
        named[static_cast<std::size_t>(c)] = true;
        ColumnLayout& col = layout.columns[static_cast<std::size_t>(c)];
        // A missing or non-numeric value keeps what base has. The index may be negative, too large
        // or taken twice here, because the places are renumbered below.
        col.visualIndex = o.value("index").toInt(col.visualIndex);
        col.width = std::max(0, o.value("width").toInt(col.width));
        // The column definition outranks the file: a column that is always hidden stays hidden,
        // and a fixed width replaces the stored one.
        col.visible = ColumnDef(c).alwaysHidden ? false : o.value("visible").toBool(col.visible);
        if (ColumnDef(c).fixedWidth) col.width = ColumnDef(c).width;
    }
    // The second number is 0 for a named column and 1 for any other, so at equal places the named
    // column comes first.
    for (int c = 0; c < GridCol::Count; ++c)
        order.emplace_back(layout.columns[static_cast<std::size_t>(c)].visualIndex,
                           named[static_cast<std::size_t>(c)] ? 0 : 1);
    std::vector<int> byPlace(GridCol::Count);
    std::iota(byPlace.begin(), byPlace.end(), 0);
    // The sort is stable, so columns equal in both numbers stay in model order. If the file names
    // only Caption, with index 0, and base has the designed order, Caption sorts as (0, 0) before
    // ID as (0, 1): Caption gets place 0, ID 1, ContentType 2, and CopiedFrom keeps 4.
    std::stable_sort(byPlace.begin(), byPlace.end(), [&](int a, int b) {
        return order[static_cast<std::size_t>(a)] < order[static_cast<std::size_t>(b)];
    });
    // Dealing out the places anew makes them run from 0 to Count - 1 without gaps or repeats,
    // whatever the file held.
    for (int place = 0; place < GridCol::Count; ++place)
        layout.columns[static_cast<std::size_t>(byPlace[static_cast<std::size_t>(place)])].visualIndex = place;

    // A section that is present replaces base's list as a whole, so an empty array clears the
    // sorting, while an absent section keeps it. The same holds for the sections below.
    if (root.contains("sorting")) {
        layout.sorting = SortListFromJson(root.value("sorting").toArray());
        layout.sorting.removeIf([](const SortColumn& s) { return !ColumnDef(s.column).sortable; });
    }
    if (root.contains("grouping")) {
        layout.grouping = SortListFromJson(root.value("grouping").toArray());
        layout.grouping.removeIf([](const SortColumn& s) { return !ColumnDef(s.column).groupable; });
    }
    if (root.contains("filter")) layout.filter = GridFilter::fromJson(root.value("filter").toObject());
    if (root.contains("groupSummaries"))
        layout.groupSummaries = SummariesFromJson(root.value("groupSummaries").toArray());
    if (root.contains("footerSummaries"))
        layout.footerSummaries = SummariesFromJson(root.value("footerSummaries").toArray());
    *out = layout;
    return true;
}

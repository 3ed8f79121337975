/*
 * Mirrors an item table in a list widget, list row n standing for table row n. The table's signals
 * are repeated here as the same insertions, removals and refills, while a reset table or cleared
 * icons rebuild the whole list. Table and icons are held by reference, so both must outlive the
 * widget's use of them.
 */
#include "capture/PlainItemList.h"

#include "capture/TextLines.h"
#include "repository/IconList.h"
#include "repository/ItemTable.h"

#include <QPixmap>

namespace {
constexpr qsizetype DisplayedCaptionLength = 120;
} // namespace

PlainItemList::PlainItemList(const ItemTable& table, const IconList& icons, QWidget* parent)
    : QListWidget(parent), m_table(table), m_icons(icons) {
    setObjectName(QStringLiteral("lstItems"));
    setIconSize(QSize(IconList::IconSize, IconList::IconSize));
    setUniformItemSizes(true);
    connect(&m_table, &ItemTable::rowsInserted, this, [this](int first, int last) {
        // Ascending order keeps the rows matched: each entry lands behind those already added from
        // the same range.
        for (int row = first; row <= last; ++row) {
            auto* entry = new QListWidgetItem;
            fillRow(entry, row);
            insertItem(row, entry);
        }
    });
    connect(&m_table, &ItemTable::rowsRemoved, this, [this](int first, int last) {
        // From the last row down, since taking a row moves the later ones up: for 3 to 5, going
        // upwards would take the old rows 3, 5 and 7. takeItem gives up ownership, hence the
        // delete.
        for (int row = last; row >= first; --row)
            delete takeItem(row);
    });
    connect(&m_table, &ItemTable::rowChanged, this, [this](int row) {
        if (QListWidgetItem* entry = item(row)) fillRow(entry, row);
    });
    connect(&m_table, &ItemTable::modelReset, this, &PlainItemList::rebuild);
    connect(&m_icons, &IconList::cleared, this, &PlainItemList::rebuild);
    rebuild();
}

void PlainItemList::showCurrent(qint32 id) {
    const int row = m_table.rowOfId(id);
    if (row < 0) return;
    setCurrentRow(row);
    scrollToItem(item(row));
}

void PlainItemList::fillRow(QListWidgetItem* entry, int row) const {
    const ItemRecord& record = m_table.row(row);
    // A row shows far fewer characters than a caption may hold; laying out the rest on every repaint of
    // the list would cost more than the capture itself.
    entry->setText(CutToLength(record.Caption, DisplayedCaptionLength));
    entry->setData(Qt::UserRole, record.ID);
    // A content type outside the icon list leaves the entry's icon as it was.
    if (record.ContentType >= 0 && record.ContentType < m_icons.count())
        entry->setIcon(QPixmap::fromImage(m_icons.image(record.ContentType)));
}

void PlainItemList::rebuild() {
    clear();
    for (int row = 0; row < m_table.rowCount(); ++row) {
        auto* entry = new QListWidgetItem;
        fillRow(entry, row);
        addItem(entry);
    }
}

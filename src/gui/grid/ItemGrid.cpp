/*
 * Joins the table view, the card view, the group bar, the footer and the header menus around one
 * item model. Filter, sorting and grouping live in the GroupingProxyModel: the handlers here copy
 * its present list, change the copy and set it back, and the proxy's signals then refresh the
 * header and restore the focus. The two views are pages of a stacked widget, and isTableShown()
 * decides which of them answers for focus and selection. Items are remembered by ID across
 * changes, because indexes do not survive a reset. Previews, menus, copying and opening are left
 * to others by way of signals.
 */
#include "grid/ItemGrid.h"

#include "browse/FilterValues.h"
#include "browse/GridColumns.h"
#include "browse/GridLayoutFile.h"
#include "grid/CardOrderModel.h"
#include "grid/FilterBox.h"
#include "grid/GridCardView.h"
#include "grid/GridHeaderView.h"
#include "grid/GridTableView.h"
#include "grid/GroupByBar.h"
#include "grid/GroupComboDelegate.h"
#include "grid/GroupingProxyModel.h"
#include "grid/HeaderFilterPopup.h"
#include "grid/ItemTableModel.h"
#include "grid/SmallImages.h"
#include "grid/SummaryFooter.h"
#include "i18n/Translator.h"
#include "repository/ItemTable.h"
#include "settings/SettingsKeys.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The column that holds the focus in a row: Group, one of the columns that may take it.
constexpr int FocusColumn = GridCol::Group;

QToolButton* ToolButton(const char* name, const QString& hint, const QIcon& icon, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(31, 35);
    button->setAutoRaise(true);
    return button;
}
} // namespace

// The order of the steps matters: the proxy needs its source before the table takes it as model,
// the table must have its model before selectionModel() is connected, and the footer and card
// order are built on the finished proxy.
ItemGrid::ItemGrid(ItemTable& table, IniObject& settings, QWidget* parent) : QWidget(parent), m_settings(settings) {
    setObjectName(QStringLiteral("cxGrid1"));
    m_model = new ItemTableModel(table, this);
    m_proxy = new GroupingProxyModel(this);
    m_proxy->setSourceModel(m_model);

    // Level 1: the table view with its group bar and footer; level 2: the card view.
    m_levels = new QStackedWidget(this);
    auto* tableLevel = new QWidget(m_levels);
    tableLevel->setObjectName(QStringLiteral("cxGrid1Level1"));
    auto* tableLayout = new QVBoxLayout(tableLevel);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(0);
    m_groupBar = new GroupByBar(tableLevel);
    m_table = new GridTableView(tableLevel);
    m_table->setModel(m_proxy);
    m_footer = new SummaryFooter(*m_table, *m_proxy, tableLevel);
    tableLayout->addWidget(m_groupBar);
    tableLayout->addWidget(m_table, 1);
    tableLayout->addWidget(m_footer);
    m_cardOrder = new CardOrderModel(*m_proxy, *m_model, this);
    m_cards = new GridCardView(*m_model, *m_cardOrder, m_levels);
    auto* cardLevel = new QWidget(m_levels);
    cardLevel->setObjectName(QStringLiteral("cxGrid1Level2"));
    auto* cardLayout = new QVBoxLayout(cardLevel);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(m_cards);
    m_levels->addWidget(tableLevel);
    m_levels->addWidget(cardLevel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_levels);

    m_groupDelegate = new GroupComboDelegate(m_groups, this);
    m_table->setItemDelegateForColumn(GridCol::Group, m_groupDelegate);
    connect(m_groupDelegate, &GroupComboDelegate::committed, this, [this](const QString& name) {
        m_groups.add(name); // the editor keeps the names typed into it, most recent first
        SaveGroupList();
    });

    // Taken before a saved layout can be applied, so this is the layout as built above;
    // DefaultLayout1Click() goes back to it.
    m_originalLayout = currentLayout();
    buildToolItems();

    // Texts and pictures that changed without a change of the rows: the views paint again what they show.
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_table), static_cast<QAbstractItemView*>(m_cards)}) {
        // The proxies report nothing when only texts or pictures change, so the viewports are
        // repainted directly. The view is the context object, which ends the connection with it.
        const auto repaint = [view] { view->viewport()->update(); };
        connect(m_model, &ItemTableModel::displaySettingsChanged, view, repaint);
        connect(m_model, &ItemTableModel::decorationsChanged, view, repaint);
    }

    // The table view's presses, keys and clicks.
    connect(m_table, &GridTableView::mousePressed, this,
            [this](Qt::MouseButton button, const QModelIndex& index) { mouseDown(button, true, index); });
    connect(m_table, &GridTableView::deleteKeyPressed, this, &ItemGrid::deleteRequested);
    connect(m_table, &GridTableView::arrowKeyReleased, this, &ItemGrid::ShowFocusedItem);
    connect(m_table, &GridTableView::dataCellDoubleClicked, this, &ItemGrid::dataCellDoubleClicked);
    connect(m_table, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // itemId() is 0 for a group row, so a click on one emits nothing here.
        if (const qint32 id = m_proxy->itemId(index)) emit cellClicked(index.column(), id);
    });
    // A single-shot timer of 0 ms runs once control is back in the event loop, so several focus
    // changes in a row, such as those of a filter change, end in one focusMoved().
    m_focusMoved = new QTimer(this);
    m_focusMoved->setSingleShot(true);
    m_focusMoved->setInterval(0);
    connect(m_focusMoved, &QTimer::timeout, this, &ItemGrid::focusMoved);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // The hidden table still gets a new current row when the proxy's rows change; that must
        // not be reported as the current item while the cards are shown.
        if (!isTableShown()) return;
        m_focusMoved->start();
        if (const qint32 id = m_proxy->itemId(current)) {
            // Changes made by code emit currentItemChanged() alone. Keys also emit focusedByUser()
            // here, while mouse presses do so through the pressed handler below, which also covers
            // a row that was current already.
            if (m_table->handlingKey()) emit focusedByUser(id);
            emit currentItemChanged(id);
        }
    });
    // Unlike the table, which asks for the preview when an arrow key is released, the card view
    // asks for it on every change of the current card.
    connect(m_cards->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (isTableShown() || !current.isValid()) return;
        m_focusMoved->start();
        const qint32 id = current.data(ItemTableModel::ItemIdRole).toInt();
        if (m_cards->handlingKey()) emit focusedByUser(id);
        emit currentItemChanged(id);
        ShowFocusedItem(); // the card view's focus handler
    });
    // A press chooses the row or card, also the one focused already.
    connect(m_table, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        if (const qint32 id = m_proxy->itemId(index)) emit focusedByUser(id);
    });
    connect(m_cards, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        if (const qint32 id = index.data(ItemTableModel::ItemIdRole).toInt()) emit focusedByUser(id);
    });

    // Header: sorting, filter drop-downs, the header menu.
    GridHeaderView* header = m_table->gridHeader();
    // A condition can stay stored in a filter that is switched off, so the column counts as
    // filtered only while the filter is active.
    header->setFilteredTest(
        [this](int column) { return m_proxy->filter().active && m_proxy->filter().conditionOf(column); });
    connect(header, &QHeaderView::sectionClicked, this, &ItemGrid::headerClicked);
    connect(header, &GridHeaderView::filterButtonClicked, this, &ItemGrid::showFilterPopup);
    connect(header, &GridHeaderView::headerMenuRequested, this, &ItemGrid::showHeaderMenu);
    connect(m_groupBar, &GroupByBar::orderToggled, this, &ItemGrid::toggleGroupOrder);
    connect(m_groupBar, &GroupByBar::ungroupRequested, this, &ItemGrid::ungroup);

    connect(m_proxy, &GroupingProxyModel::filterChanged, this, &ItemGrid::filterOrGroupingChanged);
    connect(m_proxy, &GroupingProxyModel::groupingChanged, this, &ItemGrid::filterOrGroupingChanged);
    connect(m_proxy, &GroupingProxyModel::sortingChanged, this, [this] {
        refreshHeaderState();
        keepCurrentInSight(); // the focused row moved with the sort: it stays focused, and in sight
    });
    // The focused item before a change of the filter or grouping (which rebuilds the rows).
    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // The ID is read before the reset, as the current index is lost with it. Should more
        // resets come before filterOrGroupingChanged() uses the value, the first one counts: the
        // later ones would find the focus already gone.
        if (!m_focusBeforeChange) m_focusBeforeChange = focusedItemId();
    });
    // A row that moves (its values changed its place) keeps the focus.
    connect(m_proxy, &GroupingProxyModel::rowMoving, this,
            [this](qint32 id) { m_refocusId = isTableShown() && focusedItemId() == id ? id : 0; });
    connect(m_proxy, &GroupingProxyModel::rowMoved, this, [this](qint32 id) {
        if (m_refocusId == id) focusItem(id);
        m_refocusId = 0;
    });
}

ItemGrid::~ItemGrid() = default;

// Makes the filter box, buttons and actions that are shown outside the grid. They belong to the
// grid and, apart from the actions, stay hidden until placed. The header menu uses the same two
// layout actions.
void ItemGrid::buildToolItems() {
    m_filterBox = new FilterBox(this);
    m_filterBox->hide(); // until the window places it in its tool bar
    connect(m_filterBox, &FilterBox::applyRequested, this, &ItemGrid::applyFilterBox);
    connect(m_filterBox, &FilterBox::clearRequested, this, &ItemGrid::clearFilterBox);

    m_btnCards = ToolButton("btnCards", UiText("Cards Layout"), CardsButtonIcon(), this);
    m_btnCards->setCheckable(true);
    m_btnCards->hide();
    connect(m_btnCards, &QToolButton::clicked, this, &ItemGrid::btnCardsClick);
    m_btnSaveLayout = ToolButton("btnSaveLayout", UiText("Save Data Layout"), SaveLayoutButtonIcon(), this);
    m_btnSaveLayout->hide();
    connect(m_btnSaveLayout, &QToolButton::clicked, this, &ItemGrid::btnSaveLayoutClick);

    m_actSaveLayout = new QAction(SmallImageIcon(SmallImage::SaveLayout), UiText("Save Data Layout"), this);
    m_actSaveLayout->setObjectName(QStringLiteral("SaveDataLayout1"));
    connect(m_actSaveLayout, &QAction::triggered, this, &ItemGrid::btnSaveLayoutClick);
    m_actDefaultLayout = new QAction(SmallImageIcon(SmallImage::DefaultLayout), UiText("Default Layout"), this);
    m_actDefaultLayout->setObjectName(QStringLiteral("DefaultLayout1"));
    connect(m_actDefaultLayout, &QAction::triggered, this, &ItemGrid::DefaultLayout1Click);
}

void ItemGrid::setIconList(const IconList* icons) {
    m_model->setIconList(icons);
}

void ItemGrid::loadFromSettings() {
    m_groups = GroupList::FromCommaText(Read(m_settings, Keys::Groups));
    // Date and time formats are two settings but one display format, joined by a space:
    // "dd.MM.yyyy" and "hh:mm" give "dd.MM.yyyy hh:mm".
    setDateTimeFormat(Read(m_settings, Keys::DateFormat) + u' ' + Read(m_settings, Keys::TimeFormat));
}

void ItemGrid::setDateTimeFormat(const QString& format) {
    DisplaySettings s = m_model->displaySettings();
    // An equal format ends here, so the model is not given new display settings and the views have
    // nothing to refresh.
    if (s.dateTimeFormat == format) return;
    s.dateTimeFormat = format;
    m_model->setDisplaySettings(s);
}

void ItemGrid::addGroupName(const QString& name) {
    m_groups.add(name);
    SaveGroupList();
}

void ItemGrid::SaveGroupList() {
    // The whole list is written each time, as one comma text; settingsChanged() follows the write,
    // so receivers find the new value.
    Write(m_settings, Keys::Groups, m_groups.toCommaText());
    emit settingsChanged();
}

// ---- layout

GridLayout ItemGrid::currentLayout() const {
    // Columns are stored by their fixed column number, with the place on screen as a value.
    // applyLayout() relies on this order when it turns the places back into section moves.
    GridLayout l;
    const QHeaderView* header = m_table->header();
    for (int c = 0; c < GridCol::Count; ++c)
        l.columns.push_back({header->visualIndex(c), m_table->userWidth(c), !header->isSectionHidden(c)});
    l.sorting = m_proxy->sorting();
    l.grouping = m_proxy->grouping();
    l.filter = m_proxy->filter();
    l.groupSummaries = m_proxy->groupSummaries();
    l.footerSummaries = m_footer->summaries();
    return l;
}

// Reverses currentLayout(): places, visibility and widths of the columns first, then summaries,
// filter, grouping and sorting. A layout with fewer columns than the grid leaves the remaining
// ones as they are.
void ItemGrid::applyLayout(const GridLayout& layout) {
    const GridFilter oldFilter = m_proxy->filter();
    const QList<SortColumn> oldGrouping = m_proxy->grouping();
    // The setters below fire filterOrGroupingChanged(), which would move the focus after each
    // step. The flag holds that back, and the focus is set once at the end.
    m_applyingLayout = true;
    QHeaderView* header = m_table->header();
    // Maps each place to its column. A place that no column claims stays -1 and is skipped; when
    // two columns claim the same place, the later one takes it.
    std::vector<int> byPlace(GridCol::Count, -1);
    for (int c = 0; c < GridCol::Count && c < int(layout.columns.size()); ++c) {
        const int place = layout.columns[std::size_t(c)].visualIndex;
        if (place >= 0 && place < GridCol::Count) byPlace[std::size_t(place)] = c;
    }
    // Filling the places from left to right keeps the finished ones intact, since each move brings
    // a section from further right. From A B C to C A B, C goes from 2 to 0, and then A and B are
    // already in place.
    for (int place = 0; place < GridCol::Count; ++place) {
        const int c = byPlace[std::size_t(place)];
        if (c >= 0 && header->visualIndex(c) != place) header->moveSection(header->visualIndex(c), place);
    }
    for (int c = 0; c < GridCol::Count && c < int(layout.columns.size()); ++c) {
        const ColumnLayout& col = layout.columns[std::size_t(c)];
        // A column that is always hidden stays hidden even if the layout says it is visible.
        header->setSectionHidden(c, ColumnDef(c).alwaysHidden || !col.visible);
        m_table->setUserWidth(c, col.width);
    }
    m_proxy->setGroupSummaries(layout.groupSummaries);
    m_footer->setSummaries(layout.footerSummaries);
    m_proxy->setFilter(layout.filter);
    m_proxy->setGrouping(layout.grouping);
    m_proxy->setSorting(layout.sorting);
    // The filter box shows a caption filter it could have set itself.
    const FilterCondition* caption = layout.filter.conditionOf(GridCol::Caption);
    const QString pattern = caption && caption->op == FilterCondition::Op::Like ? caption->value.toString() : QString();
    // Only a lone caption condition of the form %text% counts as coming from the box: "%cat%"
    // shows "cat", while "cat%" or a second condition leaves the box empty. The length test
    // rejects a single "%", which would pass both the start and the end test.
    const bool fromBox = layout.filter.active && layout.filter.conditions.size() == 1 && pattern.size() >= 2 &&
                         pattern.startsWith(u'%') && pattern.endsWith(u'%');
    m_filterBox->setText(fromBox ? pattern.mid(1, pattern.size() - 2) : QString());
    m_table->fitColumns();
    m_applyingLayout = false;
    refreshHeaderState();
    // A layout that changes just widths, places or sorting leaves the focus and selection alone;
    // another filter or grouping starts at the first row.
    if (!(oldFilter == m_proxy->filter()) || oldGrouping != m_proxy->grouping()) FocusFirstRecord();
}

void ItemGrid::LoadGridLayout() {
    // An empty path means there is no layout file to read. A missing file is no error either: the
    // grid keeps its present layout without a message.
    if (m_layoutPath.isEmpty()) return;
    GridLayout loaded;
    QString error;
    switch (LoadGridLayoutFile(m_layoutPath, currentLayout(), &loaded, &error)) {
    case LayoutFileResult::Missing:
        return;
    case LayoutFileResult::Loaded:
        applyLayout(loaded);
        return;
    case LayoutFileResult::Unreadable:
        // The designed layout stays; the file stays as it is, so nothing is lost.
        qWarning("Brimora: %s is not used: %s", qPrintable(m_layoutPath), qPrintable(error));
        emit statusMessage(Tr("The data layout could not be read; the default layout is shown"));
        return;
    }
}

bool ItemGrid::SaveGridLayout(QString* error) {
    // Saves the layout as it is now. On failure the result is false, and both callers show the
    // error text in a message box.
    return SaveGridLayoutFile(m_layoutPath, currentLayout(), error);
}

void ItemGrid::btnSaveLayoutClick() {
    QString error;
    if (SaveGridLayout(&error))
        emit statusMessage(Tr("Data layout was saved"));
    else
        QMessageBox::warning(this, QStringLiteral("Brimora"), error);
}

void ItemGrid::DefaultLayout1Click() {
    // The default layout is applied and then saved at once, so it also replaces the layout saved
    // before. If saving fails, the grid still shows the default.
    applyLayout(m_originalLayout);
    QString error;
    if (!SaveGridLayout(&error)) QMessageBox::warning(this, QStringLiteral("Brimora"), error);
}

// ---- focus and preview

void ItemGrid::FocusFirstRecord() {
    if (m_proxy->rowCount() == 0) return;
    QItemSelectionModel* selection = m_table->selectionModel();
    selection->clearSelection();
    // With grouping, row 0 of the top level is a group row, so the "record" can be a group;
    // ShowFocusedItem() then clears the preview instead of building one.
    const QModelIndex first = m_proxy->index(0, FocusColumn);
    selection->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->scrollTo(first);
    ShowFocusedItem();
}

void ItemGrid::ShowFocusedItem() {
    // In the table a data row asks for a new preview, while a group row or no current row goes
    // through mouseDown() without a sender, which clears it. The cards have no group rows, so
    // there the preview is always asked for.
    if (isTableShown()) {
        const QModelIndex current = m_table->currentIndex();
        if (current.isValid() && !m_proxy->isGroupRow(current))
            emit rebuildPreviewRequested();
        else
            mouseDown(Qt::NoButton, false, {});
        return;
    }
    emit rebuildPreviewRequested();
}

void ItemGrid::mouseDown(Qt::MouseButton button, bool withSender, const QModelIndex& index) {
    // Serves real presses and ShowFocusedItem() alike. Without a sender the preview is cleared
    // whatever the index is; with one, only for a group row. The item menu needs the right button
    // and a selection, and opens at the mouse pointer.
    emit tableMouseDown();
    if (!withSender || m_proxy->isGroupRow(index)) emit clearPreviewRequested();
    if (button == Qt::RightButton && m_table->selectionModel()->hasSelection()) emit itemMenuRequested(QCursor::pos());
}

void ItemGrid::dataCellDoubleClicked() {
    // The setting chooses the action: 0 copies, 1 opens, and other values make a double click do
    // nothing.
    switch (Read(m_settings, Keys::DoubleClickOption)) {
    case 0:
        emit copyRequested();
        break;
    case 1:
        emit openRequested();
        break;
    default:
        break;
    }
}

void ItemGrid::collapseAllGroups() {
    m_table->collapseAll();
}

// ---- filter, sorting, grouping

void ItemGrid::applyFilterBox() {
    const QString text = m_filterBox->text();
    if (text.trimmed().isEmpty()) return; // a blank text leaves the filter as it is
    // Starts from an empty filter, so the box replaces the conditions set in the header
    // drop-downs. Only the blank test trims: " cat" is searched as "% cat%", with its leading
    // space.
    GridFilter filter;
    filter.setCondition({GridCol::Caption, FilterCondition::Op::Like, QStringLiteral("%") + text + u'%'});
    m_proxy->setFilter(filter);
}

void ItemGrid::clearFilterBox() {
    // Drops the whole filter, including conditions chosen in the header drop-downs, not just the
    // caption's.
    m_proxy->setFilter(GridFilter{});
    m_filterBox->clear();
}

void ItemGrid::filterOrGroupingChanged() {
    // Reached after a reset, with the focus noted in m_focusBeforeChange, or without one, when the
    // table still has its current row.
    refreshHeaderState();
    // The focused item (before a rebuild of the rows, or still focused after a reordering of the groups)
    // stays focused and in sight when it is still shown; otherwise the first row is focused.
    const qint32 kept = m_focusBeforeChange ? m_focusBeforeChange : focusedItemId();
    // Cleared before the early returns: an ID left over here would be taken for the focus before
    // the next change.
    m_focusBeforeChange = 0;
    if (m_applyingLayout) return;
    if (!isTableShown()) { // the cards follow the table's filter: the focused card stays, else the first
        const QModelIndex card = kept ? m_cardOrder->indexOfId(kept) : QModelIndex();
        // An invalid index means the focused item was filtered out or nothing had the focus. If
        // the filter leaves no cards, index(0) is invalid as well and nothing is focused.
        const QModelIndex focus = card.isValid() ? card : m_cardOrder->index(0);
        if (focus.isValid()) {
            m_cards->selectionModel()->setCurrentIndex(focus, QItemSelectionModel::ClearAndSelect);
            m_cards->scrollTo(focus);
        }
        return;
    }
    if (kept && m_proxy->indexOfId(kept).isValid()) {
        // Asks for the focus even when the item already has it, because a reordering of the groups
        // can keep it current but carry it out of sight.
        focusItemAt(kept, true);
        ShowFocusedItem();
        return;
    }
    FocusFirstRecord();
}

void ItemGrid::keepCurrentInSight() {
    // Scrolls without touching the current row or the selection, so no preview is asked for.
    const QModelIndex current = m_table->currentIndex();
    if (current.isValid()) m_table->scrollTo(current, QAbstractItemView::PositionAtCenter);
}

void ItemGrid::retranslate() {
    // The proxy's signal is emitted from outside to make the header read its titles again. The
    // footer and the group bar are given the values they already have, so filter, sorting and
    // grouping stay unchanged.
    emit m_proxy->headerDataChanged(Qt::Horizontal, 0, GridCol::Count - 1);
    m_footer->setSummaries(m_footer->summaries());
    m_groupBar->setGrouping(m_proxy->grouping());
    m_table->viewport()->update();
    // A repaint alone would keep the old geometry; the cards are laid out again first, as texts in
    // another language can need other sizes.
    m_cards->doItemsLayout();
    m_cards->viewport()->update();
}

void ItemGrid::refreshHeaderState() {
    GridHeaderView* header = m_table->gridHeader();
    const QList<SortColumn>& sorting = m_proxy->sorting();
    // Qt's own indicator can mark one section, so it gets the first sort column, or -1 for none;
    // the full list goes to setSortColumns().
    if (sorting.isEmpty())
        header->setSortIndicator(-1, Qt::AscendingOrder);
    else
        header->setSortIndicator(sorting.first().column, sorting.first().order);
    header->setSortColumns(sorting);
    header->viewport()->update();
    m_groupBar->setGrouping(m_proxy->grouping());
}

// Changes the sorting by the modifier keys. Starting with A ascending, a plain click on A makes it
// descending, Shift+click on B gives A descending, B ascending, and Ctrl+click on A leaves B
// ascending. A click on a grouped column turns the order of its groups instead and leaves the
// sorting alone.
void ItemGrid::headerClicked(int column) {
    if (column < 0 || column >= GridCol::Count || !ColumnDef(column).sortable) return;
    if (m_proxy->isGroupedBy(column)) {
        toggleGroupOrder(column);
        return;
    }
    // The modifiers are those the header kept from the click.
    const Qt::KeyboardModifiers mods = m_table->gridHeader()->clickModifiers();
    QList<SortColumn> sorting = m_proxy->sorting();
    const auto it =
        std::find_if(sorting.begin(), sorting.end(), [column](const SortColumn& s) { return s.column == column; });
    const bool sorted = it != sorting.end();
    const auto flipped = [](Qt::SortOrder o) {
        return o == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    };
    // Ctrl is tested first, so it wins when Shift is held too.
    if (mods & Qt::ControlModifier) { // Ctrl+click takes the column out of the sorting
        if (sorted) sorting.erase(it);
    } else if (mods & Qt::ShiftModifier) { // Shift+click sorts by one more column
        if (sorted)
            it->order = flipped(it->order);
        else
            sorting.append({column, Qt::AscendingOrder});
    } else {
        // The order must be read before the assignment below, because it points into the list that
        // is replaced there.
        const Qt::SortOrder order = sorted ? flipped(it->order) : Qt::AscendingOrder;
        sorting = {{column, order}};
    }
    m_proxy->setSorting(sorting);
    // Runs also when the list did not change, as after Ctrl+click on an unsorted column, so that
    // the header shows the proxy's sorting.
    refreshHeaderState();
}

void ItemGrid::setSortOrder(int column, Qt::SortOrder order) {
    // The order of a grouped column belongs to its grouping level, so the sorting within the
    // groups stays. For another column the whole sorting is replaced by this one column, unlike
    // Shift+click in headerClicked().
    if (m_proxy->isGroupedBy(column)) {
        QList<SortColumn> grouping = m_proxy->grouping();
        for (SortColumn& g : grouping) {
            if (g.column == column) g.order = order;
        }
        m_proxy->setGrouping(grouping);
        return;
    }
    m_proxy->setSorting({{column, order}});
}

void ItemGrid::groupBy(int column) {
    // A column can be a grouping level once only; a second request is ignored.
    if (!ColumnDef(column).groupable || m_proxy->isGroupedBy(column)) return;
    // A sorted column takes its sort order into the grouping.
    QList<SortColumn> sorting = m_proxy->sorting();
    // Date groups come newest first ("Today" on top) unless the column was sorted the other way.
    const bool dateColumn = ItemFields()[ColumnDef(column).field].type == FieldType::DateTime;
    // This is the order for an unsorted column. If the column is sorted, its own order replaces
    // this one: a date column sorted ascending gives groups with the oldest first.
    Qt::SortOrder order = dateColumn ? Qt::DescendingOrder : Qt::AscendingOrder;
    for (qsizetype i = 0; i < sorting.size(); ++i) {
        if (sorting[i].column == column) {
            order = sorting[i].order;
            sorting.removeAt(i);
            break;
        }
    }
    // The column leaves the sorting before it enters the grouping, so it is not in both lists. The
    // other sort columns stay and order the rows within the groups.
    m_proxy->setSorting(sorting);
    QList<SortColumn> grouping = m_proxy->grouping();
    // Appending makes the column the innermost level, below the existing groups.
    grouping.append({column, order});
    m_proxy->setGrouping(grouping);
}

void ItemGrid::ungroup(int column) {
    QList<SortColumn> grouping = m_proxy->grouping();
    // The column is not put back into the sorting, so an order taken from there by groupBy() is
    // gone after ungrouping.
    grouping.removeIf([column](const SortColumn& g) { return g.column == column; });
    m_proxy->setGrouping(grouping);
}

void ItemGrid::toggleGroupOrder(int column) {
    QList<SortColumn> grouping = m_proxy->grouping();
    // Turns the order of this level and keeps the sequence of the levels. A column that is not
    // grouped matches nothing, and the same grouping is set again.
    for (SortColumn& g : grouping) {
        if (g.column == column) g.order = g.order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    m_proxy->setGrouping(grouping);
    refreshHeaderState();
}

void ItemGrid::showHeaderMenu(int column, const QPoint& globalPos) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pmGridHeader"));
    // Beside the columns there is no valid column; the menu then leaves out the sorting, grouping
    // and hiding of one column but keeps the entries for the whole grid. def is null in that case
    // and is read only under valid.
    const bool valid = column >= 0 && column < GridCol::Count;
    const GridColumnDef* def = valid ? &ColumnDef(column) : nullptr;
    if (valid) {
        QAction* asc =
            menu.addAction(Tr("Sort Ascending"), this, [this, column] { setSortOrder(column, Qt::AscendingOrder); });
        asc->setObjectName(QStringLiteral("SortAscending"));
        asc->setEnabled(def->sortable);
        QAction* desc =
            menu.addAction(Tr("Sort Descending"), this, [this, column] { setSortOrder(column, Qt::DescendingOrder); });
        desc->setObjectName(QStringLiteral("SortDescending"));
        desc->setEnabled(def->sortable);
        QAction* clear = menu.addAction(Tr("Clear Sorting"), this, [this] { m_proxy->setSorting({}); });
        clear->setObjectName(QStringLiteral("ClearSorting"));
        clear->setEnabled(!m_proxy->sorting().isEmpty());
        menu.addSeparator();
        if (m_proxy->isGroupedBy(column)) {
            menu.addAction(Tr("Remove From Grouping"), this, [this, column] { ungroup(column); })
                ->setObjectName(QStringLiteral("Ungroup"));
        } else {
            QAction* group = menu.addAction(Tr("Group By This Column"), this, [this, column] { groupBy(column); });
            group->setObjectName(QStringLiteral("GroupByColumn"));
            group->setEnabled(def->groupable);
        }
    }
    QAction* clearGrouping = menu.addAction(Tr("Clear Grouping"), this, [this] { m_proxy->setGrouping({}); });
    clearGrouping->setObjectName(QStringLiteral("ClearGrouping"));
    clearGrouping->setEnabled(!m_proxy->grouping().isEmpty());
    menu.addSeparator();
    QHeaderView* header = m_table->header();
    // Counted once when the menu opens. The entries use it to keep at least one column visible, as
    // a grid without columns would have no header to open this menu from.
    int visibleCount = 0;
    for (int c = 0; c < GridCol::Count; ++c)
        visibleCount += header->isSectionHidden(c) ? 0 : 1;
    if (valid) {
        QAction* hide = menu.addAction(Tr("Hide This Column"), this, [this, column] {
            m_table->header()->setSectionHidden(column, true);
            m_table->fitColumns();
        });
        hide->setObjectName(QStringLiteral("HideColumn"));
        hide->setEnabled(visibleCount > 1 && !header->isSectionHidden(column));
    }
    QMenu* columns = menu.addMenu(Tr("Columns"));
    columns->setObjectName(QStringLiteral("ColumnChooser"));
    for (int c = 0; c < GridCol::Count; ++c) {
        if (ColumnDef(c).alwaysHidden) continue; // not offered
        QAction* a = columns->addAction(ColumnTitle(c));
        a->setCheckable(true);
        // The check mark is set before toggled is connected; otherwise building the menu would
        // already run the handler and fit the columns.
        a->setChecked(!header->isSectionHidden(c));
        // A hidden column can always be switched on; a visible one can be switched off only while
        // another is visible.
        a->setEnabled(header->isSectionHidden(c) || visibleCount > 1);
        connect(a, &QAction::toggled, this, [this, c](bool on) {
            m_table->header()->setSectionHidden(c, !on);
            m_table->fitColumns();
        });
    }
    menu.addSeparator();
    // These actions belong to the grid, so the menu, a local object, does not delete them when it
    // goes out of scope.
    menu.addAction(m_actSaveLayout);
    menu.addAction(m_actDefaultLayout);
    // exec() returns when the menu closes, so the local menu outlives the choice made in it.
    menu.exec(globalPos);
}

void ItemGrid::showFilterPopup(int column, const QPoint& globalBottomLeft) {
    // The pointer is not kept, as the popup deletes itself on closing. Its values come from the
    // item table and not from the filtered rows, so values hidden by the present filter can be
    // chosen too.
    auto* popup =
        new HeaderFilterPopup(FilterValues(m_model->table(), column, m_model->displaySettings()),
                              m_proxy->filter().active ? m_proxy->filter().conditionOf(column) : nullptr, this);
    connect(popup, &HeaderFilterPopup::chosen, this, [this, column](const FilterValueEntry& entry) {
        GridFilter filter = m_proxy->filter();
        if (!filter.active) filter.conditions.clear(); // conditions of a filter that is off are not taken up again
        if (entry.condition) {
            filter.setCondition(*entry.condition);
        } else {
            // An entry without a condition frees this column alone. With conditions on two columns
            // the other one keeps the filter active; when the last one goes, the filter is
            // switched off.
            filter.removeConditionOf(column);
            filter.active = !filter.conditions.isEmpty();
        }
        m_proxy->setFilter(filter);
    });
    popup->popup(globalBottomLeft, m_table->header()->sectionSize(column));
}

// ---- views

void ItemGrid::btnCardsClick(bool down) {
    // A click has already toggled the button; setting it again matters for a direct call, where
    // the button must follow the view.
    m_btnCards->setChecked(down);
    m_cardOrder->setActive(down); // before the level shows: its current card is set here
    m_levels->setCurrentIndex(down ? 1 : 0);
    if (down) {
        if (m_cardOrder->rowCount() > 0) {
            const QModelIndex first = m_cardOrder->index(0);
            // The level has been switched by now, so isTableShown() is false and the card view's
            // handler reports this change. Before the switch it would be ignored.
            m_cards->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
            m_cards->scrollTo(first);
            m_cards->setFocus();
        }
    } else {
        const QModelIndex current = m_table->currentIndex();
        if (m_proxy->rowCount() > 0 && current.isValid()) {
            // The table kept its current row while the cards were shown. It is added to the
            // selection, not put in its place, and the preview goes back to that row.
            m_table->selectionModel()->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            ShowFocusedItem();
        }
    }
    emit tableShownChanged(!down);
}

bool ItemGrid::isTableShown() const {
    // Page 0 is the table level, because the constructor adds it to the stack first.
    return m_levels->currentIndex() == 0;
}

void ItemGrid::dayChanged(const QDate& today) {
    DisplaySettings s = m_model->displaySettings();
    if (s.today == today) return;
    // Must be read before the new settings are set: groups such as "Today" change with the day,
    // and rebuilding them loses the current row.
    const qint32 focused = focusedItemId();
    s.today = today;
    m_model->setDisplaySettings(s); // regroups when grouped by a date
    if (focused) focusItem(focused);
}

qint32 ItemGrid::focusedItemId() const {
    // 0 stands for no focus and also for a focused group row; isFocusedGroupRow() tells the two
    // apart.
    if (isTableShown()) return m_proxy->itemId(m_table->currentIndex());
    const QModelIndex card = m_cards->currentIndex();
    return card.isValid() ? card.data(ItemTableModel::ItemIdRole).toInt() : 0;
}

bool ItemGrid::isFocusedGroupRow() const {
    return isTableShown() && m_proxy->isGroupRow(m_table->currentIndex());
}

// The selected rows of the table view, in selection order, read from the selection's ranges: the view
// selects whole rows, and QItemSelectionModel::selectedRows() tests every row against every range, which
// takes seconds for thousands of Ctrl-clicked rows.
QModelIndexList ItemGrid::selectedTableRows() const {
    QModelIndexList rows;
    // Ranges can overlap, or cover different columns of the same row, and a row must come out
    // once: rows 2 to 4 and 4 to 5 under one parent give 2, 3, 4, 5.
    QSet<QPersistentModelIndex> seen;
    for (const QItemSelectionRange& range : m_table->selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            // Row numbers count within a group, so the range's parent is needed to reach the right
            // row. Using one fixed column makes indexes of the same row compare equal.
            const QModelIndex row = m_proxy->index(r, FocusColumn, range.parent());
            if (seen.contains(row)) continue;
            seen.insert(row);
            rows.append(row);
        }
    }
    return rows;
}

QList<qint32> ItemGrid::selectedItemIds() const {
    QList<qint32> ids;
    if (isTableShown()) {
        for (const QModelIndex& row : selectedTableRows()) {
            // Group rows have no ID and are skipped; the items below them are not added. Two data
            // rows and a group row give two IDs here but count as three in selectedRowCount().
            if (const qint32 id = m_proxy->itemId(row)) ids.append(id);
        }
    } else {
        for (const QModelIndex& card : m_cards->selectionModel()->selectedIndexes())
            ids.append(card.data(ItemTableModel::ItemIdRole).toInt());
    }
    return ids;
}

bool ItemGrid::selectionHasGroupRows() const {
    // The cards show no groups, so this can be true for the table only.
    if (!isTableShown()) return false;
    const QModelIndexList rows = selectedTableRows();
    return std::any_of(rows.begin(), rows.end(), [this](const QModelIndex& i) { return m_proxy->isGroupRow(i); });
}

int ItemGrid::selectedRowCount() const {
    return isTableShown() ? int(selectedTableRows().size()) : int(m_cards->selectionModel()->selectedIndexes().size());
}

void ItemGrid::focusItemAt(qint32 id, bool evenWhenFocused) {
    // Setting the focus again would clear a selection of several rows, so an item that is focused
    // already is left alone unless the caller insists.
    if (!id || (!evenWhenFocused && focusedItemId() == id)) return;
    if (isTableShown()) {
        const QModelIndex index = m_proxy->indexOfId(id, FocusColumn);
        if (!index.isValid()) return; // filtered out
        // Opens the groups from the innermost outwards: a row inside a collapsed group has no
        // place on screen, and scrollTo() could not show it.
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            m_table->expand(p);
        m_table->selectionModel()->setCurrentIndex(index,
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // A caller that insists wants the row brought back into view after a change and gets it
        // centered; otherwise the view scrolls only as far as needed.
        m_table->scrollTo(index,
                          evenWhenFocused ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
        return;
    }
    const QModelIndex card = m_cardOrder->indexOfId(id);
    // An item without a card leaves the current card and the selection as they are.
    if (card.isValid()) {
        m_cards->selectionModel()->setCurrentIndex(card, QItemSelectionModel::ClearAndSelect);
        m_cards->scrollTo(card);
    }
}

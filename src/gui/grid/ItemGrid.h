#pragma once

#include "browse/GridLayout.h"
#include "browse/GroupList.h"

#include <QModelIndexList>
#include <QWidget>

class CardOrderModel;
class FilterBox;
class GridCardView;
class GridTableView;
class GroupByBar;
class GroupComboDelegate;
class GroupingProxyModel;
class IconList;
class IniObject;
class ItemTable;
class ItemTableModel;
class QAction;
class QStackedWidget;
class QTimer;
class QToolButton;
class SummaryFooter;

// The grid of the main window over the item table: a table view (grouping, sorting, header filters,
// footer summaries, in-place group editing) and a card view, one shown at a time; the filter box and
// the tool bar buttons for cards and the layout; the layout file. Commands that belong to other parts of
// the window (preview, copy, open, delete, item menu) leave as signals.
class ItemGrid : public QWidget {
    Q_OBJECT
public:
    ItemGrid(ItemTable& table, IniObject& settings, QWidget* parent = nullptr);
    ~ItemGrid() override;

    ItemTableModel& model() { return *m_model; }
    GroupingProxyModel& proxy() { return *m_proxy; }
    GridTableView* tableView() const { return m_table; }
    GridCardView* cardView() const { return m_cards; }
    SummaryFooter* footer() const { return m_footer; }
    // Made here, placed by the window in its tool bar.
    FilterBox* filterBox() const { return m_filterBox; }
    QToolButton* cardsButton() const { return m_btnCards; }
    QToolButton* saveLayoutButton() const { return m_btnSaveLayout; }
    // "Save Data Layout" and "Default Layout" for the item menu.
    QAction* saveLayoutAction() const { return m_actSaveLayout; }
    QAction* defaultLayoutAction() const { return m_actDefaultLayout; }

    void setIconList(const IconList* icons);
    // Where "DataLayout.stm" lies.
    void setLayoutFile(const QString& path) { m_layoutPath = path; }
    // The group list and the "Last Used" display format from the settings.
    void loadFromSettings();
    void setDateTimeFormat(const QString& format);

    const GroupList& groupList() const { return m_groups; }
    // Puts a name at the front of the group list and saves the list.
    void addGroupName(const QString& name);
    void SaveGroupList();

    // The layout: the view as designed (taken when the grid was built), and as it is now.
    const GridLayout& originalLayout() const { return m_originalLayout; }
    GridLayout currentLayout() const;
    void applyLayout(const GridLayout& layout);
    // Applies "DataLayout.stm" when it exists; a damaged file is left as it is and reported.
    void LoadGridLayout();
    bool SaveGridLayout(QString* error = nullptr);
    void btnSaveLayoutClick();
    void DefaultLayout1Click();

    void FocusFirstRecord();
    // The grid's part of rebuilding the preview: a data row or card asks for the rebuild, a group row (or
    // nothing focused) runs the mouse-down handling without a sender, which empties the preview.
    void ShowFocusedItem();
    void collapseAllGroups();
    // Shows the grid's own texts (captions, group rows, summaries, the grouping panel) again, after the
    // language changed: they are taken in the selected language when shown.
    void retranslate();
    // The filter box's buttons (and its Enter and Escape keys).
    void applyFilterBox();
    void clearFilterBox();
    void btnCardsClick(bool down);
    // The relative date groups and filters move on to the new day.
    void dayChanged(const QDate& today);

    bool isTableShown() const;
    // The focused item's ID; 0 when nothing or a group row is focused.
    qint32 focusedItemId() const;
    bool isFocusedGroupRow() const;
    // The selected items in selection order (group rows left out), and whether group rows are selected.
    QList<qint32> selectedItemIds() const;
    bool selectionHasGroupRows() const;
    // The selected rows of the table view (group rows too), in selection order.
    QModelIndexList selectedTableRows() const;
    int selectedRowCount() const;
    // Focuses and selects the item's row (or card), opening its groups.
    void focusItem(qint32 id) { focusItemAt(id, false); }

signals:
    void rebuildPreviewRequested();
    void clearPreviewRequested();
    // A mouse press in the table view (or its handling without a sender): the status text goes, the
    // open and add buttons go up.
    void tableMouseDown();
    // A data cell was clicked.
    void cellClicked(int column, qint32 id);
    void copyRequested();
    void openRequested();
    void deleteRequested();
    void itemMenuRequested(const QPoint& globalPos);
    void statusMessage(const QString& text);
    // The settings object was changed (group list): the window saves it.
    void settingsChanged();
    void tableShownChanged(bool shown);
    // The focused item changed (data rows and cards only).
    void currentItemChanged(qint32 id);
    // The user's own hand chose the item: a press on its row or card, or a key that moved the focus onto it
    // (and not a capture, a filter or the start focusing it).
    void focusedByUser(qint32 id);
    // The focus of the shown view moved, whichever way (keys, mouse, a filter, a sort, a capture or the
    // hot-key menu focusing an item); sent once after a burst of moves, when the view has settled.
    void focusMoved();

private:
    void buildToolItems();
    void mouseDown(Qt::MouseButton button, bool withSender, const QModelIndex& index);
    void dataCellDoubleClicked();
    void headerClicked(int column);
    void showHeaderMenu(int column, const QPoint& globalPos);
    void showFilterPopup(int column, const QPoint& globalBottomLeft);
    void groupBy(int column);
    void ungroup(int column);
    void toggleGroupOrder(int column);
    void setSortOrder(int column, Qt::SortOrder order);
    void refreshHeaderState();
    void filterOrGroupingChanged();
    void keepCurrentInSight();
    // evenWhenFocused: also when it is focused already, and scrolled to the middle of the view.
    void focusItemAt(qint32 id, bool evenWhenFocused);

    IniObject& m_settings;
    ItemTableModel* m_model = nullptr;
    GroupingProxyModel* m_proxy = nullptr;
    CardOrderModel* m_cardOrder = nullptr; // the cards, in the table view's order
    QStackedWidget* m_levels = nullptr;
    GridTableView* m_table = nullptr;
    GridCardView* m_cards = nullptr;
    SummaryFooter* m_footer = nullptr;
    GroupByBar* m_groupBar = nullptr;
    GroupComboDelegate* m_groupDelegate = nullptr;
    FilterBox* m_filterBox = nullptr;
    QToolButton* m_btnCards = nullptr;
    QToolButton* m_btnSaveLayout = nullptr;
    QAction* m_actSaveLayout = nullptr;
    QAction* m_actDefaultLayout = nullptr;
    GroupList m_groups;
    GridLayout m_originalLayout;
    QString m_layoutPath;
    bool m_applyingLayout = false;
    qint32 m_refocusId = 0;
    qint32 m_focusBeforeChange = 0;
    QTimer* m_focusMoved = nullptr; // gathers the moves of one burst into one focusMoved
};

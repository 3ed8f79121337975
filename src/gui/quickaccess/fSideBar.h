#pragma once

#include <QWidget>

class IconList;
class QListWidget;
class QListWidgetItem;
class QPropertyAnimation;
class QTabWidget;
class QToolButton;
struct QuickEntry;
struct QuickListsContent;

// The sidebar: a small window that stays on top at the right edge of the screen, showing only its
// 20-pixel tab until the tab's button slides it open. Three pages list the favourites, the last used and
// the most used items; a double click asks for the item to be copied to the clipboard.
// It frees itself when closed (by the program or by the window manager).
class TfrmSideBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int FormWidth = 265;
    static constexpr int FormHeight = 320;
    static constexpr int TabVisible = 20;

    explicit TfrmSideBar(const IconList* icons, QWidget* parent = nullptr);

    // Refills the three lists.
    void fill(const QuickListsContent& content);
    bool isOpen() const { return m_open; }
    // The left edge when closed and when open, on the primary screen.
    int closedLeft() const;
    int openLeft() const;

    // Slides open when closed, closed when open.
    void btnOpenCloseClick();

signals:
    // An entry was double clicked: the item with this ID goes on the clipboard.
    void copyRequested(qint32 id);

private:
    QListWidget* addPage(const QString& caption, const QString& pageName, const QString& listName);
    void fillList(QListWidget* list, const QList<QuickEntry>& entries);
    void lvFavsDblClick(QListWidgetItem* item);

    const IconList* m_icons;
    QToolButton* btnOpenClose;
    QTabWidget* cxPageControl1;
    QListWidget* lvFavs;
    QListWidget* lvLastUsed;
    QListWidget* lvMostUsed;
    QPropertyAnimation* m_slide;
    bool m_open = false;
};

#pragma once

#include <QIcon>
#include <QWidget>
#include <functional>

class DayView;
class DesktopOpen;
class ItemTable;
class QCalendarWidget;
class QLabel;
class QMenu;
class QAction;

// The calendar panel: a day view of the item table on a 5-minute scale and a navigator of three months
// (working days Sunday to Friday). Events cannot be edited; a right click on an item that is not text
// offers "Open File/Folder/URL".
class TfrmCalendar : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::function<QIcon(qint32 contentType)> iconFor;
        std::function<QString()> workingFolder;
        std::function<bool(const QString& path)> isTextFile;
    };
    TfrmCalendar(const ItemTable& table, DesktopOpen& desktop, Services services, QWidget* parent = nullptr);

    DayView* dayView() const { return m_dayView; }
    QCalendarWidget* navigator(int index) const { return m_months[index]; }
    QMenu* eventMenu() const { return pmItem; }
    void showDate(const QDate& date);

    // The event's pop-up menu: none for text and HTML items.
    bool sCalendarEventPopupMenuPopup(qint32 id);
    void OpenFileFolder1Click();

signals:
    // "Open File/Folder/URL" found no program for the item (what: its caption).
    void noProgram(qint32 id, const QString& what);

private:
    void monthShown(int index);

    const ItemTable& m_table;
    DesktopOpen& m_desktop;
    Services m_services;
    DayView* m_dayView = nullptr;
    QCalendarWidget* m_months[3] = {};
    // The captions of the second and third months, whose own navigation bars are hidden.
    QLabel* m_monthCaptions[3] = {};
    QMenu* pmItem = nullptr;
    QAction* OpenFileFolder1 = nullptr;
    qint32 m_menuId = 0;
    bool m_syncing = false;
};

// Whether a file holds text (a MIME type that is text/plain or derives from it).
bool LooksLikeTextFile(const QString& path);

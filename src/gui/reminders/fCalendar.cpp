/*
 * Shows the items of a day beside three consecutive months and opens what an event refers to.
 * showDate() is the common way to a date: it sets the day view and makes the date's month the
 * first of the three. Paging the first month runs monthShown(), which moves the other two and
 * leaves the day view alone; m_syncing keeps the signals these moves raise from starting another
 * round. A right click runs sCalendarEventPopupMenuPopup(), which stores the item's id in m_menuId
 * for OpenFileFolder1Click().
 */
#include "reminders/fCalendar.h"

#include "i18n/TranslateForm.h"
#include "i18n/Translator.h"
#include "platform/DesktopOpen.h"
#include "reminders/DayView.h"
#include "reminders/OpenTarget.h"
#include "repository/ItemTable.h"

#include <QCalendarWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeDatabase>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The month and the parts Qt builds it of (its day table, its icon-only arrows) get accessible names.
void NameMonthParts(QCalendarWidget& month, const QString& name) {
    month.setAccessibleName(name);
    // Found by the object names Qt gives these children; one that is not found is left without a
    // name.
    if (auto* days = month.findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview")))
        days->setAccessibleName(name);
    if (auto* previous = month.findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setAccessibleName(UiText("Previous month"));
    if (auto* next = month.findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
        next->setAccessibleName(UiText("Next month"));
}
} // namespace

bool LooksLikeTextFile(const QString& path) {
    // A folder or a missing path is refused before the MIME lookup, which would otherwise judge a
    // missing file by its name alone.
    if (!QFileInfo(path).isFile()) return false;
    return QMimeDatabase().mimeTypeForFile(path).inherits(QStringLiteral("text/plain"));
}

TfrmCalendar::TfrmCalendar(const ItemTable& table, DesktopOpen& desktop, Services services, QWidget* parent)
    : QWidget(parent), m_table(table), m_desktop(desktop), m_services(std::move(services)) {
    setObjectName(QStringLiteral("frmCalendar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Taken from m_services, not services: the parameter has been moved from by now.
    m_dayView = new DayView(table, m_services.iconFor, this);
    layout->addWidget(m_dayView, 1);
    auto* navigator = new QWidget(this);
    navigator->setObjectName(QStringLiteral("sCalendarNavigator"));
    auto* column = new QVBoxLayout(navigator);
    column->setContentsMargins(4, 0, 4, 0);
    QTextCharFormat nonWorking;
    nonWorking.setForeground(QColor(0xc0, 0x30, 0x30));
    QTextCharFormat working;
    working.setForeground(palette().text());
    for (int i = 0; i < 3; ++i) {
        auto* month = new QCalendarWidget(navigator);
        month->setObjectName(QStringLiteral("sCalendarMonth%1").arg(i));
        NameMonthParts(*month, QStringLiteral("Month %1").arg(i + 1));
        month->setFirstDayOfWeek(Qt::Sunday);
        month->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        month->setGridVisible(false);
        // Working days Sunday to Friday: Saturday alone is marked as a day off.
        month->setWeekdayTextFormat(Qt::Saturday, nonWorking);
        // QCalendarWidget colours both Saturday and Sunday as weekend, so Sunday needs the plain
        // text colour set explicitly.
        month->setWeekdayTextFormat(Qt::Sunday, working);
        // The first month steps through the year; the two below follow it and carry a caption instead.
        month->setNavigationBarVisible(i == 0);
        if (i > 0) {
            auto* caption = new QLabel(navigator);
            caption->setObjectName(QStringLiteral("sCalendarMonthCaption%1").arg(i));
            caption->setAlignment(Qt::AlignCenter);
            QFont bold = caption->font();
            bold.setBold(true);
            caption->setFont(bold);
            column->addWidget(caption);
            m_monthCaptions[i] = caption;
        }
        column->addWidget(month);
        m_months[i] = month;
        // A click in each of the months goes through showDate(), so a day picked in the third
        // month makes that month the first.
        connect(month, &QCalendarWidget::clicked, this, &TfrmCalendar::showDate);
        connect(month, &QCalendarWidget::currentPageChanged, this, [this, i] { monthShown(i); });
        if (m_monthCaptions[i]) {
            // Run on each page change and once by hand below, since the page a month starts with
            // raises no signal the label could have caught.
            const auto caption = [month, label = m_monthCaptions[i]] {
                label->setText(QLocale().standaloneMonthName(month->monthShown()) + u' ' +
                               QString::number(month->yearShown()));
            };
            connect(month, &QCalendarWidget::currentPageChanged, m_monthCaptions[i], caption);
            caption();
        }
    }
    column->addStretch(1);
    layout->addWidget(navigator);

    pmItem = new QMenu(this);
    pmItem->setObjectName(QStringLiteral("pmItem"));
    OpenFileFolder1 = pmItem->addAction(UiText("Open File/Folder/URL"));
    OpenFileFolder1->setObjectName(QStringLiteral("OpenFileFolder1"));
    connect(OpenFileFolder1, &QAction::triggered, this, &TfrmCalendar::OpenFileFolder1Click);
    connect(m_dayView, &DayView::eventContextMenu, this, [this](qint32 id, const QPoint& at) {
        if (sCalendarEventPopupMenuPopup(id)) pmItem->popup(at);
    });
    showDate(QDate::currentDate());
    m_dayView->scrollToTime(QTime::currentTime().addSecs(-3600));
    TranslateForm(*this);
}

void TfrmCalendar::showDate(const QDate& date) {
    m_dayView->setDate(date);
    m_syncing = true;
    for (int i = 0; i < 3; ++i) {
        // Counted from the first of the month: 30 November gives November, December and January of
        // the next year.
        const QDate month = QDate(date.year(), date.month(), 1).addMonths(i);
        if (i == 0 || m_months[i]->yearShown() != month.year() || m_months[i]->monthShown() != month.month())
            m_months[i]->setCurrentPage(month.year(), month.month());
        if (i == 0) m_months[i]->setSelectedDate(date); // the months below keep no day of their own
    }
    m_syncing = false;
}

void TfrmCalendar::monthShown(int index) {
    // The lower months only follow, so their own page changes move nothing.
    if (m_syncing || index != 0) return;
    m_syncing = true;
    const QDate first(m_months[0]->yearShown(), m_months[0]->monthShown(), 1);
    for (int i = 1; i < 3; ++i)
        m_months[i]->setCurrentPage(first.addMonths(i).year(), first.addMonths(i).month());
    m_syncing = false;
}

// Must accept an id before the menu opens: a refused one leaves m_menuId at the item accepted
// before it.
bool TfrmCalendar::sCalendarEventPopupMenuPopup(qint32 id) {
    const auto r = m_table.findById(id);
    if (!r || r->ContentType == ContentKind::Text || r->ContentType == ContentKind::Html) return false;
    m_menuId = id;
    OpenFileFolder1->setIcon(m_services.iconFor(r->ContentType));
    return true;
}

void TfrmCalendar::OpenFileFolder1Click() {
    // Looked up again, as the item may have been deleted while the menu was open.
    const auto r = m_table.findById(m_menuId);
    if (!r) return;
    const OpenTarget target =
        ChooseOpenTarget(r->Caption, m_services.workingFolder(), m_services.isTextFile,
                         [this](const QString& extension) { return m_desktop.HasOpenCommand(extension); });
    bool opened = false;
    switch (target.kind) {
    case OpenTarget::Kind::TextEditor:
        opened = m_desktop.OpenInTextEditor(target.target);
        break;
    case OpenTarget::Kind::Url:
    case OpenTarget::Kind::Mail:
        // A link typed without a scheme gets one here, while fromLocalFile() below keeps
        // characters such as # and % as parts of the file name.
        opened = m_desktop.OpenUrl(QUrl::fromUserInput(target.target));
        break;
    case OpenTarget::Kind::Path:
        opened = m_desktop.OpenUrl(QUrl::fromLocalFile(target.target));
        break;
    }
    // The dialog-free end of a failed opening: the receiver of the signal decides how the user is
    // told.
    if (!opened) emit noProgram(r->ID, r->Caption);
}

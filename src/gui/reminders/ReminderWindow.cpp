/*
 * Lists due reminders in a tool window and turns the user's answer into calls of the scheduler.
 * addDue() takes ids from the scheduler's remindersDue signal, adds rows, announces the new
 * captions through notify and only then places and shows the window. Dismiss, DismissAll, Snooze
 * and closeEvent share one order: read the ids, tell the scheduler, remove the rows. Changes made
 * elsewhere arrive through the item table's afterPost and afterDelete signals and end in the same
 * removeIds(), which hides the window once the list is empty.
 */
#include "reminders/ReminderWindow.h"

#include "common/Plural.h"
#include "i18n/TranslateForm.h"
#include "i18n/Translator.h"
#include "reminders/ReminderPlacement.h"
#include "reminders/ReminderScheduler.h"
#include "repository/Repository.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// A row keeps its item's id in the data of column 0; the methods that map rows to items read it
// there.
constexpr int IdRole = Qt::UserRole + 1;
}

// Built once, on the first call. closeEvent() takes the first entry as its delay, so the shortest
// time must stay first.
const QList<QPair<QString, qint64>>& ReminderWindow::SnoozeChoices() {
    static const QList<QPair<QString, qint64>> choices = {
        {UiText("5 minutes"), 5 * 60},   {UiText("10 minutes"), 10 * 60}, {UiText("15 minutes"), 15 * 60},
        {UiText("30 minutes"), 30 * 60}, {UiText("1 hour"), 60 * 60},     {UiText("4 hours"), 4 * 60 * 60},
        {UiText("1 day"), 24 * 60 * 60},
    };
    return choices;
}

ReminderWindow::ReminderWindow(ReminderScheduler& scheduler, Repository& repository, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_scheduler(scheduler), m_repository(repository) {
    setObjectName(QStringLiteral("frmReminders"));
    setWindowTitle(UiText("Reminders"));
    // Shown without taking the focus: the keyboard stays with the program in front.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvReminders"));
    m_list->setAccessibleName(UiText("Reminders"));
    m_list->setHeaderLabels({UiText("Subject"), UiText("Start time"), UiText("Due in")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setStretchLastSection(false);
    // The start time whole (date and time), the subject taking what is left.
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    layout->addWidget(m_list, 1);
    auto* row = new QHBoxLayout;
    m_btnDismissAll = new QPushButton(UiText("Dismiss All"), this);
    m_btnDismissAll->setObjectName(QStringLiteral("btnDismissAll"));
    row->addWidget(m_btnDismissAll);
    row->addStretch(1);
    m_btnDismiss = new QPushButton(UiText("Dismiss"), this);
    m_btnDismiss->setObjectName(QStringLiteral("btnDismiss"));
    row->addWidget(m_btnDismiss);
    layout->addLayout(row);
    auto* snoozeRow = new QHBoxLayout;
    snoozeRow->addWidget(new QLabel(UiText("Click Snooze to be reminded again in:"), this));
    snoozeRow->addStretch(1);
    layout->addLayout(snoozeRow);
    auto* snoozeRow2 = new QHBoxLayout;
    m_snoozeTime = new QComboBox(this);
    m_snoozeTime->setObjectName(QStringLiteral("cbSnoozeTime"));
    // The seconds travel as item data, so Snooze() does not depend on the text shown: "10 minutes"
    // carries 600.
    for (const auto& [text, seconds] : SnoozeChoices())
        m_snoozeTime->addItem(text, seconds);
    snoozeRow2->addWidget(m_snoozeTime, 1);
    m_btnSnooze = new QPushButton(UiText("Snooze"), this);
    m_btnSnooze->setObjectName(QStringLiteral("btnSnooze"));
    snoozeRow2->addWidget(m_btnSnooze);
    layout->addLayout(snoozeRow2);
    resize(460, 260);

    connect(m_btnDismiss, &QPushButton::clicked, this, &ReminderWindow::Dismiss);
    connect(m_btnDismissAll, &QPushButton::clicked, this, &ReminderWindow::DismissAll);
    connect(m_btnSnooze, &QPushButton::clicked, this, &ReminderWindow::Snooze);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { emit openItemRequested(item->data(0, IdRole).toInt()); });
    connect(&m_scheduler, &ReminderScheduler::remindersDue, this, &ReminderWindow::addDue);
    // A reminder cancelled, moved or deleted elsewhere leaves the list.
    connect(&m_repository.table(), &ItemTable::afterPost, this, [this](qint32 id) {
        // An item that is still announced only has its texts refreshed; one no longer announced
        // loses its row first. An id that is not found changes nothing here.
        const auto r = m_repository.table().findById(id);
        if (r && !m_scheduler.announced().contains(id)) removeIds({id});
        if (r) refreshTexts();
    });
    connect(&m_repository.table(), &ItemTable::afterDelete, this, [this](qint32 id) { removeIds({id}); });
    TranslateForm(*this);
}

void ReminderWindow::addDue(const QList<qint32>& ids) {
    // Ids already listed are skipped, as are ids the table does not hold: with 4 listed, {4, 7}
    // adds one row at most, and the notification names only item 7.
    const QList<qint32> listed = listedIds();
    QStringList captions;
    for (qint32 id : ids) {
        const auto r = m_repository.table().findById(id);
        if (!r || listed.contains(id)) continue;
        auto* item = new QTreeWidgetItem(m_list);
        item->setData(0, IdRole, id);
        captions << r->Caption;
    }
    refreshTexts();
    // chosenIds() needs a selected or current row, so a fresh list gets one and Dismiss and Snooze
    // work at once.
    if (m_list->topLevelItemCount() > 0 && !m_list->currentItem()) m_list->setCurrentItem(m_list->topLevelItem(0));
    setWindowTitle(CountOf(m_list->topLevelItemCount(), Tr("Reminder"), Tr("Reminders")));
    // The notification first: the window then keeps clear of it.
    if (!captions.isEmpty()) emit notify(Tr("Reminder"), captions.join(u'\n'));
    // Read before show() makes it true: the second placing is needed only when the window was
    // hidden.
    const bool shown = isVisible();
    placeOnScreen();
    show();
    raise(); // on top, not activated
    // Once shown, the window manager's frame is known: the window goes where its whole frame fits.
    if (!shown) QTimer::singleShot(0, this, &ReminderWindow::placeOnScreen);
}

void ReminderWindow::placeOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // Until the window has a frame both sizes are equal; the former extra is then kept instead of
    // being overwritten with zero.
    if (isVisible() && frameGeometry().size() != size()) m_frameExtra = frameGeometry().size() - size();
    // The notification Qt draws itself when no notification service runs (a balloon at the tray icon).
    QList<QRect> notices;
    // The balloon's class is private to Qt, so it is recognized by its class name.
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget != this && widget->isVisible() && widget->inherits("QBalloonTip"))
            notices << widget->frameGeometry();
    const QSize wanted = size() + m_frameExtra;
    const QRect frame = PlaceReminderWindow(screen->availableGeometry(), wanted, notices);
    // resize() counts without the frame, so the extra comes off again. With the initial extra of 2
    // x 30, a window of 460 x 260 asks for 462 x 290; a returned height of 250 would leave 220
    // inside.
    if (frame.size() != wanted) resize(frame.size() - m_frameExtra);
    move(frame.topLeft()); // a window's position is that of its frame
}

void ReminderWindow::refreshTexts() {
    const QLocale locale;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        const auto r = m_repository.table().findById(item->data(0, IdRole).toInt());
        if (!r) continue;
        item->setText(0, r->Caption);
        item->setText(1, locale.toString(r->LastUsed, QLocale::ShortFormat));
        item->setText(2, Tr("Now"));
    }
}

QList<qint32> ReminderWindow::listedIds() const {
    QList<qint32> ids;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        ids.append(m_list->topLevelItem(i)->data(0, IdRole).toInt());
    return ids;
}

// Selected rows win; without a selection the current row counts, and with neither the result is
// empty.
QList<qint32> ReminderWindow::chosenIds() const {
    QList<qint32> ids;
    for (QTreeWidgetItem* item : m_list->selectedItems())
        ids.append(item->data(0, IdRole).toInt());
    if (ids.isEmpty() && m_list->currentItem()) ids.append(m_list->currentItem()->data(0, IdRole).toInt());
    return ids;
}

void ReminderWindow::removeIds(const QList<qint32>& ids) {
    // From the end, since taking a row moves up those below it: going forwards, removing row 1
    // would skip the old row 2. A taken row belongs to the caller, hence the delete.
    for (int i = m_list->topLevelItemCount() - 1; i >= 0; --i) {
        if (ids.contains(m_list->topLevelItem(i)->data(0, IdRole).toInt())) delete m_list->takeTopLevelItem(i);
    }
    setWindowTitle(CountOf(m_list->topLevelItemCount(), Tr("Reminder"), Tr("Reminders")));
    if (m_list->topLevelItemCount() == 0) hide();
}

void ReminderWindow::tellIfRefused(bool saved, const QString& error) {
    if (saved) return;
    QMessageBox::warning(this, QStringLiteral("Brimora"),
                         Tr("Brimora could not save the reminder: %1").arg(error) + QStringLiteral("\r\n") +
                             Tr("The change is kept and written to disk with the next change that can be saved."));
}

// The ids are read first because removeIds() deletes the rows they come from. The rows go even
// when the save is refused, and the message comes last because it blocks until answered.
void ReminderWindow::Dismiss() {
    const QList<qint32> ids = chosenIds();
    QString error;
    const bool saved = m_scheduler.dismiss(ids, &error);
    removeIds(ids);
    tellIfRefused(saved, error);
}

void ReminderWindow::DismissAll() {
    const QList<qint32> ids = listedIds();
    QString error;
    const bool saved = m_scheduler.dismiss(ids, &error);
    removeIds(ids);
    tellIfRefused(saved, error);
}

// The rows are removed after the scheduler has been told to wait 300 seconds, so that the next
// addDue() does not find them listed and skip them.
void ReminderWindow::closeEvent(QCloseEvent* event) {
    const QList<qint32> ids = listedIds();
    m_scheduler.remindAgainLater(ids, SnoozeChoices().first().second);
    removeIds(ids);
    QWidget::closeEvent(event);
}

void ReminderWindow::Snooze() {
    const QList<qint32> ids = chosenIds();
    QString error;
    const bool saved = m_scheduler.snooze(ids, m_snoozeTime->currentData().toLongLong(), &error);
    removeIds(ids);
    tellIfRefused(saved, error);
}

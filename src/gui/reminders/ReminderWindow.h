#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;
class QTreeWidget;
class ReminderScheduler;
class Repository;

// The window of due reminders: each due item by Caption with its start time (LastUsed) and the due text
// "Now"; Dismiss, Dismiss All and Snooze. It shows on top of other windows without taking the keyboard
// from the program the user is typing in, at the bottom right of the screen's free area, clear of panels
// and of the desktop notification that goes with it.
class ReminderWindow : public QWidget {
    Q_OBJECT
public:
    // The snooze choices, in seconds, as the box offers them.
    static const QList<QPair<QString, qint64>>& SnoozeChoices();

    ReminderWindow(ReminderScheduler& scheduler, Repository& repository, QWidget* parent = nullptr);

    // Adds due reminders to the list and shows the window.
    void addDue(const QList<qint32>& ids);
    QList<qint32> listedIds() const;
    QTreeWidget* list() const { return m_list; }

    void Dismiss();
    void DismissAll();
    void Snooze();
    // Puts the window wholly inside the screen's available area, clear of the desktop notification shown
    // with it (PlaceReminderWindow); again when the notification comes later.
    void placeOnScreen();

protected:
    // Closed by its close box: only Dismiss and Dismiss All end a reminder. The listed ones stay on and come
    // back after the shortest snooze time.
    void closeEvent(QCloseEvent* event) override;

signals:
    // The user asked to see the item in the main window (double click).
    void openItemRequested(qint32 id);
    // A desktop notification to go with the window.
    void notify(const QString& title, const QString& text);

private:
    QList<qint32> chosenIds() const;
    void removeIds(const QList<qint32>& ids);
    void refreshTexts();
    // Tells the user a save the disk refused: over this window, as the main window may be put away.
    void tellIfRefused(bool saved, const QString& error);

    ReminderScheduler& m_scheduler;
    Repository& m_repository;
    QTreeWidget* m_list = nullptr;
    QComboBox* m_snoozeTime = nullptr;
    QPushButton* m_btnDismiss = nullptr;
    QPushButton* m_btnDismissAll = nullptr;
    QPushButton* m_btnSnooze = nullptr;
    QSize m_frameExtra{2, 30}; // what the window manager's frame adds; measured once the window shows
};

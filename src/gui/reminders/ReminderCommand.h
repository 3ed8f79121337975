#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>
#include <optional>

class Clock;
class Repository;
class QWidget;

// Sets or cancels the reminder of an item (the Reminder cell's click, "Set/Cancel A Reminder"):
// an item with a reminder loses it without a question; otherwise the reminder dialog offers the old
// ReminderDate (now + 10 minutes when there is none) and OK sets the reminder at the chosen time.
// Cancelling keeps ReminderDate.
class ReminderCommand : public QObject {
    Q_OBJECT
public:
    ReminderCommand(Repository& repository, const Clock& clock, QWidget* dialogParent, QObject* parent = nullptr);

    // Shows the dialog with the start time; the chosen time, or nothing on Cancel. Tests answer here.
    using AskWhen = std::function<std::optional<QDateTime>(const QDateTime& start)>;
    void setAskWhen(AskWhen ask) { m_askWhen = std::move(ask); }

    void setOrCancel(qint32 id);
    // The dialog's start time for an item.
    QDateTime startTime(qint32 id) const;

private:
    Repository& m_repository;
    const Clock& m_clock;
    QWidget* m_dialogParent;
    AskWhen m_askWhen;
};

#include "reminders/ReminderCommand.h"

#include "common/Clock.h"
#include "reminders/ReminderScheduler.h"
#include "reminders/fReminder.h"
#include "repository/Repository.h"

ReminderCommand::ReminderCommand(Repository& repository, const Clock& clock, QWidget* dialogParent, QObject* parent)
    : QObject(parent), m_repository(repository), m_clock(clock), m_dialogParent(dialogParent) {
    m_askWhen = [this](const QDateTime& start) -> std::optional<QDateTime> {
        std::unique_ptr<TfrmReminder> dialog(TfrmReminder::CreateReminder(start, m_dialogParent));
        if (dialog->exec() != QDialog::Accepted) return std::nullopt;
        return dialog->when();
    };
}

QDateTime ReminderCommand::startTime(qint32 id) const {
    const auto row = m_repository.table().findById(id);
    if (row && row->ReminderDate.isValid()) return row->ReminderDate;
    return m_clock.now().addSecs(10 * 60);
}

void ReminderCommand::setOrCancel(qint32 id) {
    const auto row = m_repository.table().findById(id);
    if (!row) return;
    if (row->WithReminder == ReminderScheduler::ReminderOn) {
        m_repository.UpdateItems({id}, [](ItemRecord& r) { r.WithReminder = 0; });
        return;
    }
    const std::optional<QDateTime> when = m_askWhen(startTime(id));
    if (!when) { // the item stays without a reminder
        m_repository.UpdateItems({id}, [](ItemRecord& r) { r.WithReminder = 0; });
        return;
    }
    m_repository.UpdateItems({id}, [&when](ItemRecord& r) {
        r.ReminderDate = *when;
        r.WithReminder = ReminderScheduler::ReminderOn;
    });
}

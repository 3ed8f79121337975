#pragma once

#include <QDateTime>
#include <QDialog>

class QDateTimeEdit;
class QPushButton;

// The reminder dialog: "When:" with a date-and-time box, Now and Today, OK and Cancel.
class TfrmReminder : public QDialog {
    Q_OBJECT
public:
    // The dialog showing aWhen first.
    static TfrmReminder* CreateReminder(const QDateTime& aWhen, QWidget* parent = nullptr);
    explicit TfrmReminder(const QDateTime& aWhen, QWidget* parent = nullptr);

    QDateTime when() const;
    QDateTimeEdit* deWhen() const { return m_deWhen; }

private:
    QDateTimeEdit* m_deWhen = nullptr;
};

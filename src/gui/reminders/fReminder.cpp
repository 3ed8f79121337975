/*
 * Builds a small dialog that asks for a date and time, starting from the given one. OK and Cancel
 * only set the dialog's result; the chosen time stays in the date box, and when() reads it from
 * there, so a caller must check the result before using it.
 */
#include "reminders/fReminder.h"

#include "i18n/TranslateForm.h"
#include "i18n/Translator.h"

#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

// A dialog created without a parent belongs to the caller, who must delete it.
TfrmReminder* TfrmReminder::CreateReminder(const QDateTime& aWhen, QWidget* parent) {
    return new TfrmReminder(aWhen, parent);
}

TfrmReminder::TfrmReminder(const QDateTime& aWhen, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmReminder"));
    setWindowTitle(UiText("Reminder"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(UiText("When:"), this);
    label->setObjectName(QStringLiteral("lblWhen"));
    row->addWidget(label);
    m_deWhen = new QDateTimeEdit(aWhen, this);
    m_deWhen->setObjectName(QStringLiteral("deWhen"));
    label->setBuddy(m_deWhen); // its accessible name
    m_deWhen->setCalendarPopup(true);
    m_deWhen->setDisplayFormat(QLocale().dateTimeFormat(QLocale::ShortFormat));
    row->addWidget(m_deWhen, 1);
    // The date box's drop-down buttons Now and Today, beside it.
    auto* btnNow = new QPushButton(UiText("Now"), this);
    btnNow->setObjectName(QStringLiteral("btnNow"));
    connect(btnNow, &QPushButton::clicked, this, [this] { m_deWhen->setDateTime(QDateTime::currentDateTime()); });
    row->addWidget(btnNow);
    auto* btnToday = new QPushButton(UiText("Today"), this);
    btnToday->setObjectName(QStringLiteral("btnToday"));
    // Today changes the date alone: 3 March 14:30 becomes today 14:30, while Now replaces the time
    // as well.
    connect(btnToday, &QPushButton::clicked, this, [this] { m_deWhen->setDate(QDate::currentDate()); });
    row->addWidget(btnToday);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(btnOK);
    auto* btnCancel = new QPushButton(UiText("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // 324 x 78 is the least size; a hint of 350 x 70 gives 350 x 78.
    resize(std::max(324, sizeHint().width()), std::max(78, sizeHint().height()));
    // Centred after the resize, as rect() must have the new size: on a free area of 1920 x 1080 at
    // the origin, 324 x 78 lands at (798, 501).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    TranslateForm(*this);
}

QDateTime TfrmReminder::when() const {
    return m_deWhen->dateTime();
}

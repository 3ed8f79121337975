#include "sharing/fEmail.h"

#include "i18n/TranslateForm.h"
#include "i18n/Translator.h"
#include "online/SecureConnection.h"
#include "settings/IniObject.h"
#include "settings/SettingsKeys.h"
#include "sharing/EmailSending.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QToolButton>

namespace {
template <typename W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
} // namespace

TfrmEmail::TfrmEmail(const QString& aEmail, bool aEnabled, IniObject& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
    setObjectName(QStringLiteral("frmEmail"));
    buildWindow();
    chooseAttachment = [this] { return QFileDialog::getOpenFileName(this, Tr("Attach")); };
    showError = [this](const QString& text) {
        QMessageBox::warning(this, QStringLiteral("Brimora"), text, QMessageBox::Ok);
    };
    readPassword = [this] { return Read(m_settings, Keys::EmailPass); };
    TranslateForm(*this);
    txtTo->setText(aEmail);
    UpdateSender(aEnabled);
}

TfrmEmail::~TfrmEmail() = default;

void TfrmEmail::buildWindow() {
    resize(770, 456);
    auto* lblFrom = Named(new QLabel(UiText("From:"), this), "lblFrom");
    txtFrom = Named(new QLineEdit(this), "txtFrom");
    txtFrom->setReadOnly(true);
    auto* lblTo = Named(new QLabel(UiText("To:"), this), "lblTo");
    txtTo = Named(new QLineEdit(this), "txtTo");
    auto* lblSubject = Named(new QLabel(UiText("Subject:"), this), "lblSubject");
    txtSubject = Named(new QLineEdit(this), "txtSubject");
    auto* lblAttach = Named(new QLabel(UiText("Attach:"), this), "lblAttach");
    beAttachment = Named(new QLineEdit(this), "beAttachment");
    beAttachment->setReadOnly(true);
    beAttachment->installEventFilter(this);
    beAttachmentButton = Named(new QToolButton(this), "beAttachmentButton");
    beAttachmentButton->setText(QStringLiteral("..."));
    beAttachmentButton->setToolTip(UiText("Choose a file to attach"));
    beAttachmentButton->setAccessibleName(UiText("Choose a file to attach"));
    auto* lblMessage = Named(new QLabel(UiText("Message:"), this), "lblMessage");
    mMessage = Named(new QPlainTextEdit(this), "mMessage");
    btnSend = Named(new QPushButton(UiText("Send"), this), "btnSend");
    lblNoEmail = Named(new QLabel(UiText("Email settings are missing"), this), "lblNoEmail");
    QFont linkFont = lblNoEmail->font();
    linkFont.setBold(true);
    linkFont.setUnderline(true);
    lblNoEmail->setFont(linkFont);
    lblNoEmail->setStyleSheet(QStringLiteral("color: blue;"));
    lblNoEmail->setCursor(Qt::PointingHandCursor);
    lblNoEmail->setFocusPolicy(Qt::TabFocus); // reachable from the keyboard: Return or Space opens it
    lblNoEmail->installEventFilter(this);
    lblNoEmail->hide();
    for (auto [label, buddy] : {std::pair<QLabel*, QWidget*>{lblFrom, txtFrom},
                                {lblTo, txtTo},
                                {lblSubject, txtSubject},
                                {lblAttach, beAttachment},
                                {lblMessage, mMessage}})
        label->setBuddy(buddy);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblFrom, 0, 0);
    grid->addWidget(txtFrom, 0, 1);
    grid->addWidget(lblTo, 1, 0);
    grid->addWidget(txtTo, 1, 1);
    grid->addWidget(lblSubject, 2, 0);
    grid->addWidget(txtSubject, 2, 1);
    grid->addWidget(lblAttach, 3, 0);
    auto* attachRow = new QHBoxLayout;
    attachRow->setSpacing(0);
    attachRow->addWidget(beAttachment, 1);
    attachRow->addWidget(beAttachmentButton);
    grid->addLayout(attachRow, 3, 1);
    grid->addWidget(lblMessage, 4, 0, Qt::AlignTop);
    grid->addWidget(mMessage, 4, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblNoEmail);
    bottom->addStretch(1);
    bottom->addWidget(btnSend);
    grid->addLayout(bottom, 5, 0, 1, 2);
    grid->setRowStretch(4, 1);
    // The subject takes the focus when the composer gets it; opening the composer while the user moves
    // through the grid leaves the keyboard with the grid.
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(txtSubject);
    setTabOrder(txtSubject, beAttachmentButton);
    setTabOrder(beAttachmentButton, mMessage);
    setTabOrder(mMessage, btnSend);

    connect(btnSend, &QPushButton::clicked, this, &TfrmEmail::btnSendClick);
    connect(beAttachmentButton, &QToolButton::clicked, this, &TfrmEmail::beAttachmentClick);
}

bool TfrmEmail::SettingsComplete(const IniObject& settings) {
    return !Read(settings, Keys::EmailAddress).trimmed().isEmpty() &&
           !Read(settings, Keys::EmailServer).trimmed().isEmpty();
}

void TfrmEmail::UpdateSender(bool enabled) {
    txtFrom->setText(ComposerSenderName(m_settings) + QStringLiteral(" <") + Read(m_settings, Keys::EmailAddress) +
                     u'>');
    if (enabled) enabled = LoadSecureConnectionSupport();
    m_sendAllowed = enabled;
    btnSend->setEnabled(enabled && !m_sending);
    lblNoEmail->setVisible(!enabled);
}

bool TfrmEmail::eventFilter(QObject* watched, QEvent* event) {
    const bool click =
        event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    const bool key = event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                                           static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space);
    if (watched == beAttachment && click) {
        beAttachmentClick();
        return true;
    }
    if (watched == lblNoEmail && (click || key)) {
        lblNoEmailClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmEmail::beAttachmentClick() {
    const QString path = chooseAttachment ? chooseAttachment() : QString();
    if (!path.isEmpty()) beAttachment->setText(path);
}

void TfrmEmail::lblNoEmailClick() {
    const QPointer<TfrmEmail> self(this);
    if (openEmailSettings) openEmailSettings();
    if (!self) return; // the preview changed while the dialog was open
    UpdateSender(SettingsComplete(m_settings));
}

void TfrmEmail::btnSendClick() {
    if (m_sending || !m_sendAllowed) return;
    EmailDraft draft;
    draft.from = txtFrom->text();
    draft.to = txtTo->text();
    draft.subject = txtSubject->text();
    draft.message = mMessage->toPlainText();
    draft.attachmentPath = beAttachment->text();
    QStringList recipients;
    const EmailSending::Check check = EmailSending::Prepare(draft, &recipients);
    if (check == EmailSending::Check::MissingFields) {
        emit statusMessage(Tr("Please fill all relevant fields before sending"));
        return;
    }
    txtTo->setText(EmailSending::ToText(draft));
    if (check == EmailSending::Check::InvalidRecipients) {
        emit statusMessage(Tr("Invalid recipients"));
        return;
    }
    SmtpAccount account;
    account.user = Read(m_settings, Keys::EmailAddress);
    account.password = readPassword ? readPassword() : QString();
    account.host = Read(m_settings, Keys::EmailServer).trimmed();
    account.port = int(Read(m_settings, Keys::EmailPort));
    account.ssl = Read(m_settings, Keys::EmailSSL);
    // A password that went with its keyring is asked for again, not sent empty.
    const QString missing = account.password.isEmpty() && missingPassword ? missingPassword() : QString();
    if (!missing.isEmpty()) {
        emit statusMessage(missing);
        lblNoEmailClick();
        return;
    }

    // The session runs on a worker: the window keeps answering, and "Send" waits until the mail is on its way.
    m_sending = true;
    btnSend->setEnabled(false);
    setCursor(Qt::BusyCursor);
    emit statusMessage(Tr("Sending the email") + QStringLiteral("..."));
    const QPointer<TfrmEmail> self(this);
    const std::function<void(const QString&)> afterClose = resultAfterClose;
    SmtpOptions options = smtpOptions;
    const std::shared_ptr<std::atomic_bool> quitting = QuitFlag();
    QThreadPool::globalInstance()->start([self, afterClose, draft, recipients, account, options, quitting]() mutable {
        // Closing the program ends a session still running, so the exit does not wait for a slow server.
        options.cancel = quitting.get();
        const SmtpResult result = EmailSending::Send(draft, recipients, account, options);
        QMetaObject::invokeMethod(
            qApp,
            [self, afterClose, result] {
                if (self)
                    self->sendDone(result);
                else if (afterClose) // the preview moved on meanwhile: the result is still told
                    afterClose(ResultText(result));
            },
            Qt::QueuedConnection);
    });
}

std::shared_ptr<std::atomic_bool> TfrmEmail::QuitFlag() {
    static std::shared_ptr<std::atomic_bool> flag;
    if (!flag) {
        flag = std::make_shared<std::atomic_bool>(false);
        const std::shared_ptr<std::atomic_bool> set = flag;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [set] { *set = true; });
    }
    return flag;
}

QString TfrmEmail::ResultText(const SmtpResult& result) {
    switch (result.outcome) {
    case SmtpResult::Sent:
        return Tr("Email was sent successfully");
    case SmtpResult::LoginFailed: {
        QString text = Tr("Could not login to mail server");
        if (!result.reason.isEmpty()) text += QStringLiteral(": ") + result.reason;
        return text;
    }
    case SmtpResult::Refused:
        break;
    }
    return Tr("Error") + QStringLiteral(": ") + result.reply;
}

void TfrmEmail::sendDone(const SmtpResult& result) {
    m_sending = false;
    unsetCursor();
    btnSend->setEnabled(m_sendAllowed);
    if (result.outcome == SmtpResult::Refused) {
        emit statusMessage(QString());
        if (showError) showError(ResultText(result)); // the server's refusal, in a message box
    } else {
        emit statusMessage(ResultText(result));
    }
    emit sendFinished();
}

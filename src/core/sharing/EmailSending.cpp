#include "sharing/EmailSending.h"

#include "i18n/Translator.h"
#include "sharing/MailMessage.h"
#include "sharing/Recipients.h"

#include <QFile>
#include <QFileInfo>

namespace EmailSending {

QString ToText(const EmailDraft& draft) {
    return Recipients::WithCommas(draft.to);
}

Check Prepare(const EmailDraft& draft, QStringList* recipients) {
    recipients->clear();
    if (draft.to.trimmed().isEmpty() || draft.subject.trimmed().isEmpty() || draft.message.trimmed().isEmpty())
        return Check::MissingFields;
    *recipients = Recipients::Split(ToText(draft));
    return Recipients::Check(*recipients) ? Check::Ready : Check::InvalidRecipients;
}

SmtpResult Send(const EmailDraft& draft, const QStringList& recipients, const SmtpAccount& account,
                const SmtpOptions& options) {
    MailMessage mail;
    mail.NewIdentity();
    mail.from = draft.from.trimmed();
    for (const QString& r : recipients)
        mail.to << r.trimmed();
    mail.subject = draft.subject.trimmed();
    mail.text = draft.message;
    const QFileInfo attached(draft.attachmentPath);
    if (!draft.attachmentPath.isEmpty() && attached.isFile()) {
        QFile file(draft.attachmentPath);
        if (!file.open(QIODevice::ReadOnly)) {
            SmtpResult failed;
            failed.outcome = SmtpResult::Refused;
            failed.reply = Tr("The file %1 cannot be read: %2").arg(draft.attachmentPath, file.errorString());
            return failed;
        }
        mail.attachment = file.readAll();
        mail.attachmentName = attached.fileName();
    }
    QStringList addresses;
    for (const QString& r : recipients)
        addresses << Recipients::AddressPart(r);
    return SmtpSession::Send(account, Recipients::AddressPart(mail.from), addresses, MailText::Build(mail), options);
}

} // namespace EmailSending

#pragma once

#include "sharing/SmtpSession.h"

#include <QString>
#include <QStringList>

// What the composer holds when "Send" is pressed.
struct EmailDraft {
    QString from; // Name <address>
    QString to;   // as typed
    QString subject;
    QString message;
    QString attachmentPath; // empty: none
};

// The steps of a send that need no window: the check of the boxes and the recipients, then (off the window's
// thread) building the message and the SMTP session.
namespace EmailSending {

enum class Check { Ready, MissingFields, InvalidRecipients };

// The To box's text with ";" read as "," (what the box shows once "Send" was pressed).
QString ToText(const EmailDraft& draft);
// Whether the draft can be sent; recipients receives the split To text.
Check Prepare(const EmailDraft& draft, QStringList* recipients);

// Builds the message (the attachment only when the path names an existing file) and sends it. Blocking.
SmtpResult Send(const EmailDraft& draft, const QStringList& recipients, const SmtpAccount& account,
                const SmtpOptions& options = {});

} // namespace EmailSending

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// One e-mail as the composer sends it, and its MIME text: the headers, then a multipart root ("alternative"
// with the text part alone, "mixed" with an attachment) holding the text part (quoted-printable UTF-8 with
// the byte-order mark, CR LF line ends) and the attached file (base64, typed by its extension).
struct MailMessage {
    QString from;   // the sender line: Name <address>
    QStringList to; // the recipients, each a bare address or Name <address>
    QString subject;
    QString text;           // the message as typed
    QString attachmentName; // the attached file's name without folder; empty: no attachment
    QByteArray attachment;  // its bytes

    // Filled by NewIdentity(); fixed by tests.
    QString messageId; // a GUID in braces, written between angle brackets
    QDateTime date;
    QByteArray boundary; // of the multipart root

    // A new Message-ID, the date now and a new boundary.
    void NewIdentity();
};

namespace MailText {

// The message ready for the DATA command: CR LF lines, ASCII only.
QByteArray Build(const MailMessage& message);

// A header's value: control characters (a line break among them) become blanks, so a value can never start
// another header; text beyond ASCII, or too long for one line, becomes RFC 2047 encoded words (UTF-8, base64)
// folded over lines. nameLength is the length of "Name: " before it on the first line.
QByteArray HeaderText(const QString& value, int nameLength);
// An address header's value: a display name is encoded as above, the address in angle brackets stays as it is.
QByteArray AddressText(const QString& address, int nameLength);

// Quoted-printable of bytes whose lines end with CR LF (kept as hard line breaks), at most 76 characters a line.
QByteArray QuotedPrintable(const QByteArray& bytes);
// Base64 in lines of 76 characters, each ended by CR LF.
QByteArray Base64Lines(const QByteArray& bytes);
// The content type of a file from its name's extension (application/octet-stream when unknown).
QString ContentTypeFor(const QString& fileName);

} // namespace MailText

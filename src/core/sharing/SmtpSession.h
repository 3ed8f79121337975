#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>

// The mail account of the "Email" settings.
struct SmtpAccount {
    QString user;
    QString password;
    QString host;
    int port = 25;
    // On: TLS from the first byte (port 465). Off: STARTTLS when the server offers it.
    bool ssl = false;
};

struct SmtpOptions {
    int connectTimeoutSeconds = 30;
    // A server that sends no reply for this long has stopped answering.
    int responseTimeoutSeconds = 60;
    // A file of authorities trusted in place of the system's; empty: the system's (or SSL_CERT_FILE's).
    QString caFile;
    // Tests only: "host:port:address" entries that name a server on 127.0.0.1 by another name.
    QStringList resolve;
    // Set from another thread to end the session early.
    const std::atomic_bool* cancel = nullptr;
};

struct SmtpResult {
    enum Outcome {
        Sent,
        LoginFailed, // no connection, no greeting, or no secure connection: nothing was sent
        Refused,     // the server refused a command (reply holds its text), or the mail could not be made
    };
    Outcome outcome = LoginFailed;
    QString reply;  // the server's reply to the refused command
    QString reason; // why the login failed, for the user; may be empty
};

// One SMTP session through libcurl: connect (TLS checked against the trusted authorities), EHLO, STARTTLS,
// log in when the account has a password and the server offers authentication, MAIL FROM, RCPT TO for each
// recipient in order (the first refusal ends it), DATA, QUIT. Blocking; runs off the window's thread.
//
// The password never crosses an unencrypted connection to another machine: without SSL such a session
// requires STARTTLS and fails to log in when the server does not offer it. A server on this machine may be
// reached in the clear.
class SmtpSession {
public:
    static SmtpResult Send(const SmtpAccount& account, const QString& fromAddress, const QStringList& recipients,
                           const QByteArray& message, const SmtpOptions& options = {});

    // True for the names and addresses that stand for this machine (localhost, 127.x.x.x, ::1).
    static bool IsThisMachine(const QString& host);
    // Whether a session must be encrypted before the password is sent.
    static bool PasswordNeedsEncryption(const SmtpAccount& account);
};

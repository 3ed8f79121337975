#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The SMTP server of tests/support/smtp/smtp_server.py (aiosmtpd) on 127.0.0.1, started for one test: plain,
// with STARTTLS or with TLS from the start, with a certificate made for the test by openssl.
class LocalSmtpServer {
public:
    enum Mode { Plain, StartTls, Tls };
    struct Options {
        Mode mode = Plain;
        QString user, password;             // empty: no authentication offered
        QString mechanisms = "PLAIN,LOGIN"; // the AUTH mechanisms offered
        QStringList refuse;                 // recipients refused with 550
    };
    explicit LocalSmtpServer(const Options& options);
    ~LocalSmtpServer();

    bool isListening() const { return m_port > 0; }
    int port() const { return m_port; }
    QString error() const { return m_error; }
    // The certificate the server shows (its own authority): what the client is told to trust.
    QString certificateFile() const { return m_dir.filePath("cert.pem"); }

    struct Received {
        QString mailFrom;
        QStringList rcptTos;
        QByteArray data;
        bool tls = false;
        QString auth, login;
        QJsonObject parsed; // headers, type, parts (type, charset, disposition, filename, payload as base64)
    };
    QList<Received> received() const;

    // Makes cert.pem and key.pem for localhost and 127.0.0.1 in folder; false with error when openssl fails.
    static bool MakeCertificate(const QString& folder, QString* error);
    // The server script.
    static QString Script();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};

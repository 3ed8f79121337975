/*
 * Runs the Python SMTP script as a child process and reads back the mails it recorded. The
 * constructor turns the options into arguments, makes a certificate first if TLS is wanted, and
 * waits for the script to print its port. From then on the two sides share only the temporary
 * folder, where the script appends to received.jsonl and received() parses it anew at each call. A
 * failed start leaves the port at 0 and the reason in error().
 */
#include "LocalSmtpServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

QString LocalSmtpServer::Script() {
    return QStringLiteral(BRIMORA_TEST_SUPPORT_SOURCE "/smtp/smtp_server.py");
}

bool LocalSmtpServer::MakeCertificate(const QString& folder, QString* error) {
    QProcess openssl;
    // Merged so that readAll() below also returns what openssl writes to its error output.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                              "-addext", "subjectAltName=DNS:localhost,DNS:mail.example.test,IP:127.0.0.1", "-keyout",
                              folder + "/key.pem", "-out", folder + "/cert.pem"});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        *error = "openssl: " + QString::fromLocal8Bit(openssl.readAll());
        return false;
    }
    return true;
}

LocalSmtpServer::LocalSmtpServer(const Options& options) {
    QStringList args{Script(), "--record", m_dir.filePath("received.jsonl")};
    if (options.mode != Plain) {
        // Returning here leaves m_process unstarted and m_port 0, so isListening() is false.
        if (!MakeCertificate(m_dir.path(), &m_error)) return;
        args << "--mode" << (options.mode == Tls ? "tls" : "starttls") << "--cert" << certificateFile() << "--key"
             << m_dir.filePath("key.pem");
    }
    if (!options.user.isEmpty())
        args << "--user" << options.user << "--password" << options.password << "--mechanisms" << options.mechanisms;
    for (const QString& r : options.refuse)
        args << "--refuse" << r;
    // The script's error output goes straight to the test's own, which keeps it out of the line
    // read for the port.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The system's python holds aiosmtpd (python3-aiosmtpd).
    m_process.start("/usr/bin/python3", args);
    const QDeadlineTimer deadline(30000);
    QByteArray line;
    while (!deadline.hasExpired() && !line.endsWith('\n')) {
        // The wait is at least 1 ms, and what is left of the 30 seconds otherwise. A line may
        // arrive in parts, so reading goes on until its newline.
        if (!m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) break;
        line += m_process.readLine();
    }
    // "PORT 2525" gives 2525. Any other line, or none before the deadline, becomes the error text.
    if (line.startsWith("PORT "))
        m_port = line.mid(5).trimmed().toInt();
    else
        m_error = "the SMTP server did not start: " + QString::fromLocal8Bit(line);
}

LocalSmtpServer::~LocalSmtpServer() {
    m_process.kill();
    // Waits for the process to end before the members are destroyed, as m_dir then removes the
    // folder the script writes to.
    m_process.waitForFinished(5000);
}

QList<LocalSmtpServer::Received> LocalSmtpServer::received() const {
    QList<Received> all;
    QFile file(m_dir.filePath("received.jsonl"));
    if (!file.open(QIODevice::ReadOnly)) return all;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The newline after the last record leaves an empty piece in the split.
        if (line.trimmed().isEmpty()) continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        Received r;
        r.mailFrom = o["mail_from"].toString();
        for (const auto& v : o["rcpt_tos"].toArray())
            r.rcptTos << v.toString();
        // The message travels as base64 because JSON strings cannot hold arbitrary bytes.
        r.data = QByteArray::fromBase64(o["data"].toString().toLatin1());
        r.tls = o["tls"].toBool();
        r.auth = o["auth"].toString();
        r.login = o["login"].toString();
        r.parsed = o["parsed"].toObject();
        all << r;
    }
    return all;
}

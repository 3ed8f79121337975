/*
 * Decides by a lock file which process is the running program, then lets later starts and scripts
 * talk to it over a local socket. The lock comes first: only its holder clears and opens the
 * server name, while a start that loses connects to that name and writes a line. A connection
 * carries one line; the peer is closed after it, and its disconnection frees the socket object.
 */
#include "main/SingleInstance.h"

#include "common/InstanceName.h"

#include <QDir>
#include <QLocalSocket>
#include <QPointer>

SingleInstance::Result SingleInstance::acquire(const QString& lockFolder) {
    const QString lockPath = QDir(lockFolder).filePath(LockFileName());
    const QString name = InstanceServerName(lockFolder);
    auto lock = std::make_unique<QLockFile>(lockPath);
    lock->setStaleLockTime(0); // a lock whose process is gone is stale, however young
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError) {
            // Not held by another instance: the lock file itself could not be made.
            m_error = QStringLiteral("Brimora cannot write to its data folder %1, so it cannot start on it. "
                                     "The folder may be read-only or not accessible.")
                          .arg(QDir::toNativeSeparators(lockFolder));
            return Result::CannotLock;
        }
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(2000)) {
            // The receiver waits for the line end before it acts, so the newline is needed.
            socket.write("show\n");
            socket.waitForBytesWritten(2000);
            socket.disconnectFromServer();
            return Result::OtherActivated;
        }
        // The lock is held, but no connection was made within two seconds, for instance because
        // the holder has not reached listen() yet.
        return Result::OtherRunning;
    }
    m_lock = std::move(lock);
    QLocalServer::removeServer(name); // a socket left by a crashed run
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                // One command line per connection; a line may arrive in pieces.
                if (!peer->canReadLine() && peer->bytesAvailable() < 4096) return;
                const QByteArray line = peer->readLine(4096).trimmed();
                if (line.startsWith("show")) {
                    Q_EMIT showRequested();
                } else if (m_commandHandler) {
                    // If the peer is deleted while the handler runs, the guard turns null and the
                    // raw pointer is not touched again.
                    QPointer<QLocalSocket> guard(peer);
                    const QByteArray answer = m_commandHandler(line); // may let events run
                    if (!guard) return;
                    peer->write(answer + '\n');
                    peer->flush();
                }
                peer->disconnectFromServer();
            });
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    m_server->listen(name);
    return Result::Acquired;
}

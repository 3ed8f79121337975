#include "main/SingleInstance.h"

#include "common/InstanceSocket.h"

#include <QDir>
#include <QLocalSocket>

SingleInstance::Result SingleInstance::acquire(const QString& lockFolder) {
    const QString lockPath = QDir(lockFolder).filePath(LockFileName());
    const QString name = InstanceServerName(lockFolder);
    auto lock = std::make_unique<QLockFile>(lockPath);
    lock->setStaleLockTime(0); // a lock whose process is gone is stale, however young
    if (!lock->tryLock(0)) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(2000)) {
            socket.write("show\n");
            socket.waitForBytesWritten(2000);
            socket.disconnectFromServer();
            return Result::OtherActivated;
        }
        return Result::OtherRunning;
    }
    m_lock = std::move(lock);
    QLocalServer::removeServer(name); // a socket left by a crashed run
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] { readCommands(peer); });
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    m_server->listen(name);
    return Result::Acquired;
}

void SingleInstance::readCommands(QLocalSocket* peer) {
    // A command is one line; a peer that ends without the line break sent its last line whole.
    while (peer->canReadLine())
        handleCommand(peer->readLine().trimmed());
    if (peer->state() != QLocalSocket::ConnectedState && peer->bytesAvailable() > 0)
        handleCommand(peer->readAll().trimmed());
}

void SingleInstance::handleCommand(const QByteArray& line) {
    if (line == "show") {
        Q_EMIT showRequested();
        return;
    }
    handleQuickAccessCommand(line);
}

bool SingleInstance::handleQuickAccessCommand(const QByteArray& line) {
    if (line == "menu") {
        Q_EMIT menuRequested();
        return true;
    }
    if (line.startsWith("paste ")) {
        bool ok = false;
        const qint32 id = line.mid(6).trimmed().toInt(&ok);
        if (ok && id > 0) Q_EMIT pasteRequested(id);
        return true;
    }
    return false;
}

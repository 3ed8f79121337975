/*
 * Decides by a lock file whether this process may run on the folder, and links later starts to the
 * first over a local socket. acquire() either takes the lock and opens the server, or tries to
 * send "show" to the holder and reports whether it could connect. In the running program a
 * connection brings one line: "show" becomes a signal, other lines go to the command handler,
 * whose answer is written back before the connection closes.
 */
#include "main/SingleInstance.h"

#include "common/InstanceName.h"
#include "i18n/Translator.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>

SingleInstance::Result SingleInstance::acquire(const QString& lockFolder) {
    const QString lockPath = QDir(lockFolder).filePath(LockFileName());
    const QStringList paths = InstanceServerPaths(lockFolder);
    auto lock = std::make_unique<QLockFile>(lockPath);
    lock->setStaleLockTime(0); // a lock whose process is gone is stale, however young
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError) {
            // Not held by another instance: the lock file itself could not be made.
            m_error = Tr("Brimora cannot write to its data folder %1, so it cannot start on it. The folder may be "
                         "read-only or not accessible.")
                          .arg(QDir::toNativeSeparators(lockFolder));
            return Result::CannotLock;
        }
        // The holder may listen on any of these paths, so each gets up to two seconds to connect;
        // the first that does ends the search.
        for (const QString& path : paths) {
            QLocalSocket socket;
            socket.connectToServer(path);
            if (!socket.waitForConnected(2000)) continue;
            socket.write("show\n");
            socket.waitForBytesWritten(2000);
            socket.disconnectFromServer();
            return Result::OtherActivated;
        }
        // The lock is held, but no path accepted a connection.
        return Result::OtherRunning;
    }
    // QLockFile creates the file with the umask's permissions; like every file of ours it is the owner's.
    QFile::setPermissions(lockPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Kept as a member because QLockFile unlocks when destroyed; a local one would free the folder
    // on return.
    m_lock = std::move(lock);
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
                    // A client that leaves while the handler runs gets its socket deleted, so the
                    // notes and the answer check this guard before touching it.
                    QPointer<QLocalSocket> guard(peer);
                    const Note note = [guard](const QString& text) {
                        if (!guard) return;
                        // simplified() turns line breaks into spaces, which keeps a note on one
                        // line: "a", a line break and "b" go out as "note: a b".
                        guard->write("note: " + text.simplified().toUtf8() + '\n');
                        guard->flush();
                    };
                    const QByteArray answer = m_commandHandler(line, note); // may let events run
                    if (!guard) return;
                    peer->write(answer + '\n');
                    peer->flush();
                }
                peer->disconnectFromServer();
            });
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    // A failed listen does not undo the lock: the result is still Acquired, and listenError()
    // holds the reason.
    listen(paths, lockFolder);
    return Result::Acquired;
}

void SingleInstance::listen(const QStringList& paths, const QString& lockFolder) {
    QStringList failures;
    for (const QString& path : paths) {
        QLocalServer::removeServer(path); // a socket left by a crashed run (the lock says none runs)
        if (m_server->listen(path)) {
            m_listenError.clear();
            return;
        }
        failures << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), m_server->errorString());
    }
    // An empty list here means there was no path to try, since a success has already returned.
    if (failures.isEmpty())
        failures << Tr("neither the runtime folder (XDG_RUNTIME_DIR) nor %1 is a folder of yours that no one else "
                       "may write in")
                        .arg(QDir::toNativeSeparators(lockFolder));
    m_listenError = Tr("Brimora could not open its control channel (%1), so brimora-cli and a second start "
                       "cannot reach it.")
                        .arg(failures.join(QStringLiteral("; ")));
}

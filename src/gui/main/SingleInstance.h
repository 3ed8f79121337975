#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <functional>
#include <memory>

// One Brimora per data folder: the running program holds a lock file in the settings folder and
// listens on a local socket (InstanceServerPaths: in the user's runtime folder, else the settings folder),
// so that a second start can bring its window to the front and scripts (brimora-cli) can ask it to run a
// command.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // CannotLock: the lock file could not be made (a read-only or inaccessible folder); errorText says so.
    enum class Result { Acquired, OtherActivated, OtherRunning, CannotLock };

    // lockFolder must exist. Nothing is written when another instance holds the lock.
    Result acquire(const QString& lockFolder);
    static QString LockFileName() { return QStringLiteral("brimora.lock"); }
    const QString& errorText() const { return m_error; }
    // After Acquired: whether the control channel listens, and why not when it does not.
    bool listening() const { return m_server && m_server->isListening(); }
    const QString& listenError() const { return m_listenError; }
    // Where it listens (a socket file); empty when it does not.
    QString serverPath() const { return listening() ? m_server->fullServerName() : QString(); }

    // Answers one command line other than "show" (without its line end); the answer is sent back. Before it,
    // the handler may send notes (one line each, "note: " and the text) for a client that waits.
    using Note = std::function<void(const QString& text)>;
    using CommandHandler = std::function<QByteArray(const QByteArray& command, const Note& note)>;
    void setCommandHandler(CommandHandler handler) { m_commandHandler = std::move(handler); }

Q_SIGNALS:
    void showRequested();

private:
    void listen(const QStringList& paths, const QString& lockFolder);

    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    CommandHandler m_commandHandler;
    QString m_error;
    QString m_listenError;
};

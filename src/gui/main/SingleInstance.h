#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <functional>
#include <memory>

// One Brimora per data folder: the running program holds a lock file in the settings folder and
// listens on a local socket, so that a second start can bring its window to the front and scripts
// (brimora-cli) can ask it to run a command.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // CannotLock: the lock file could not be made (a read-only or inaccessible folder); errorText says so.
    enum class Result { Acquired, OtherActivated, OtherRunning, CannotLock };

    // lockFolder must exist. Nothing is written when another instance holds the lock.
    Result acquire(const QString& lockFolder);
    static QString LockFileName() { return QStringLiteral("brimora.lock"); }
    const QString& errorText() const { return m_error; }

    // Answers one command line other than "show" (without its line end); the answer is sent back.
    using CommandHandler = std::function<QByteArray(const QByteArray& command)>;
    void setCommandHandler(CommandHandler handler) { m_commandHandler = std::move(handler); }

Q_SIGNALS:
    void showRequested();

private:
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    CommandHandler m_commandHandler;
    QString m_error;
};

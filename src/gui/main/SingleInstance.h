#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

class QLocalSocket;

// One Brimora per data folder: the running program holds a lock file in the settings folder and
// listens on a local socket, so that a second start can bring its window to the front and brimora-cli
// can ask for the hot-key menu or a paste.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Result { Acquired, OtherActivated, OtherRunning };

    // lockFolder must exist. Nothing is written when another instance holds the lock.
    Result acquire(const QString& lockFolder);
    static QString LockFileName() { return QStringLiteral("brimora.lock"); }

Q_SIGNALS:
    void showRequested();
    // `brimora-cli menu`: the hot-key menu at the pointer.
    void menuRequested();
    // `brimora-cli paste ID`: the item pasted as if chosen in the hot-key menu.
    void pasteRequested(qint32 id);

private:
    void readCommands(QLocalSocket* peer);
    void handleCommand(const QByteArray& line);
    // The hot-key menu's commands; true when the line was one of them.
    bool handleQuickAccessCommand(const QByteArray& line);

    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

#include "platform/x11/ProcessExeName.h"

#include <QFile>
#include <QFileInfo>
#include <climits>
#include <unistd.h>

QString ProcessExeName(qint64 pid) {
    if (pid <= 0) return {};
    const QByteArray procFolder = QByteArray("/proc/") + QByteArray::number(pid) + "/";
    char target[PATH_MAX];
    const ssize_t length = readlink((procFolder + "exe").constData(), target, sizeof target);
    if (length > 0) {
        QString exe = QString::fromLocal8Bit(target, length);
        // An executable replaced while running (an update) reads as "/path/name (deleted)".
        const QString deleted = QStringLiteral(" (deleted)");
        if (exe.endsWith(deleted)) exe.chop(deleted.size());
        return QFileInfo(exe).fileName();
    }

    // Another user's process hides its executable link but not its name, as a process list shows it.
    QFile comm(QString::fromLocal8Bit(procFolder + "comm"));
    if (!comm.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(comm.readAll()).trimmed();
}

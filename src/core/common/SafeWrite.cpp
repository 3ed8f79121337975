/*
 * Replaces a file in one step, so that a reader finds either the old content or the new. The bytes
 * go to a temporary file in the same folder, which is synced, closed and then renamed over the
 * target. Four of the system calls go through a table that tests can exchange.
 */
#include "common/SafeWrite.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

long SystemWrite(int fd, const void* data, unsigned long size) {
    return ::write(fd, data, size);
}
int SystemFsync(int fd) {
    return ::fsync(fd);
}
int SystemClose(int fd) {
    return ::close(fd);
}
int SystemRename(const char* from, const char* to) {
    return ::rename(from, to);
}

const SafeWriteCalls kSystemCalls{SystemWrite, SystemFsync, SystemClose, SystemRename};
const SafeWriteCalls* g_calls = &kSystemCalls;

QString SystemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

const SafeWriteCalls& SystemSafeWriteCalls() {
    return kSystemCalls;
}

void SetSafeWriteCallsForTest(const SafeWriteCalls* calls) {
    g_calls = calls ? calls : &kSystemCalls;
}

bool SafeWrite(const QString& givenPath, const QByteArray& bytes, QString* errorText) {
    const SafeWriteCalls& calls = *g_calls;
    // A symbolic link keeps pointing where it did: its target is replaced, not the link.
    const QFileInfo given(givenPath);
    // A link whose target is missing has no canonical path, so its own name is used.
    const QString path = given.isSymLink() && given.exists() ? given.canonicalFilePath() : givenPath;
    auto fail = [&](const QString& step, int code) {
        if (errorText) *errorText = QStringLiteral("Cannot write %1: %2 (%3)").arg(path, SystemError(code), step);
        return false;
    };

    // mkstemp creates the file readable and writable by its owner only.
    QByteArray temp = QFile::encodeName(path) + SafeWriteTempMark + "XXXXXX";
    // The template ends in six X characters, which the call replaces in temp itself; later steps
    // use that name.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail(QStringLiteral("creating a temporary file"), errno);
    // The open argument tells whether fd still has to be closed. The error code is passed by
    // value, so the clean-up calls cannot change what is reported.
    auto abandon = [&](const QString& step, int code, bool open) {
        if (open) calls.close(fd);
        ::unlink(temp.constData());
        return fail(step, code);
    };

    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const long n = calls.write(fd, data, static_cast<unsigned long>(left));
        // An interrupted call wrote nothing and is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return abandon(QStringLiteral("writing"), errno, true);
        // A write of 0 bytes sets no error code, so a full disk is reported instead of looping
        // forever.
        if (n == 0) return abandon(QStringLiteral("writing"), ENOSPC, true);
        data += n;
        left -= n;
    }
    // The data must be on the disk before the rename; otherwise a power cut could leave the new
    // name on an incomplete file.
    if (calls.fsync(fd) != 0) return abandon(QStringLiteral("flushing to the disk"), errno, true);
    // After a failed close the descriptor must not be closed again.
    if (calls.close(fd) != 0) return abandon(QStringLiteral("closing"), errno, false);
    if (calls.rename(temp.constData(), QFile::encodeName(path).constData()) != 0)
        return abandon(QStringLiteral("replacing the file"), errno, false);

    // The rename itself reaches the disk with the folder's entry; the new file is in place already.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

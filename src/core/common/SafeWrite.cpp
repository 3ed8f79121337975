/*
 * Moves bytes from open() through write() to commit(), with m_fd and m_temp showing how far a
 * stream has come: a name with an open descriptor is still being written, a name without one only
 * waits for its rename or removal. A failed write() is remembered and reported by commit(), which
 * is why SafeWrite can ignore what write() returns. The write, fsync, close and rename steps go
 * through the table g_calls points to, so a test can swap them.
 */
#include "common/SafeWrite.h"

#include "i18n/Translator.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

// Only the pointer is kept, so the table given must outlive its use here.
void SetSafeWriteCallsForTest(const SafeWriteCalls* calls) {
    g_calls = calls ? calls : &kSystemCalls;
}

SafeWriteStream::SafeWriteStream(const QString& givenPath) {
    // A symbolic link keeps pointing where it did: its target is replaced, not the link.
    const QFileInfo given(givenPath);
    // exists() follows the link, so a dangling one keeps the given path: it has no canonical path,
    // and canonicalFilePath() would return an empty text.
    m_path = given.isSymLink() && given.exists() ? given.canonicalFilePath() : givenPath;
}

SafeWriteStream::~SafeWriteStream() {
    abandon();
}

// step: the English key of the step that failed, translated with the message.
bool SafeWriteStream::fail(const QString& step, int code, QString* errorText) {
    if (errorText) *errorText = Tr("Cannot write %1: %2 (%3)").arg(m_path, SystemError(code), TranslateText(step));
    return false;
}

bool SafeWriteStream::open(QString* errorText) {
    abandon();
    // mkstemp creates the file readable and writable by its owner only.
    m_temp = QFile::encodeName(m_path) + SafeWriteTempMark + "XXXXXX";
    // mkostemp writes the name it chose over the X's in m_temp itself, so from here m_temp is the
    // real path that commit() renames and abandon() unlinks. It lies beside the target because
    // rename cannot cross file systems.
    m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
    if (m_fd < 0) {
        m_temp.clear();
        return fail(UiText("creating a temporary file"), errno, errorText);
    }
    m_writeStep.clear();
    m_writeError = 0;
    return true;
}

bool SafeWriteStream::write(const char* data, qint64 size) {
    if (m_fd < 0 || m_writeError) return false;
    const SafeWriteCalls& calls = *g_calls;
    // One call may take fewer bytes than asked: of 10 bytes, a call that takes 4 leaves data 4
    // further on and size at 6 for the next round.
    while (size > 0) {
        const long n = calls.write(m_fd, data, static_cast<unsigned long>(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_writeStep = UiText("writing");
            // A write that returns 0 sets no errno, so it is reported as a full disk; the code
            // must not be 0, since m_writeError == 0 means no failure.
            m_writeError = n < 0 ? errno : ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

QString SafeWriteStream::temporaryPath() const {
    return m_fd >= 0 ? QFile::decodeName(m_temp) : QString();
}

bool SafeWriteStream::commit(QString* errorText) {
    const SafeWriteCalls& calls = *g_calls;
    if (m_fd < 0) return fail(UiText("creating a temporary file"), EBADF, errorText);
    // abandon() leaves m_writeStep and m_writeError alone, so the reason is still there for the
    // message after the cleanup.
    auto abandonWith = [&](const QString& step, int code) {
        abandon();
        return fail(step, code, errorText);
    };
    if (m_writeError) return abandonWith(m_writeStep, m_writeError);
    if (m_mode != 0600 && ::fchmod(m_fd, m_mode) != 0) return abandonWith(UiText("setting its mode"), errno);
    if (calls.fsync(m_fd) != 0) return abandonWith(UiText("flushing to the disk"), errno);
    // The descriptor is given up before the close, whatever its result, so that a later abandon()
    // cannot close a number that may by then belong to another file.
    const int fd = std::exchange(m_fd, -1);
    if (calls.close(fd) != 0) {
        // errno is saved first because unlink may overwrite it.
        const int code = errno;
        ::unlink(m_temp.constData());
        m_temp.clear();
        return fail(UiText("closing"), code, errorText);
    }
    if (calls.rename(m_temp.constData(), QFile::encodeName(m_path).constData()) != 0) {
        const int code = errno;
        ::unlink(m_temp.constData());
        m_temp.clear();
        return fail(UiText("replacing the file"), code, errorText);
    }
    m_temp.clear();

    // The rename itself reaches the disk with the folder's entry; the new file is in place already.
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

void SafeWriteStream::abandon() {
    if (m_fd >= 0) g_calls->close(std::exchange(m_fd, -1));
    if (!m_temp.isEmpty()) ::unlink(m_temp.constData());
    m_temp.clear();
}

bool SyncPath(const QString& path, QString* errorText) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link. Read-only
    // is enough for fsync, and it lets folders be opened too.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        const int code = errno;
        if (errorText) *errorText = Tr("Cannot flush %1 to the disk: %2").arg(path, SystemError(code));
        return false;
    }
    const bool ok = g_calls->fsync(fd) == 0;
    const int code = errno;
    ::close(fd);
    if (!ok && errorText) *errorText = Tr("Cannot flush %1 to the disk: %2").arg(path, SystemError(code));
    return ok;
}

bool SafeWrite(const QString& path, const QByteArray& bytes, QString* errorText) {
    SafeWriteStream stream(path);
    if (!stream.open(errorText)) return false;
    stream.write(bytes.constData(), bytes.size());
    return stream.commit(errorText);
}

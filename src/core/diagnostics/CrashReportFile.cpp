#include "diagnostics/CrashReportFile.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A report holds a stack of a few dozen frames: a few KB. Anything much larger is not one.
constexpr qint64 MaxCrashReportBytes = 1 << 20;

bool IsReportFile(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_size <= MaxCrashReportBytes;
}
} // namespace

QString TakeCrashReport(const QString& settingsFolder) {
    const QByteArray path = QFile::encodeName(settingsFolder + CrashReportFileName);
    struct stat entry {};
    if (::lstat(path.constData(), &entry) != 0) return {};
    // Only a regular file of a report's size is read: a FIFO would block the start until someone writes
    // to it, a device or a huge file would be read without end, and a link may lead anywhere.
    QString text;
    if (IsReportFile(entry)) {
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat opened {};
        if (fd >= 0 && ::fstat(fd, &opened) == 0 && IsReportFile(opened)) {
            QFile file;
            if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                text = QString::fromUtf8(file.read(MaxCrashReportBytes));
            else
                ::close(fd);
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    // Offered once: the entry goes whatever it was (a link goes, not what it leads to); a folder stays.
    if (!S_ISDIR(entry.st_mode)) ::unlink(path.constData());
    return text;
}

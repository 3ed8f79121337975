/*
 * Produces real resource shortages for tests: a tiny mounted disk that can be filled, emptied or
 * made read-only, and a process without free file descriptors. Both kinds undo their effect on
 * destruction.
 */
#include "SmallDisk.h"

#include <QFile>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

SmallDisk::SmallDisk(int kilobytes) {
    // Mounting is tried only as root; otherwise m_mounted stays false and the object is just a
    // temporary folder.
    if (!m_dir.isValid() || ::geteuid() != 0) return;
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallDisk::~SmallDisk() {
    // A lazy unmount succeeds even while files on the disk are still open. It runs before m_dir is
    // destroyed and removes the folder.
    if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void SmallDisk::fill() {
    QFile filler(path() + "filler");
    if (!filler.open(QIODevice::Append)) return;
    const QByteArray block(4096, 'f');
    // The flush matters: QFile buffers writes, so a full disk may only show up there.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // The last partial block: byte by byte until nothing more fits.
    filler.close();
    // Unbuffered, so each one-byte write reports directly whether it fitted.
    if (!filler.open(QIODevice::Append | QIODevice::Unbuffered)) return;
    while (filler.write("f", 1) == 1) {
    }
}

void SmallDisk::makeRoom() {
    QFile::remove(path() + "filler");
}

bool SmallDisk::makeReadOnly() {
    return m_mounted &&
           ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

FileDescriptorsUsedUp::FileDescriptorsUsedUp() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    m_soft = limit.rlim_cur;
    // The lowest free descriptor becomes the limit: no new one can be opened.
    const int lowest = ::open("/dev/null", O_RDONLY);
    if (lowest >= 0) ::close(lowest);
    // Descriptors must be below the limit. With 0, 1 and 2 open, the lowest free one is 3, and a
    // limit of 3 leaves none. Those already open keep working.
    limit.rlim_cur = static_cast<rlim_t>(lowest);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

FileDescriptorsUsedUp::~FileDescriptorsUsedUp() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(m_soft);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

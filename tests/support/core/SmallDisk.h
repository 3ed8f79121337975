#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs mounted on a temporary folder: a real disk that fills up. Needs root and a working mount;
// isMounted() says whether it could be had (tests skip otherwise).
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    // The mounted folder, ending with "/".
    QString path() const { return m_dir.path() + '/'; }
    // Writes a filler file until the disk refuses another byte.
    void fill();
    // Removes the filler, so there is room again.
    void makeRoom();
    // Makes the disk read-only, as a read-only medium or a full quota of inodes would be for writing.
    bool makeReadOnly();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// Uses up every file descriptor the process may open, as "too many open files" does, until destroyed.
class FileDescriptorsUsedUp {
public:
    FileDescriptorsUsedUp();
    ~FileDescriptorsUsedUp();
    FileDescriptorsUsedUp(const FileDescriptorsUsedUp&) = delete;
    FileDescriptorsUsedUp& operator=(const FileDescriptorsUsedUp&) = delete;

private:
    unsigned long m_soft = 0;
};

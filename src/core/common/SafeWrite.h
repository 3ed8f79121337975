#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

// The one way every persistent file is written: a temporary file beside the target (readable and writable
// by its owner only), written, synced to the disk and closed, each step checked, then renamed over the
// target. A failure at any step leaves the old file as it was, removes the temporary file and reports why
// in errorText.
bool SafeWrite(const QString& path, const QByteArray& bytes, QString* errorText = nullptr);

// SafeWrite for content that arrives in pieces (a download, a copy of a large file): the same temporary
// file, checks and rename. Nothing reaches the target until commit(); a stream destroyed without a commit
// removes its temporary file.
class SafeWriteStream {
public:
    explicit SafeWriteStream(const QString& path);
    ~SafeWriteStream();
    SafeWriteStream(const SafeWriteStream&) = delete;
    SafeWriteStream& operator=(const SafeWriteStream&) = delete;

    // Creates the temporary file.
    bool open(QString* errorText);
    // Appends bytes; false (with the reason kept for commit) once a write failed.
    bool write(const char* data, qint64 size);
    // Whether a write failed (commit then reports why and writes nothing).
    bool writeFailed() const { return m_writeError != 0; }
    // The temporary file while the stream is open: what was written so far, to be read back before commit.
    QString temporaryPath() const;
    // Sets the permission bits the file gets (by default readable and writable by its owner only).
    void setMode(mode_t mode) { m_mode = mode; }
    // Flushes to the disk, closes and renames over the target.
    bool commit(QString* errorText);
    // Removes the temporary file; the target stays as it was.
    void abandon();

private:
    bool fail(const QString& step, int code, QString* errorText);

    QString m_path;
    QByteArray m_temp;
    int m_fd = -1;
    mode_t m_mode = 0600;
    QString m_writeStep; // the step that failed while writing, reported by commit
    int m_writeError = 0;
};

// Flushes a file, or a folder's entries, to the disk (through the calls below, so tests can make it fail).
// False with the reason in errorText when it cannot be opened or the disk refused.
bool SyncPath(const QString& path, QString* errorText = nullptr);

// The system calls SafeWrite makes, so that tests can make one of them fail as a full or failing disk would.
struct SafeWriteCalls {
    long (*write)(int fd, const void* data, unsigned long size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
};
const SafeWriteCalls& SystemSafeWriteCalls();
// Replaces the calls for a test; nullptr puts the system calls back.
void SetSafeWriteCallsForTest(const SafeWriteCalls* calls);

// The prefix of SafeWrite's temporary files (after the target's name), for clearing leftovers of a crash.
inline constexpr const char* SafeWriteTempMark = ".brimora-tmp-";

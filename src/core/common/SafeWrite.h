#pragma once

#include <QByteArray>
#include <QString>

// The one way every persistent file is written: a temporary file beside the target (readable and writable
// by its owner only), written, synced to the disk and closed, each step checked, then renamed over the
// target. A failure at any step leaves the old file as it was, removes the temporary file and reports why
// in errorText.
bool SafeWrite(const QString& path, const QByteArray& bytes, QString* errorText = nullptr);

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

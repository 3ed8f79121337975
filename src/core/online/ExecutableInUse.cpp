/*
 * Searches the processes under /proc for one whose executable is the given file, comparing device
 * and inode numbers instead of paths, so a hard link or another spelling of the path still
 * matches.
 */
#include "online/ExecutableInUse.h"

#include <QFile>
#include <cctype>
#include <dirent.h>
#include <memory>
#include <string>
#include <sys/stat.h>

bool ExecutableInUse(const QString& path) {
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0) return false;
    const std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc) return false;
    while (const dirent* entry = ::readdir(proc.get())) {
        // Process folders are named by their number: "4711" is looked at, while "self" and
        // "meminfo" are skipped.
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
        // /proc/PID/exe leads to the program's file, even one removed or renamed since it started.
        const std::string exe = std::string("/proc/") + entry->d_name + "/exe";
        struct stat running {};
        if (::stat(exe.c_str(), &running) == 0 && running.st_dev == file.st_dev && running.st_ino == file.st_ino)
            return true;
    }
    return false;
}

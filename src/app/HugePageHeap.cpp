#include "HugePageHeap.h"

#include <cstdlib>
#include <unistd.h>

namespace {
constexpr const char* Tunables = "GLIBC_TUNABLES";
constexpr const char* HeapTuning = "glibc.malloc.hugetlb=1";
constexpr const char* Restarted = "BRIMORA_HUGEPAGE_HEAP";
} // namespace

void StartWithHugePageHeap(char** argv) {
#if defined(__GLIBC__) && defined(__linux__)
    if (std::getenv(Restarted)) {
        // The second start: the environment goes back to what the program was given.
        unsetenv(Restarted);
        unsetenv(Tunables);
        return;
    }
    if (std::getenv(Tunables)) return;
    // By its own path: started through /proc/self/exe, the process would be called "exe" (ps, pgrep, killall).
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) return;
    path[length] = '\0';
    setenv(Tunables, HeapTuning, 1);
    setenv(Restarted, "1", 1);
    execv(path, argv);
    // The new start failed: this one goes on, without the tuning.
    unsetenv(Restarted);
    unsetenv(Tunables);
#else
    (void)argv;
#endif
}

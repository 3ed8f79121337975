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
    setenv(Tunables, HeapTuning, 1);
    setenv(Restarted, "1", 1);
    execv("/proc/self/exe", argv);
    // The new start failed: this one goes on, without the tuning.
    unsetenv(Restarted);
    unsetenv(Tunables);
#else
    (void)argv;
#endif
}

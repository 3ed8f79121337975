#pragma once

// Loading the item table makes hundreds of thousands of small blocks: with transparent huge pages for the
// heap, the start takes a fraction of the page faults and about half the time (0.95 s -> 0.5 s at 100,000
// items). glibc takes that setting only from the environment when a process starts, so the program starts
// itself once more with it: same process, same arguments. The second start takes the variable out again, so
// programs started from Brimora do not inherit it. A GLIBC_TUNABLES the user set is left as it is.
// Returns only when no new start was made (or it failed); call it first thing in main().
void StartWithHugePageHeap(char** argv);

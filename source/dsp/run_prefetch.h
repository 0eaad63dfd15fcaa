#pragma once

#include <cstdint>

#include "dsp/network_kernels.h"
#include "dsp/tap_line.h"

namespace lumeokit {

// With dozens of instances their delay memory no longer stays in cache from one host buffer of an
// instance to its next, and the network's ~100 interleaved tap runs are more streams than the
// hardware prefetchers follow: every block would wait for memory. Asking for a block's lines one
// block ahead overlaps that wait with the block before; the loop kernel asks for them a few at a
// time. They go to the second-level cache; the first cannot hold two blocks of runs.

// Asm statements: a function made of prefetch builtins alone counts as one without effects, and
// calls to it may be dropped. They take plain addresses, which may lie past a buffer: a prefetch
// never faults.
inline void prefetchLine(const double* slot) { asm volatile("prefetcht1 (%0)" : : "r"(slot)); }

// The lines the next block's run adds to this block's: runs move on by `count` and hold count + 1
// slots, so the lines 8, 16, 24 and 32 slots past `count` cover it. Near the buffer's end they reach
// into the mirror instead of the start; that happens once per buffer length.
[[gnu::always_inline]] inline void prefetchNextRun(const double* run, int count) {
    static_assert(kNetworkBlock == 32, "four lines of eight slots per block");
    const uintptr_t next = reinterpret_cast<uintptr_t>(run) + static_cast<uintptr_t>(count) * sizeof(double);
    asm volatile("prefetcht1 64(%0)\n\tprefetcht1 128(%0)\n\tprefetcht1 192(%0)\n\tprefetcht1 256(%0)" : : "r"(next));
}

// The lines of `count` + 1 slots from `behind` slots before the line's write slot on.
inline void prefetchRun(const TapLine& line, int64_t behind, int count) {
    const double* run = line.runBehind(behind);
    for (int k = 0; k <= count; k += 8) prefetchLine(run + k);
}

}  // namespace lumeokit

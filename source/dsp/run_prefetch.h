#pragma once

#include <cstddef>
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
inline void prefetchAddress(uintptr_t address) { asm volatile("prefetcht1 (%0)" : : "r"(address)); }

// The lines the next block's run adds to this block's: runs move on by `count` and hold count + 1
// slots, so the lines 8, 16, 24 and 32 slots past `count` cover it. Near the buffer's end they reach
// into the mirror instead of the start; that happens once per buffer length.
[[gnu::always_inline]] inline void prefetchNextRun(const double* run, int count) {
    static_assert(kNetworkBlock == 32, "four lines of eight slots per block");
    const uintptr_t next = reinterpret_cast<uintptr_t>(run) + static_cast<uintptr_t>(count) * sizeof(double);
    asm volatile("prefetcht1 64(%0)\n\tprefetcht1 128(%0)\n\tprefetcht1 192(%0)\n\tprefetcht1 256(%0)" : : "r"(next));
}

// The lines of `bytes` bytes from `start` on.
inline void prefetchBytes(const void* start, std::size_t bytes) {
    const auto first = reinterpret_cast<uintptr_t>(start);
    for (std::size_t k = 0; k < bytes; k += 64) prefetchAddress(first + k);
}

// The lines of `count` + 1 slots from `behind` slots before the line's write slot on; past the
// buffer's mirror they are not the line's, which costs a wasted ask at worst.
inline void prefetchRun(const TapLine& line, int64_t behind, int count) {
    prefetchBytes(line.runBehind(behind), (static_cast<std::size_t>(count) + 1) * sizeof(double));
}

}  // namespace lumeokit

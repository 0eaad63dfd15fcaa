#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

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

// The lines of a block's run of kRunLimit slots, five asks in a row as the loop below would make them:
// at a host buffer of one block the asks cost as much as the block's other work outside the kernels.
[[gnu::always_inline]] inline void prefetchBlockRun(const double* run) {
    static_assert(TapLine::kRunLimit * sizeof(double) <= 5 * 64, "five lines per run");
    asm volatile("prefetcht1 (%0)\n\tprefetcht1 64(%0)\n\tprefetcht1 128(%0)\n\tprefetcht1 192(%0)\n\t"
                 "prefetcht1 256(%0)"
                 :
                 : "r"(run));
}

// The lines of `bytes` bytes from `start` on.
inline void prefetchBytes(const void* start, std::size_t bytes) {
    const auto first = reinterpret_cast<uintptr_t>(start);
    for (std::size_t k = 0; k < bytes; k += 64) prefetchAddress(first + k);
}

// The lines of `count` slots of a ring from slot `first` on, wrapping at its end; the whole ring when
// they reach round it.
inline void prefetchRing(std::span<const double> ring, std::size_t first, std::size_t count) {
    if (count >= ring.size()) {
        prefetchBytes(ring.data(), ring.size_bytes());
        return;
    }
    const std::size_t beforeEnd = std::min(count, ring.size() - first);
    prefetchBytes(ring.data() + first, beforeEnd * sizeof(double));
    prefetchBytes(ring.data(), (count - beforeEnd) * sizeof(double));
}

// The lines of `count` slots of a line from `behind` slots before its write slot on. Slots that run
// past the end are asked for in the mirror and again at the start, a few wasted asks at worst.
inline void prefetchSlots(const TapLine& line, int64_t behind, std::size_t count) {
    const std::span<const double> memory = line.memory();
    prefetchRing(memory, static_cast<std::size_t>(line.runBehind(behind) - memory.data()), count);
}

}  // namespace lumeokit

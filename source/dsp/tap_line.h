#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/network_kernels.h"

namespace lumeokit {

// A circular delay buffer read and written a network block at a time. Its first kRunLimit slots are
// kept mirrored past the end, so every run of up to kRunLimit slots is contiguous in memory: taps
// read straight from the buffer and blocks are stored straight into it, with no copies around the
// end.
class TapLine {
public:
    // A block's taps read one slot more than the block.
    static constexpr int kRunLimit = kNetworkBlock + 1;

    // Sets the nominal delay and the buffer size (at least length + 2), all zeros; never fewer than
    // eight runs' slots: two keep any run from being both put past the end and mirrored, and the
    // rest keep the allpasses' short lines from copying into the mirror every other block. Reuses
    // the existing storage when it is large enough; otherwise may throw std::bad_alloc.
    void resize(int32_t length, std::size_t size) {
        slots = std::max<std::size_t>(size, 8 * kRunLimit);
        storage.assign(slots + kRunLimit, 0.0);
        writeIndex = 0;
        nominalLength = length;
    }
    void clear() {
        std::fill(storage.begin(), storage.end(), 0.0);
        writeIndex = 0;
    }
    int32_t length() const { return nominalLength; }
    std::size_t size() const { return slots; }
    // All the line's memory, the mirror included.
    std::span<const double> memory() const { return storage; }

    // The run that starts `behind` slots (1..size) before the next write slot.
    const double* runBehind(int64_t behind) const {
        int64_t i = static_cast<int64_t>(writeIndex) - behind;
        if (i < 0) i += static_cast<int64_t>(slots);
        return storage.data() + i;
    }
    // Where the next values go, room for kRunLimit of them in a row; commit() stores them.
    double* writeSlots() { return storage.data() + writeIndex; }
    // Takes the `count` (at most kRunLimit) values put at writeSlots() into the ring and moves the write
    // slot past them.
    void commit(int count) {
        const std::size_t end = writeIndex + static_cast<std::size_t>(count);
        double* buffer = storage.data();
        // Values put past the end belong at the start; values put at the start are mirrored. The
        // whole mirror is copied either way, a fixed length copied inline: its other slots already
        // equal their counterparts, and copies of varying length cost the short lines a
        // mispredicted loop every few blocks.
        if (end > slots) std::copy_n(buffer + slots, kRunLimit, buffer);
        if (writeIndex < kRunLimit) std::copy_n(buffer, kRunLimit, buffer + slots);
        writeIndex = end >= slots ? end - slots : end;
    }
    void write(const double* values, int count) {
        std::copy(values, values + count, writeSlots());
        commit(count);
    }

private:
    std::vector<double> storage;  // slots, then the mirror of the first kRunLimit
    std::size_t slots = 2 * kRunLimit;
    std::size_t writeIndex = 0;
    int32_t nominalLength = 1;
};

}  // namespace lumeokit

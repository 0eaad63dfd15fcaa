#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "dsp/delay_line.h"

namespace lumeokit {

// A fixed fractional read position behind a delay line's write slot, split once into the whole
// samples behind it and the interpolation weight: delay D reads slot (write - ceil D) and the one
// after it, weighted ceil D - D. Integer delays get weight 0 and read exactly one slot.
struct FixedTap {
    int64_t behind = 1;
    double fraction = 0.0;

    static FixedTap forDelay(double delay) {
        const double whole = std::ceil(delay);
        return {static_cast<int64_t>(whole), whole - delay};
    }
};

// Runs of `count` consecutive slots, starting `behind` slots before the line's next write slot:
// a pointer into the buffer when the run does not cross the buffer's end, else a copy in `scratch`.
// Every slot of a run must have been written before the block that reads it starts.
inline const double* contiguousRun(const DelayLine& line, int64_t behind, int count, double* scratch) {
    const double* buffer = line.data();
    const int64_t size = static_cast<int64_t>(line.size());
    int64_t i = static_cast<int64_t>(line.writePosition()) - behind;
    if (i < 0) i += size;
    if (i + count <= size) return buffer + i;
    const int first = static_cast<int>(size - i);
    for (int k = 0; k < first; ++k) scratch[k] = buffer[i + k];
    for (int k = first; k < count; ++k) scratch[k] = buffer[k - first];
    return scratch;
}

// Stores `count` values at the write slot onwards and moves the write slot past them.
inline void writeRun(DelayLine& line, const double* values, int count) {
    double* buffer = line.data();
    const std::size_t i = line.writePosition();
    const int first = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(count), line.size() - i));
    std::copy(values, values + first, buffer + i);
    std::copy(values + first, values + count, buffer);
    line.advance(static_cast<std::size_t>(count));
}

}  // namespace lumeokit

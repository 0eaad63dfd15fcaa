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

// Runs of `count` consecutive samples, starting at the line's next write slot. Every slot a run
// reads must have been written before the run starts (count <= tap.behind - 1); reads wrap around
// the end of the buffer like single reads do.
inline void readRun(const DelayLine& line, FixedTap tap, int count, double* out) {
    const double* buffer = line.data();
    const int64_t size = static_cast<int64_t>(line.size());
    int64_t i = static_cast<int64_t>(line.writePosition()) - tap.behind;
    if (i < 0) i += size;
    const double f = tap.fraction;
    int k = 0;
    const int64_t straight = size - 1 - i;  // pairs (i, i + 1) that need no wrap
    for (const int end = straight < count ? static_cast<int>(straight) : count; k < end; ++k) {
        out[k] = buffer[i + k] + (buffer[i + k + 1] - buffer[i + k]) * f;
    }
    for (; k < count; ++k) {
        int64_t a = i + k;
        if (a >= size) a -= size;
        const int64_t b = a + 1 == size ? 0 : a + 1;
        out[k] = buffer[a] + (buffer[b] - buffer[a]) * f;
    }
}

// The values written `behind` samples before each sample of the run, without interpolation.
inline void readWholeRun(const DelayLine& line, int64_t behind, int count, double* out) {
    const double* buffer = line.data();
    const int64_t size = static_cast<int64_t>(line.size());
    int64_t i = static_cast<int64_t>(line.writePosition()) - behind;
    if (i < 0) i += size;
    const int first = static_cast<int>(std::min<int64_t>(count, size - i));
    for (int k = 0; k < first; ++k) out[k] = buffer[i + k];
    for (int k = first; k < count; ++k) out[k] = buffer[k - first];
}

// Stores `count` values at the write slot onwards and moves the write slot past them.
inline void writeRun(DelayLine& line, const double* values, int count) {
    double* buffer = line.data();
    const std::size_t i = line.writePosition();
    const int first = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(count), line.size() - i));
    for (int k = 0; k < first; ++k) buffer[i + k] = values[k];
    for (int k = first; k < count; ++k) buffer[k - first] = values[k];
    line.advance(static_cast<std::size_t>(count));
}

}  // namespace lumeokit

/*
 * Implements a circular delay buffer: a write fills the slot at the write index and moves the
 * index on, and reads count back from it.
 */
#include "dsp/delay_line.h"

#include <algorithm>

namespace lumeokit {

void DelayLine::resize(int32_t length, std::size_t size) {
    buffer.assign(size, 0.0);
    writeIndex = 0;
    nominalLength = length;
}

void DelayLine::clear() {
    std::fill(buffer.begin(), buffer.end(), 0.0);
    writeIndex = 0;
}

double DelayLine::read(double delay) const {
    const std::size_t n = buffer.size();
    const double size = static_cast<double>(n);
    // Below 1 the read would blend in the oldest slot, the next to be overwritten.
    delay = std::max(std::min(delay, size - 2.0), 1.0);
    // With size 10, write index 3 and delay 4.25, -1.25 wraps to 8.75: slot 8 weighs 0.25, slot 9
    // 0.75.
    double position = static_cast<double>(writeIndex) - delay;
    while (position < 0.0) {
        position += size;
    }
    const std::size_t i = static_cast<std::size_t>(position);
    const std::size_t j = i + 1 == n ? 0 : i + 1;
    const double fraction = position - static_cast<double>(i);
    return buffer[i] + (buffer[j] - buffer[i]) * fraction;
}

void DelayLine::write(double value) {
    buffer[writeIndex] = value;
    writeIndex = writeIndex + 1 == buffer.size() ? 0 : writeIndex + 1;
}

}  // namespace lumeokit

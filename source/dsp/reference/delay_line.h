#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumeokit {

// Circular buffer with a fixed nominal delay. Within one sample, read before write: a read at
// integer delay D then returns the value written D samples earlier.
class DelayLine {
public:
    // Sets the nominal delay and the exact buffer size (at least length + 2), all zeros.
    // Reuses the existing storage when it is large enough; otherwise may throw std::bad_alloc.
    void resize(int32_t length, std::size_t size);
    void clear();

    // Linearly interpolated read `delay` samples behind the write position, limited to [1, size - 2].
    double read(double delay) const {
        const std::size_t n = buffer.size();
        const double size = static_cast<double>(static_cast<int64_t>(n));
        delay = std::max(std::min(delay, size - 2.0), 1.0);
        double position = static_cast<double>(static_cast<int64_t>(writeIndex)) - delay;
        if (position < 0.0) {  // the delay is below the size, so one wrap is enough
            position += size;
            // A position a hair below zero rounds up to the size itself: that is slot 0.
            if (position >= size) position -= size;
        }
        // Signed conversions: positions are far below 2^63, and they compile to single instructions.
        const std::size_t i = static_cast<std::size_t>(static_cast<int64_t>(position));
        const std::size_t j = i + 1 == n ? 0 : i + 1;
        const double fraction = position - static_cast<double>(static_cast<int64_t>(i));
        return buffer[i] + (buffer[j] - buffer[i]) * fraction;
    }
    // The same value as read(length()), without the interpolation arithmetic.
    double readNominal() const {
        const int64_t position = static_cast<int64_t>(writeIndex) - nominalLength;
        return buffer[static_cast<std::size_t>(position < 0 ? position + static_cast<int64_t>(buffer.size()) : position)];
    }

    void write(double value) {
        buffer[writeIndex] = value;
        writeIndex = writeIndex + 1 == buffer.size() ? 0 : writeIndex + 1;
    }

    int32_t length() const { return nominalLength; }
    std::size_t size() const { return buffer.size(); }
    const double* data() const { return buffer.data(); }

    // For code that reads and writes runs of samples in place: the slot the next write goes to, and
    // moving it on by `count` samples once they have been stored (or skipped over silence).
    double* data() { return buffer.data(); }
    std::size_t writePosition() const { return static_cast<std::size_t>(writeIndex); }
    void advance(std::size_t count) {
        writeIndex += count;
        if (writeIndex >= buffer.size()) writeIndex %= buffer.size();
    }

private:
    std::vector<double> buffer;
    uint64_t writeIndex = 0;
    int32_t nominalLength = 1;
};

}  // namespace lumeokit

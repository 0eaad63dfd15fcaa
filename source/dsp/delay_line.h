#pragma once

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
    double read(double delay) const;
    double readNominal() const { return read(static_cast<double>(nominalLength)); }
    void write(double value);

    int32_t length() const { return nominalLength; }
    std::size_t size() const { return buffer.size(); }
    const double* data() const { return buffer.data(); }

private:
    std::vector<double> buffer;
    uint64_t writeIndex = 0;
    int32_t nominalLength = 1;
};

}  // namespace lumeokit

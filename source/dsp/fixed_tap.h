#pragma once

#include <cmath>
#include <cstdint>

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

}  // namespace lumeokit

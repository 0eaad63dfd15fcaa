// Colour comparisons for screenshots of the editor, in 0xRRGGBB.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace lumeokit::testing {

// Each channel of two 0xRRGGBB colours within the tolerance.
inline bool closeTo(uint32_t rgb, uint32_t expected, int tolerance) {
    for (int shift : {0, 8, 16}) {
        const int a = (rgb >> shift) & 0xFF, b = (expected >> shift) & 0xFF;
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

inline int brightness(uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF); }

}  // namespace lumeokit::testing

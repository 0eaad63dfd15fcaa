#pragma once

#include <cmath>

namespace lumeokit {

// Every value stored into a delay buffer or a recursive filter state passes through here, so a
// decaying tail reaches exact zeros and denormal numbers never enter the recursions.
inline double flushTiny(double value) {
    return std::fabs(value) < 1e-27 ? 0.0 : value;
}

}  // namespace lumeokit

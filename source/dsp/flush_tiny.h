#pragma once

#include <cmath>

namespace lumeokit {

// Every value stored into a delay buffer passes through here, and every recursive filter state at
// least at the end of each network block (within one block a state cannot decay from above the
// threshold into denormal numbers), so a decaying tail reaches exact zeros and denormal numbers
// never enter the recursions.
inline double flushTiny(double value) {
    return std::fabs(value) < 1e-27 ? 0.0 : value;
}

}  // namespace lumeokit

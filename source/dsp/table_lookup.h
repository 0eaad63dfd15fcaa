#pragma once

#include <cstddef>
#include <span>

namespace lumeokit {

// Piecewise-linear table lookup. Several value columns over the same breakpoints share one segment.
struct TableSegment {
    std::size_t index = 0;   // segment s: from breakpoint s to s + 1
    double fraction = 0.0;   // position within it; outside the table this extrapolates
};

// s counts the interior breakpoints that u strictly exceeds, so a breakpoint itself falls into the
// lower segment with fraction 1.
inline TableSegment locateSegment(std::span<const double> breakpoints, double u) {
    std::size_t s = 0;
    while (s + 2 < breakpoints.size() && u > breakpoints[s + 1]) {
        ++s;
    }
    return {s, (u - breakpoints[s]) / (breakpoints[s + 1] - breakpoints[s])};
}

inline double interpolate(std::span<const double> values, TableSegment segment) {
    const double v0 = values[segment.index];
    return v0 + (values[segment.index + 1] - v0) * segment.fraction;
}

}  // namespace lumeokit

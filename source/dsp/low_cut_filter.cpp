/*
 * Turns the normalized Low Cut value into high-pass coefficients, all scaled by 1 / (1 + q) so
 * that step() needs no division.
 */
#include "dsp/low_cut_filter.h"

#include <cmath>

#include "product/parameters.h"

namespace lumeokit {

void LowCutFilter::setCorner(double normalized, double sampleRate) {
    constexpr double kTwoPi = 6.283185307179586;
    constexpr double kInverseSqrt2 = 0.7071067811865476;  // Q = 1 / sqrt 2
    const double omega = plainOf(kLowCut, normalized) * kTwoPi / sampleRate;
    const double co = std::cos(omega);
    const double q = std::sin(omega) * kInverseSqrt2;
    const double norm = 1.0 / (1.0 + q);
    b0 = 0.5 * (1.0 + co) * norm;
    b2 = b0;
    // Equals -2 b0, so the numerator sums to zero and a constant input is blocked.
    b1 = -(1.0 + co) * norm;
    a1 = -2.0 * co * norm;
    a2 = (1.0 - q) * norm;
}

}  // namespace lumeokit

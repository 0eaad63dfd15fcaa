#pragma once

#include "dsp/flush_tiny.h"

namespace lumeokit {

// The one-pole low-pass y[k] = y[k-1] + c (x[k] - y[k-1]) over a block, in place, from `state`,
// which is left at the last output, flushed. Four samples a step: each output's share of the inputs
// is summed apart from the state, so the recursion waits on one multiply-add per four samples.
// Within one block a state above the flush threshold cannot decay into denormal numbers.
inline void lowpassRun(double& state, double* values, int count, double c) {
    const double a = 1.0 - c;
    const double a2 = a * a, a3 = a2 * a, a4 = a2 * a2;
    double y = state;
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const double v0 = c * values[k];
        const double v1 = a * v0 + c * values[k + 1];
        const double v2 = a * v1 + c * values[k + 2];
        const double v3 = a * v2 + c * values[k + 3];
        values[k] = a * y + v0;
        values[k + 1] = a2 * y + v1;
        values[k + 2] = a3 * y + v2;
        y = a4 * y + v3;
        values[k + 3] = y;
    }
    for (; k < count; ++k) {
        y = a * y + c * values[k];
        values[k] = y;
    }
    state = flushTiny(y);
}

}  // namespace lumeokit

#pragma once

#include "dsp/flush_tiny.h"

namespace lumeokit {

// Second-order Butterworth high-pass (12 dB per octave) in transposed direct form II.
// Passes everything until the first setCorner().
struct LowCutFilter {
    double a1 = 0.0;
    double a2 = 0.0;
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;

    // normalized: the Low Cut parameter's value, whose plain value is the corner in hertz. States untouched.
    void setCorner(double normalized, double sampleRate);

    // One sample from the states z1, z2, which it moves on.
    double step(double input, double& z1, double& z2) const {
        const double output = rounded(b0 * input) + z1;
        z1 = rounded(b1 * input) - rounded(a1 * output) + z2;
        z2 = rounded(b2 * input) - rounded(a2 * output);
        return output;
    }
    // Each product rounded on its own, also in code compiled with fused multiply-adds: near the low
    // corners the states nearly cancel, and any other rounding moves the output measurably.
    static double rounded(double x) {
        asm("" : "+x"(x));
        return x;
    }
    // The two states nearly cancel near the low corners, so they are larger than the output by far:
    // zeroing one alone while the other is kept would kick the filter back up. Both are flushed
    // together, once both are tiny, so a silent input ends in exact zeros.
    void keep(double z1, double z2) {
        const bool tiny = flushTiny(z1) == 0.0 && flushTiny(z2) == 0.0;
        s1 = tiny ? 0.0 : z1;
        s2 = tiny ? 0.0 : z2;
    }

    double process(double input) {
        double z1 = s1, z2 = s2;
        const double output = step(input, z1, z2);
        keep(z1, z2);
        return output;
    }
    void clear() {
        s1 = 0.0;
        s2 = 0.0;
    }
};

}  // namespace lumeokit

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

    // normalized 0..1 maps to a corner of 20 * 50^normalized Hz (20 Hz to 1 kHz). States untouched.
    void setCorner(double normalized, double sampleRate);

    double process(double input) {
        const double output = b0 * input + s1;
        s1 = flushTiny(b1 * input - a1 * output + s2);
        s2 = flushTiny(b2 * input - a2 * output);
        return output;
    }

    void clear() {
        s1 = 0.0;
        s2 = 0.0;
    }
};

}  // namespace lumeokit

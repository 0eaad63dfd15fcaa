#pragma once

#include "dsp/flush_tiny.h"

namespace lumeokit {

// First-order filter in transposed direct form; the identity until coefficients are set.
struct ShelfFilter {
    double a1 = 0.0;
    double b0 = 1.0;
    double b1 = 0.0;
    double state = 0.0;

    // Bilinear low shelf (s + h wc) / (s + wc), corner pre-warped: tanCorner = tan(pi fc / fs),
    // gain lowGain at 0 Hz and 1 at Nyquist. The state is left alone so changes are seamless.
    void setLowShelf(double tanCorner, double lowGain) {
        const double norm = 1.0 / (tanCorner + 1.0);
        a1 = (tanCorner - 1.0) * norm;
        b0 = (tanCorner * lowGain + 1.0) * norm;
        b1 = (tanCorner * lowGain - 1.0) * norm;
    }

    double process(double input) {
        const double output = b0 * input + state;
        state = flushTiny(b1 * input - a1 * output);
        return output;
    }
};

}  // namespace lumeokit

#pragma once

#include "dsp/reference/delay_line.h"
#include "dsp/flush_tiny.h"

namespace lumeokit {

// Schroeder allpass (-g + z^-L) / (1 - g z^-L) over the line's nominal length L.
struct Allpass {
    DelayLine line;
    double gain = 0.65;

    double step(double input) {
        const double delayed = line.readNominal();
        const double output = delayed - gain * input;
        line.write(flushTiny(gain * output + input));
        return output;
    }
};

}  // namespace lumeokit

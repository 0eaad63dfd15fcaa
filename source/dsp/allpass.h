#pragma once

#include <algorithm>
#include <cstddef>

#include "dsp/delay_line.h"
#include "dsp/flush_tiny.h"

namespace lumeokit {

// One chunk of an allpass: from `read` (the delayed values) and `in`, `count` outputs into `out` and
// as many values stored at `write`; returns whether any output is not 0. The read and the write run
// neither overlap nor meet `in` or `out`; `in` and `out` may be the same array.
using AllpassChunk = bool (*)(const double* read, double* write, const double* in, double* out, double gain,
                              int count);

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

    // `count` steps at once, the same arithmetic as step(), each chunk by `chunk` (an instruction
    // set's kernel). Works in chunks no longer than the delay, so each chunk only reads what earlier
    // chunks stored. `in` and `out` may be the same array. Returns whether any output is not 0.
    bool run(const double* in, double* out, int count, AllpassChunk chunk) {
        double* buffer = line.data();
        const std::size_t size = line.size();
        const int length = line.length();
        bool any = false;
        for (int done = 0; done < count;) {
            const std::size_t write = line.writePosition();
            const std::size_t read = write >= static_cast<std::size_t>(length) ? write - length : write + size - length;
            // Neither the read nor the write run may cross the end of the buffer within a chunk.
            const int n = static_cast<int>(std::min<std::size_t>(
                {static_cast<std::size_t>(count - done), static_cast<std::size_t>(length), size - write, size - read}));
            any |= chunk(buffer + read, buffer + write, in + done, out + done, gain, n);
            line.advance(static_cast<std::size_t>(n));
            done += n;
        }
        return any;
    }
};

}  // namespace lumeokit

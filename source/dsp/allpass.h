#pragma once

#include <algorithm>
#include <cstddef>

#include "dsp/delay_line.h"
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

    // The read and the write run of a chunk do not overlap, nor meet `in` or `out`: told so, the
    // compiler runs the chunk a vector of samples at a time.
    void runChunk(const double* __restrict read, double* __restrict write, const double* in, double* out,
                  int chunk) const {
        const double g = gain;
        for (int k = 0; k < chunk; ++k) {
            const double x = in[k];
            const double y = read[k] - g * x;
            write[k] = flushTiny(g * y + x);
            out[k] = y;
        }
    }

    // `count` steps at once, the same arithmetic as step(). Works in chunks no longer than the delay,
    // so each chunk only reads what earlier chunks stored. `in` and `out` may be the same array.
    void run(const double* in, double* out, int count) {
        double* buffer = line.data();
        const std::size_t size = line.size();
        const int length = line.length();
        for (int done = 0; done < count;) {
            const std::size_t write = line.writePosition();
            const std::size_t read = write >= static_cast<std::size_t>(length) ? write - length : write + size - length;
            // Neither the read nor the write run may cross the end of the buffer within a chunk.
            const int chunk = static_cast<int>(std::min<std::size_t>(
                {static_cast<std::size_t>(count - done), static_cast<std::size_t>(length), size - write, size - read}));
            runChunk(buffer + read, buffer + write, in + done, out + done, chunk);
            line.advance(static_cast<std::size_t>(chunk));
            done += chunk;
        }
    }
};

}  // namespace lumeokit

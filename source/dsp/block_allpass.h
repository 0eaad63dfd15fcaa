#pragma once

#include <algorithm>

#include "dsp/tap_line.h"

namespace lumeokit {

// Schroeder allpass (-g + z^-L) / (1 - g z^-L) over the line's nominal length L, a block at a time.
struct BlockAllpass {
    TapLine line;
    double gain = 0.65;

    // `count` samples by an instruction set's kernels. A whole block of a delay shorter than the
    // block goes in one call; otherwise in chunks no longer than the delay, so each chunk only reads
    // what earlier chunks stored, and whole vectors where the delay allows, so that the kernels
    // rarely take single samples. `in` and `out` may be the same array. Returns whether any output
    // is not 0.
    bool run(const double* in, double* out, int count, const NetworkKernels& kernels) {
        const int length = line.length();
        if (count == kNetworkBlock && length >= kNetworkVector && length < kNetworkBlock) {
            const bool any =
                kernels.shortAllpass(line.runBehind(kNetworkBlock), line.writeSlots(), in, out, gain, length);
            line.commit(count);
            return any;
        }
        const int longest = length < kNetworkVector ? length : length - length % kNetworkVector;
        bool any = false;
        for (int done = 0; done < count;) {
            const int n = std::min(count - done, longest);
            any |= kernels.allpassChunk(line.runBehind(length), line.writeSlots(), in + done, out + done, gain, n);
            line.commit(n);
            done += n;
        }
        return any;
    }
};

}  // namespace lumeokit

/*
 * Gives the engine tests their stereo buffers, their test signals and a loop that passes a buffer
 * through an engine, whose state carries over from one run to the next.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsp/reverb_engine.h"

namespace lumeokit::testing {

struct Stereo {
    std::vector<double> left;
    std::vector<double> right;

    explicit Stereo(std::size_t frames = 0) : left(frames, 0.0), right(frames, 0.0) {}
    std::size_t frames() const { return left.size(); }
};

inline Stereo run(ReverbEngine& engine, const Stereo& input) {
    Stereo output(input.frames());
    for (std::size_t n = 0; n < input.frames(); ++n) {
        engine.processSample(input.left[n], input.right[n], output.left[n], output.right[n]);
    }
    return output;
}

// The index at must be below frames, since the writes are unchecked.
inline Stereo impulse(std::size_t frames, double left, double right, std::size_t at = 0) {
    Stereo signal(frames);
    signal.left[at] = left;
    signal.right[at] = right;
    return signal;
}

// Deterministic noise in [-1, 1) from a 64-bit linear congruential generator (Knuth's MMIX constants).
class Noise {
public:
    explicit Noise(uint64_t seed) : state(seed) {}
    double next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift keeps the top 53 bits, which a double holds exactly. Dividing by 2^52 gives
        // [0, 2), and subtracting 1 centres it.
        return static_cast<double>(state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

private:
    uint64_t state;
};

}  // namespace lumeokit::testing

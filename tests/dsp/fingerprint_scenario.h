#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "signal_helpers.h"

namespace lumeokit::testing {

inline constexpr std::size_t kFingerprintWindow = 1024;
inline constexpr double kFingerprintRates[] = {44100.0, 96000.0};

// Fixed input and control changes through an engine: an impulse, noise bursts, decay, mix, low-cut and
// bypass changes. Returns the energy of each 1024-sample window, left then right, window by window.
// `made` are the engine's constructor arguments.
template <class Engine, class... Made>
std::vector<double> fingerprintEnergies(double rate, Made... made) {
    Engine engine(made...);
    engine.prepare(rate);
    auto at = [rate](double seconds) { return static_cast<std::size_t>(seconds * rate); };
    const std::size_t frames = at(3.5);
    Noise noise(20261220);
    std::vector<double> energies;
    double sumLeft = 0.0, sumRight = 0.0;
    for (std::size_t n = 0; n < frames; ++n) {
        if (n == at(1.0)) {
            engine.decayTarget = std::log(16.0) / std::log(128.0);  // 8 s
            engine.lowCutTarget = 0.4;
            engine.mixTarget = 0.6;
        }
        if (n == at(2.0)) engine.bypassTarget = 1.0;
        if (n == at(2.3)) {
            engine.bypassTarget = 0.0;
            engine.decayTarget = 0.0;
            engine.mixTarget = 1.0;
        }
        double inLeft = 0.0, inRight = 0.0;
        if (n == 100) inLeft = 1.0;
        if (n == at(2.6)) inRight = 0.5;
        if (n >= at(0.25) && n < at(0.5)) {
            inLeft = 0.5 * noise.next();
            inRight = 0.5 * noise.next();
        }
        if (n >= at(1.2) && n < at(1.4)) {
            inLeft = 0.8 * noise.next();
            inRight = 0.2 * noise.next();
        }
        double outLeft, outRight;
        engine.processSample(inLeft, inRight, outLeft, outRight);
        sumLeft += outLeft * outLeft;
        sumRight += outRight * outRight;
        if ((n + 1) % kFingerprintWindow == 0) {
            energies.push_back(sumLeft);
            energies.push_back(sumRight);
            sumLeft = sumRight = 0.0;
        }
    }
    return energies;
}

}  // namespace lumeokit::testing

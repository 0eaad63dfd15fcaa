#pragma once

#include <array>

namespace lumeokit {

// Natural-log gains per second of delay for one decay position: r[0] broadband, r[1..4] the regions
// below the shelf corners 100 Hz, 500 Hz, 2 kHz and 8 kHz.
using DecayRates = std::array<double, 5>;

struct MixGains {
    double dry = 1.0;
    double wet = 0.0;
};

// Decay position x = ln(2T) / ln 128 for a decay time of T seconds.
DecayRates decayRatesAt(double decayPosition);
// Weight of the recirculated part of the wet signal.
double tailWeightAt(double decayPosition);
MixGains mixGainsAt(double mix);

}  // namespace lumeokit

/*
 * Turns a decay position or a mix setting into gains through fixed breakpoint tables. Each public
 * function locates its argument's segment in a position table, then interpolates value rows within
 * that segment. A value row therefore needs one entry per breakpoint of its own position table, in
 * the same order.
 */
#include "dsp/control_tables.h"

#include "dsp/table_lookup.h"

namespace lumeokit {
namespace {

// Breakpoints at 0.5, 1, 2, 3, 4, 5, 10 and 30 s; the last one only closes the 10 s to 30 s segment.
constexpr std::array<double, 8> kDecayPositions = {
    0.0, 0.14285714285714285, 0.2857142857142857, 0.36928,
    0.42857142857142855, 0.4745611564124804, 0.6174182992696232, 0.8438415136583598};
// One row per rate, one column per decay position: the broadband rate is -8.98 at 0.5 s (column 0)
// and -4.30 at 10 s (column 6).
constexpr std::array<std::array<double, 8>, 5> kDecayRates = {{
    {-8.983521, -8.887128, -8.563875, -7.947826, -8.217353, -7.975728, -4.298058, -1.300491},
    {4.733943, 3.16529, 0.395079, -0.003377, 0.39309, 0.426734, 0.232372, 0.039926},
    {-6.209066, -5.049911, -1.626035, -0.239097, 0.874543, 1.20585, 0.606761, 0.236739},
    {0.20239, -1.35024, 0.149358, 0.514643, 0.449813, 0.312923, 0.138164, 0.006301},
    {1.720213, 3.856356, 5.454196, 5.118596, 5.555421, 5.428508, 3.014255, 0.939862},
}};

// Same scale as the decay positions, without 4 s and 30 s; 1.0 stands for 64 s, where 2T = 128.
constexpr std::array<double, 7> kTailPositions = {
    0.0, 0.142857142857, 0.285714285714, 0.36928, 0.4745611564, 0.6174182993, 1.0};
constexpr std::array<double, 7> kTailWeights = {1.8, 1.7, 1.25, 1.1, 1.05, 1.0, 1.0};

constexpr std::array<double, 9> kMixPoints = {0.0, 0.1, 0.25, 0.5, 0.7, 0.8, 0.9, 0.95, 1.0};
constexpr std::array<double, 9> kDryGains = {
    1.0, 1.0, 0.9660509, 0.8709636, 0.7161434, 0.5956621, 0.4265795, 0.2985383, 0.0};
constexpr std::array<double, 9> kWetGains = {
    0.0, 0.08709636, 0.23442288, 0.4954502, 0.699842, 0.8035262, 0.9015712, 0.9549926, 1.0};

}  // namespace

DecayRates decayRatesAt(double decayPosition) {
    const TableSegment segment = locateSegment(kDecayPositions, decayPosition);
    DecayRates rates;
    for (std::size_t k = 0; k < rates.size(); ++k) {
        rates[k] = interpolate(kDecayRates[k], segment);
    }
    return rates;
}

double tailWeightAt(double decayPosition) {
    return interpolate(kTailWeights, locateSegment(kTailPositions, decayPosition));
}

MixGains mixGainsAt(double mix) {
    // One segment serves both gains, so they stay a matched pair: 0.8709636 dry with 0.4954502 wet
    // at mix 0.5.
    const TableSegment segment = locateSegment(kMixPoints, mix);
    return {interpolate(kDryGains, segment), interpolate(kWetGains, segment)};
}

}  // namespace lumeokit

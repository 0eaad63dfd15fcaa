/*
 * Checks that a signal going once round any delay line comes back weaker, which keeps the reverb
 * tail decaying. For each rate and decay position the engine is reset, then the gain and shelves
 * of every line are read through the probe and evaluated as a frequency response, without
 * processing audio. The largest gain met is tracked along with its place, and both are pinned at
 * the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "dsp/reverb_engine.h"
#include "engine_probe.h"

namespace lumeokit {
namespace {

// |broadband gain x four shelves| of one line at a normalized angular frequency.
double loopGain(const ReverbEngine& engine, int line, double omega) {
    // z1 is a one-sample delay at this frequency. At 0 Hz it is 1, so each shelf reduces to (b0 +
    // b1) / (1 + a1).
    const std::complex<double> z1 = std::polar(1.0, -omega);
    std::complex<double> h = ReverbEngineProbe::lineGain(engine, line);
    for (int k = 0; k < kShelfCount; ++k) {
        const ShelfFilter s = ReverbEngineProbe::shelf(engine, line, k);
        h *= (s.b0 + s.b1 * z1) / (1.0 + s.a1 * z1);
    }
    return std::abs(h);
}

std::vector<double> decayPositions() {
    const double longest = std::log(24.0) / std::log(128.0);
    std::vector<double> positions = {0.14285714285714285, 0.2857142857142857, 0.36928, 0.42857142857142855,
                                     0.4745611564124804, 0.6174182992696232, longest};
    // The last step, 131 x 0.005 = 0.655, lands just above the longest position of about 0.654995,
    // so it is capped there.
    for (int i = 0; i <= 131; ++i) positions.push_back(std::min(longest, i * 0.005));
    return positions;
}

TEST(LoopGain, StaysBelowOneAtEveryRateDecayAndFrequency) {
    const std::vector<double> positions = decayPositions();
    double largest = 0.0;
    double largestPosition = -1.0, largestOmega = -1.0;
    int largestLine = -1;
    for (double rate : {8000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 768000.0}) {
        ReverbEngine engine;
        engine.prepare(rate);
        for (double position : positions) {
            engine.decayTarget = position;
            // Must follow the new target: no samples run before the coefficients are read, so the
            // reset alone has to bring them to this decay.
            engine.reset();
            for (int line = 0; line < kLineCount; ++line) {
                for (int f = 0; f <= 400; ++f) {
                    // 0 Hz, then logarithmic steps from 1 Hz up to Nyquist.
                    const double hz = f == 0 ? 0.0 : std::pow(rate / 2.0, (f - 1) / 399.0);
                    // The cap keeps rounding in the power from pushing the last step past Nyquist.
                    const double omega = std::min(std::numbers::pi, 2.0 * std::numbers::pi * hz / rate);
                    const double g = loopGain(engine, line, omega);
                    ASSERT_LT(g, 1.0) << "rate " << rate << " position " << position << " line " << line << " Hz " << hz;
                    if (g > largest) {
                        largest = g;
                        largestPosition = position;
                        largestOmega = omega;
                        largestLine = line;
                    }
                }
            }
        }
    }
    // Pins the margin itself, so a drift in either direction shows up even while the gain stays
    // below one.
    EXPECT_NEAR(largest, 0.9939, 0.00005);
    EXPECT_NEAR(largestPosition, std::log(24.0) / std::log(128.0), 1e-12);  // 12 s
    EXPECT_EQ(largestOmega, 0.0);
    EXPECT_EQ(largestLine, 0);  // the shortest line
}

}  // namespace
}  // namespace lumeokit

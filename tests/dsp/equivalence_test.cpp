// The shipped engine against the reference engine that runs every step one sample at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "dsp/reverb_engine.h"
#include "reference_engine.h"
#include "signal_helpers.h"

namespace lumeokit {
namespace {

using testing::Noise;

// Largest tolerated difference per output sample: the interpolation weights of the fixed taps are
// formed once instead of from each sample's read position, which moves the last bits.
constexpr double kTolerance = 1e-12;

struct RunResult {
    double largestDifference = 0.0;
    long exactSamples = 0;
    long samples = 0;
};

// Random host automation of all four parameters, noise, silence long enough for the tail to end,
// impulses, out-of-range and non-finite inputs, and resets.
RunResult compareOverRun(double rate, double seconds, uint64_t seed) {
    ReverbEngine shipped;
    reference::ReverbEngine reference;
    shipped.prepare(rate);
    reference.prepare(rate);
    Noise random(seed);
    auto uniform = [&random] { return 0.5 * (random.next() + 1.0); };
    RunResult result;
    const long frames = static_cast<long>(rate * seconds);
    double level = 0.5;
    long segmentEnd = 0;
    for (long n = 0; n < frames; ++n) {
        if (n >= segmentEnd) {
            // A new segment: loud, quiet or silent input, and a change of every parameter.
            const double kind = uniform();
            level = kind < 0.2 ? 0.0 : kind < 0.9 ? uniform() : 1.0;
            segmentEnd = n + static_cast<long>(uniform() * rate * (level == 0.0 ? 1.5 : 0.3));
            if (uniform() < 0.05) {
                shipped.reset();
                reference.reset();
            }
        }
        if (uniform() < 0.002) {
            const double mix = uniform(), decay = uniform() * std::log(24.0) / std::log(128.0);
            const double lowCut = uniform(), bypass = uniform() < 0.2 ? 1.0 : 0.0;
            shipped.mixTarget = reference.mixTarget = mix;
            shipped.decayTarget = reference.decayTarget = decay;
            shipped.lowCutTarget = reference.lowCutTarget = lowCut;
            shipped.bypassTarget = reference.bypassTarget = bypass;
        }
        double inLeft = level * random.next();
        double inRight = level * random.next();
        if (uniform() < 0.0001) inLeft = std::nan("");
        if (uniform() < 0.0001) inRight = 1.0;
        double l1, r1, l2, r2;
        shipped.processSample(inLeft, inRight, l1, r1);
        reference.processSample(inLeft, inRight, l2, r2);
        const double difference = std::max(std::fabs(l1 - l2), std::fabs(r1 - r2));
        result.largestDifference = std::max(result.largestDifference, difference);
        result.exactSamples += (l1 == l2 && r1 == r2) ? 1 : 0;
        ++result.samples;
        if (!(difference <= kTolerance)) {
            ADD_FAILURE() << "rate " << rate << " sample " << n << ": " << l1 << " vs " << l2 << ", " << r1 << " vs " << r2;
            return result;
        }
    }
    return result;
}

TEST(EngineEquivalence, MatchesTheReferenceOverLongRunsWithRandomAutomation) {
    // The rates the plug-in accepts, plus two below them where blocks must be split.
    const double rates[] = {22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 30517.5, 8000, 11025};
    uint64_t seed = 1;
    for (double rate : rates) {
        const RunResult r = compareOverRun(rate, rate >= 150000 ? 3.0 : 6.0, seed++);
        RecordProperty("rate_" + std::to_string(static_cast<long>(rate)), std::to_string(r.largestDifference));
        EXPECT_LE(r.largestDifference, kTolerance) << rate;
        std::printf("rate %.1f: largest difference %.3g, %.1f %% of samples bit for bit\n", rate,
                    r.largestDifference, 100.0 * static_cast<double>(r.exactSamples) / static_cast<double>(r.samples));
    }
}

TEST(EngineEquivalence, IdleNetworkOutputsExactZerosAndWakesUpAtOnce) {
    ReverbEngine shipped;
    reference::ReverbEngine reference;
    shipped.decayTarget = reference.decayTarget = 0.0;  // 0.5 s, so the tail ends within the run
    shipped.prepare(48000);
    reference.prepare(48000);
    Noise noise(9);
    double l1, r1, l2, r2;
    // A loud passage, a long silence (the idle path takes over), then an impulse in the middle of a
    // control interval.
    for (int n = 0; n < 48000 * 16; ++n) {
        const double x = n < 4800 ? noise.next() : 0.0;
        const double in = n == 48000 * 15 + 13 ? 1.0 : x;
        shipped.processSample(in, 0.5 * in, l1, r1);
        reference.processSample(in, 0.5 * in, l2, r2);
        ASSERT_NEAR(l1, l2, kTolerance) << n;
        ASSERT_NEAR(r1, r2, kTolerance) << n;
        if (n > 48000 * 14 && n < 48000 * 15) {
            ASSERT_EQ(l1, 0.0) << n;
            ASSERT_EQ(r1, 0.0) << n;
        }
    }
}

}  // namespace
}  // namespace lumeokit

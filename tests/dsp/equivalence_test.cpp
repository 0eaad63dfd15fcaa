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

const char* nameOf(InstructionSet set) { return set == InstructionSet::Avx2 ? "AVX2" : "SSE2"; }

// Both instruction sets are tested wherever this runs: a processor without AVX2 fails the AVX2 case
// rather than skipping it.
class EngineEquivalence : public ::testing::TestWithParam<InstructionSet> {
protected:
    void SetUp() override {
        if (GetParam() == InstructionSet::Avx2) {
            ASSERT_EQ(bestInstructionSet(), InstructionSet::Avx2) << "this processor has no AVX2: that path cannot be tested here";
        }
    }
};

// Random host automation of all four parameters, noise, silence long enough for the tail to end,
// impulses, out-of-range and non-finite inputs, and resets.
RunResult compareOverRun(InstructionSet set, double rate, double seconds, uint64_t seed) {
    ReverbEngine shipped(set);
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

TEST_P(EngineEquivalence, MatchesTheReferenceOverLongRunsWithRandomAutomation) {
    // The rates the plug-in accepts, plus two below them where blocks must be split.
    const double rates[] = {22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 30517.5, 8000, 11025};
    uint64_t seed = 1;
    for (double rate : rates) {
        const RunResult r = compareOverRun(GetParam(), rate, rate >= 150000 ? 3.0 : 6.0, seed++);
        RecordProperty("rate_" + std::to_string(static_cast<long>(rate)), std::to_string(r.largestDifference));
        EXPECT_LE(r.largestDifference, kTolerance) << rate;
        std::printf("%s, rate %.1f: largest difference %.3g, %.1f %% of samples bit for bit\n", nameOf(GetParam()), rate,
                    r.largestDifference, 100.0 * static_cast<double>(r.exactSamples) / static_cast<double>(r.samples));
    }
}

TEST_P(EngineEquivalence, IdleNetworkOutputsExactZerosAndWakesUpAtOnce) {
    ReverbEngine shipped(GetParam());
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

TEST(EngineInstructionSets, GiveTheSameBits) {
    ASSERT_EQ(bestInstructionSet(), InstructionSet::Avx2) << "this processor has no AVX2: that path cannot be tested here";
    for (double rate : {44100.0, 96000.0, 11025.0}) {
        ReverbEngine baseline(InstructionSet::Sse2), wide(InstructionSet::Avx2);
        baseline.prepare(rate);
        wide.prepare(rate);
        Noise noise(77);
        double l1, r1, l2, r2;
        for (int n = 0; n < static_cast<int>(rate * 2); ++n) {
            if (n % 4000 == 0) baseline.decayTarget = wide.decayTarget = 0.3 + 0.05 * (n / 4000 % 7);
            const double x = noise.next();
            baseline.processSample(x, -0.5 * x, l1, r1);
            wide.processSample(x, -0.5 * x, l2, r2);
            ASSERT_EQ(l1, l2) << rate << " " << n;
            ASSERT_EQ(r1, r2) << rate << " " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothInstructionSets, EngineEquivalence,
                         ::testing::Values(InstructionSet::Sse2, InstructionSet::Avx2),
                         [](const ::testing::TestParamInfo<InstructionSet>& info) { return nameOf(info.param); });

}  // namespace
}  // namespace lumeokit

// The shipped engine against the reference engine that runs every step one sample at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dsp/reference/reference_engine.h"
#include "dsp/reverb_engine.h"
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

enum class Drive { Samples, Blocks };

struct EngineCase {
    InstructionSet instructions;
    Drive drive;
};

std::string nameOf(const EngineCase& c) {
    return std::string(nameOf(c.instructions)) + (c.drive == Drive::Blocks ? "_Blocks" : "_Samples");
}

// Every instruction set this processor offers, each driven both ways. A set it lacks cannot run
// here; the suite names it (see InstructionSets.OfferedOnesAreTheOnesTested).
std::vector<EngineCase> offeredCases() {
    std::vector<EngineCase> cases;
    for (Drive drive : {Drive::Samples, Drive::Blocks}) {
        for (InstructionSet set : offeredInstructionSets()) cases.push_back({set, drive});
    }
    return cases;
}

// The shipped engine fed one sample at a time, or in runs of random length that end wherever the
// targets change or the engine is reset, as the processing frame feeds it.
class ShippedDriver {
public:
    ShippedDriver(InstructionSet set, Drive drive, double rate, uint64_t seed) : engine(set), drive(drive), lengths(seed) {
        engine.prepare(rate);
        nextEnd = drawLength();
    }

    // Processes the sample, or holds it for the run; returns the number of outputs now ready in
    // left and right, to be taken before the next push.
    std::size_t push(double inLeft, double inRight) {
        if (drive == Drive::Samples) {
            double l, r;
            engine.processSample(inLeft, inRight, l, r);
            left.assign(1, l);
            right.assign(1, r);
            return 1;
        }
        left.push_back(inLeft);
        right.push_back(inRight);
        return left.size() >= nextEnd ? flush() : 0;
    }
    // Runs the held samples before the targets change.
    std::size_t flush() {
        const std::size_t count = left.size();
        if (drive == Drive::Blocks && count > 0) {
            engine.processBlock(left.data(), right.data(), left.data(), right.data(), static_cast<int>(count));
            nextEnd = drawLength();
        }
        return count;
    }
    void take() {
        left.clear();
        right.clear();
    }

    ReverbEngine engine;
    std::vector<double> left, right;

private:
    std::size_t drawLength() { return 1 + static_cast<std::size_t>(0.5 * (lengths.next() + 1.0) * 700.0); }

    Drive drive;
    Noise lengths;
    std::size_t nextEnd = 1;
};

class EngineEquivalence : public ::testing::TestWithParam<EngineCase> {};

// Random host automation of all four parameters, noise, silence long enough for the tail to end,
// impulses, out-of-range and non-finite inputs, and resets.
RunResult compareOverRun(const EngineCase& engineCase, double rate, double seconds, uint64_t seed) {
    ShippedDriver shipped(engineCase.instructions, engineCase.drive, rate, seed + 1000);
    reference::ReverbEngine reference;
    reference.prepare(rate);
    Noise random(seed);
    auto uniform = [&random] { return 0.5 * (random.next() + 1.0); };
    RunResult result;
    const long frames = static_cast<long>(rate * seconds);
    double level = 0.5;
    long segmentEnd = 0;
    std::vector<double> expectedLeft, expectedRight;
    long compared = 0;
    // Compares the outputs the shipped engine has made so far with the reference's.
    auto compare = [&](std::size_t ready) {
        if (ready == 0) return true;
        for (std::size_t k = 0; k < ready; ++k, ++compared) {
            const double l1 = shipped.left[k], r1 = shipped.right[k];
            const double l2 = expectedLeft[k], r2 = expectedRight[k];
            const double difference = std::max(std::fabs(l1 - l2), std::fabs(r1 - r2));
            result.largestDifference = std::max(result.largestDifference, difference);
            result.exactSamples += (l1 == l2 && r1 == r2) ? 1 : 0;
            ++result.samples;
            if (!(difference <= kTolerance)) {
                ADD_FAILURE() << "rate " << rate << " sample " << compared << ": " << l1 << " vs " << l2 << ", " << r1
                              << " vs " << r2;
                return false;
            }
        }
        shipped.take();
        expectedLeft.clear();
        expectedRight.clear();
        return true;
    };
    for (long n = 0; n < frames; ++n) {
        if (n >= segmentEnd) {
            // A new segment: loud, quiet or silent input, and a change of every parameter.
            const double kind = uniform();
            level = kind < 0.2 ? 0.0 : kind < 0.9 ? uniform() : 1.0;
            segmentEnd = n + static_cast<long>(uniform() * rate * (level == 0.0 ? 1.5 : 0.3));
            if (uniform() < 0.05) {
                if (!compare(shipped.flush())) return result;
                shipped.engine.reset();
                reference.reset();
            }
        }
        if (uniform() < 0.002) {
            if (!compare(shipped.flush())) return result;
            const double mix = uniform(), decay = uniform() * std::log(24.0) / std::log(128.0);
            const double lowCut = uniform(), bypass = uniform() < 0.2 ? 1.0 : 0.0;
            shipped.engine.mixTarget = reference.mixTarget = mix;
            shipped.engine.decayTarget = reference.decayTarget = decay;
            shipped.engine.lowCutTarget = reference.lowCutTarget = lowCut;
            shipped.engine.bypassTarget = reference.bypassTarget = bypass;
        }
        double inLeft = level * random.next();
        double inRight = level * random.next();
        if (uniform() < 0.0001) inLeft = std::nan("");
        if (uniform() < 0.0001) inRight = 1.0;
        double l2, r2;
        reference.processSample(inLeft, inRight, l2, r2);
        expectedLeft.push_back(l2);
        expectedRight.push_back(r2);
        if (!compare(shipped.push(inLeft, inRight))) return result;
    }
    compare(shipped.flush());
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
        std::printf("%s, rate %.1f: largest difference %.3g, %.1f %% of samples bit for bit\n", nameOf(GetParam()).c_str(),
                    rate, r.largestDifference, 100.0 * static_cast<double>(r.exactSamples) / static_cast<double>(r.samples));
    }
}

// The shipped engine and the reference side by side on the same mono-derived input (right = half
// the left), each shipped output compared as soon as it is made; `alsoCheck` sees each of them
// with its sample number.
class Lockstep {
public:
    Lockstep(const EngineCase& engineCase, double rate, uint64_t seed)
        : shipped(engineCase.instructions, engineCase.drive, rate, seed) {
        reference.prepare(rate);
    }

    // Fails the test (fatally) at the first difference beyond the tolerance.
    void push(double in) {
        double left, right;
        reference.processSample(in, 0.5 * in, left, right);
        expectedLeft.push_back(left);
        expectedRight.push_back(right);
        check(shipped.push(in, 0.5 * in));
    }
    // Runs what the shipped engine holds; before the targets change and at the end.
    void flush() { check(shipped.flush()); }

    ShippedDriver shipped;
    reference::ReverbEngine reference;
    std::function<void(long n, double left, double right)> alsoCheck = [](long, double, double) {};
    long compared = 0;

private:
    void check(std::size_t ready) {
        if (ready == 0) return;
        for (std::size_t k = 0; k < ready; ++k, ++compared) {
            ASSERT_NEAR(shipped.left[k], expectedLeft[k], kTolerance) << compared;
            ASSERT_NEAR(shipped.right[k], expectedRight[k], kTolerance) << compared;
            alsoCheck(compared, shipped.left[k], shipped.right[k]);
        }
        shipped.take();
        expectedLeft.erase(expectedLeft.begin(), expectedLeft.begin() + static_cast<long>(ready));
        expectedRight.erase(expectedRight.begin(), expectedRight.begin() + static_cast<long>(ready));
    }

    std::vector<double> expectedLeft, expectedRight;
};

TEST_P(EngineEquivalence, IdleNetworkOutputsExactZerosAndWakesUpAtOnce) {
    Lockstep run(GetParam(), 48000, 5);
    run.shipped.engine.decayTarget = run.reference.decayTarget = 0.0;  // 0.5 s, so the tail ends within the run
    run.shipped.engine.reset();
    run.reference.reset();
    run.alsoCheck = [](long n, double left, double right) {
        if (n > 48000 * 14 && n < 48000 * 15) {
            ASSERT_EQ(left, 0.0) << n;
            ASSERT_EQ(right, 0.0) << n;
        }
    };
    Noise noise(9);
    // A loud passage, a long silence (the idle path takes over), then an impulse in the middle of a
    // control interval.
    for (int t = 0; t < 48000 * 16; ++t) {
        const double x = t < 4800 ? noise.next() : 0.0;
        run.push(t == 48000 * 15 + 13 ? 1.0 : x);
        if (::testing::Test::HasFatalFailure()) return;
    }
    run.flush();
    EXPECT_EQ(run.compared, 48000 * 16);
}

TEST_P(EngineEquivalence, FollowsTheReferenceThroughAShelfAtUnityGain) {
    // At this decay the 100 Hz shelf's gain is 1 to the last bit: its b1 / b0 - a1 is exactly 0.
    // The engine starts there, leaves it and comes back, then starts there anew.
    constexpr double kUnityShelfDecay = 0.36857176266101438;
    Lockstep run(GetParam(), 48000, 7);
    Noise noise(11);
    for (const double decay : {kUnityShelfDecay, 0.5, kUnityShelfDecay}) {
        run.flush();
        run.shipped.engine.decayTarget = run.reference.decayTarget = decay;
        if (decay == kUnityShelfDecay) {
            run.shipped.engine.reset();
            run.reference.reset();
        }
        for (int t = 0; t < 12000; ++t) {
            run.push(noise.next());
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    run.flush();
    EXPECT_EQ(run.compared, 36000);
}

TEST(InstructionSets, OfferedOnesAreTheOnesTested) {
    const std::vector<InstructionSet> offered = offeredInstructionSets();
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), InstructionSet::Sse2) << "every x86-64 processor has SSE2";
    EXPECT_EQ(offered.back(), bestInstructionSet());
    std::string tested, notOffered;
    for (InstructionSet set : kInstructionSets) {
        (isOffered(set) ? tested : notOffered) += " " + std::string(nameOf(set));
    }
    std::printf("instruction sets tested:%s; not offered by this processor:%s\n", tested.c_str(),
                notOffered.empty() ? " none" : notOffered.c_str());
    RecordProperty("tested", tested);
    RecordProperty("not_offered", notOffered);
}

void setVariable(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

TEST(InstructionSets, EnvironmentForcesAnOfferedSetOnly) {
    const char* before = std::getenv("LUMEO_INSTRUCTION_SET");
    const std::string saved = before ? before : "";
    for (InstructionSet set : kInstructionSets) {
        setVariable("LUMEO_INSTRUCTION_SET", std::string(nameOf(set)).c_str());
        EXPECT_EQ(chosenInstructionSet(), isOffered(set) ? set : bestInstructionSet()) << nameOf(set);
    }
    for (const char* name : {"", "AVX2", "avx1024", "sse2 "}) {
        setVariable("LUMEO_INSTRUCTION_SET", name);
        EXPECT_EQ(chosenInstructionSet(), bestInstructionSet()) << "'" << name << "'";
    }
    setVariable("LUMEO_INSTRUCTION_SET", saved.c_str());
}

INSTANTIATE_TEST_SUITE_P(OfferedInstructionSetsAndDrives, EngineEquivalence, ::testing::ValuesIn(offeredCases()),
                         [](const ::testing::TestParamInfo<EngineCase>& info) { return nameOf(info.param); });

}  // namespace
}  // namespace lumeokit

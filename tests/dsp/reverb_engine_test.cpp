/*
 * Checks the reverb engine by its output samples and, through a probe, by its smoothed controls
 * and gains. Targets set before prepare or reset apply at once, while targets changed later are
 * reached by gliding, so the place of each assignment decides what a test sees. Several tests feed
 * two engines, or an engine and a hand-built model, and compare the outputs, which leaves one
 * property as the possible difference. Positions in the output include the latency, 32 samples at
 * 48 kHz.
 */
#include "dsp/reverb_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dsp/control_tables.h"
#include "dsp/engine_layout.h"
#include "dsp/low_cut_filter.h"
#include "dsp/reference/allpass.h"
#include "engine_probe.h"
#include "signal_helpers.h"

namespace lumeokit {
namespace {

using testing::impulse;
using testing::Noise;
using testing::run;
using testing::Stereo;

double peak(const std::vector<double>& v) {
    double p = 0.0;
    for (double x : v) p = std::max(p, std::fabs(x));
    return p;
}

TEST(ReverbEngine, PassesSanitizedInputThroughBeforePrepare) {
    ReverbEngine engine;
    EXPECT_EQ(engine.latencySamples(), 32);
    engine.startBuffer(512);  // no memory to ask for yet
    // Both start at 1.0 so that the checks below can tell a written 0.0 from an output left
    // untouched; the NaN on the right has to come out as 0.0.
    double left = 1.0, right = 1.0;
    engine.processSample(0.3, std::nan(""), left, right);
    EXPECT_EQ(left, 0.3);
    EXPECT_EQ(right, 0.0);
}

TEST(ReverbEngine, DryOnlyMixDelaysAnImpulseByTheLatencyAndAddsNothing) {
    struct Case { double left; double right; };
    for (const Case c : {Case{1.0, 0.0}, Case{0.0, 1.0}, Case{-0.7, 0.25}}) {
        ReverbEngine engine;
        engine.mixTarget = 0.0;
        engine.prepare(48000);
        const Stereo out = run(engine, impulse(20000, c.left, c.right));
        for (std::size_t n = 0; n < out.frames(); ++n) {
            // Exact equality needs a dry gain of exactly 1 and a wet part of exactly 0 at mix 0.
            // The impulse goes in at sample 0 and comes out at 32.
            ASSERT_EQ(out.left[n], n == 32 ? c.left : 0.0) << n;
            ASSERT_EQ(out.right[n], n == 32 ? c.right : 0.0) << n;
        }
    }
}

TEST(ReverbEngine, LatencyFollowsTheRate) {
    for (auto [rate, latency] : {std::pair{44100.0, 32}, {96000.0, 71}, {192000.0, 141}}) {
        ReverbEngine engine;
        engine.mixTarget = 0.0;
        engine.prepare(rate);
        EXPECT_EQ(engine.latencySamples(), latency);
        const Stereo out = run(engine, impulse(400, 1.0, 0.0));
        EXPECT_EQ(out.left[latency], 1.0) << rate;
        EXPECT_EQ(peak(out.left), 1.0) << rate;
    }
}

TEST(ReverbEngine, BypassFromResetGivesTheDelayedInput) {
    ReverbEngine engine;
    engine.bypassTarget = 1.0;
    engine.prepare(48000);
    Noise noise(7);
    Stereo in(4000);
    for (std::size_t n = 0; n < in.frames(); ++n) {
        in.left[n] = noise.next();
        in.right[n] = noise.next();
    }
    const Stereo out = run(engine, in);
    for (std::size_t n = 0; n < 32; ++n) {
        ASSERT_EQ(out.left[n], 0.0);
        ASSERT_EQ(out.right[n], 0.0);
    }
    for (std::size_t n = 32; n < in.frames(); ++n) {
        // Not exact as in the dry-only test: the crossfade adds (dry - processed) back to the
        // processed signal, which can round in the last bits.
        ASSERT_NEAR(out.left[n], in.left[n - 32], 1e-15) << n;
        ASSERT_NEAR(out.right[n], in.right[n - 32], 1e-15) << n;
    }
}

TEST(ReverbEngine, BypassCrossfadesWithA15msTimeConstantAndTheTailKeepsRunning) {
    // Two engines see the same input; one is switched to bypass. Its output is the processed signal
    // plus the crossfade position times (delayed dry - processed), so that position can be read back.
    ReverbEngine processed, switched;
    processed.prepare(48000);
    switched.prepare(48000);
    const std::size_t switchAt = 4800;
    double pl, pr, sl, sr;
    for (std::size_t n = 0; n < 8000; ++n) {
        const double in = 1.0;  // the delayed dry signal is 1.0 from sample 32 on
        if (n == switchAt) switched.bypassTarget = 1.0;
        processed.processSample(in, 0.0, pl, pr);
        switched.processSample(in, 0.0, sl, sr);
        if (n < switchAt) {
            ASSERT_EQ(sl, pl);
            continue;
        }
        // The crossfade already moves on the switching sample, hence the + 1: at n = 4800, k is 1
        // and the position 1 - exp(-1/720), about 0.00139. 720 samples are 15 ms at 48 kHz.
        const double k = static_cast<double>(n - switchAt + 1);
        // The position comes from a division by this distance; near zero it would blow rounding
        // errors up past the 1e-9 tolerance.
        ASSERT_GT(std::fabs(1.0 - pl), 0.1);
        EXPECT_NEAR((sl - pl) / (1.0 - pl), 1.0 - std::exp(-k / 720.0), 1e-9) << n;
    }

    // Back from bypass: the network kept running, so a tail is there at once.
    ReverbEngine engine;
    engine.bypassTarget = 1.0;
    engine.prepare(48000);
    run(engine, impulse(4800, 1.0, 0.0));
    engine.bypassTarget = 0.0;
    const Stereo tail = run(engine, Stereo(4800));
    // The first 2400 samples, 50 ms, are skipped to let the crossfade leave bypass:
    // exp(-2400/720), about 0.036 of it, remains by then.
    EXPECT_GT(peak(std::vector<double>(tail.left.begin() + 2400, tail.left.end())), 1e-4);
}

TEST(ReverbEngine, InputsBeyondTheLimitAreClampedInDryAndWetPaths) {
    for (double sign : {1.0, -1.0}) {
        ReverbEngine huge, limit;
        huge.mixTarget = limit.mixTarget = 0.5;
        huge.prepare(48000);
        limit.prepare(48000);
        // 5e6 and 2e300 both have to act as 1e6, in the dry path and in the network, or the two
        // runs would differ.
        const Stereo a = run(huge, impulse(30000, sign * 5000000.0, sign * 2e300));
        const Stereo b = run(limit, impulse(30000, sign * 1000000.0, sign * 1000000.0));
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.right, b.right);
        // 0.8709636 is the dry gain at mix 0.5. The wet signal starts on the same sample, so 20 %
        // of the limit is left for it.
        EXPECT_NEAR(a.left[32], sign * 0.8709636 * 1e6, 1e6 * 0.2);  // the dry part is there
        EXPECT_GT(peak(std::vector<double>(a.left.begin() + 1000, a.left.end())), 1.0);  // and the tail
    }
}

TEST(ReverbEngine, NonFiniteInputsAreSilence) {
    ReverbEngine a, b;
    a.mixTarget = b.mixTarget = 0.5;
    a.prepare(48000);
    b.prepare(48000);
    // The impulse sits at sample 10 and the bad values go where this signal is zero, so equality
    // shows that infinity is replaced by 0 and not clamped to the limit.
    Stereo clean = impulse(3000, 0.5, -0.25, 10);
    Stereo dirty = clean;
    dirty.left[3] = std::nan("");
    dirty.right[5] = INFINITY;
    dirty.left[700] = -INFINITY;
    EXPECT_EQ(run(a, dirty).left, run(b, clean).left);
}

TEST(ReverbEngine, NetworkHearsOnlyTheSumOfBothInputs) {
    ReverbEngine fromLeft, fromRight;
    // The mix stays at its default, fully wet: a dry part would carry the impulse in one channel
    // and break the equality.
    fromLeft.prepare(48000);
    fromRight.prepare(48000);
    const Stereo a = run(fromLeft, impulse(48000, 1.0, 0.0));
    const Stereo b = run(fromRight, impulse(48000, 0.0, 1.0));
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_NE(a.left, a.right);  // the taps and the output stage make a stereo image
}

// The output before any network tap can contribute: the input allpass path alone, as composed from
// the building blocks with the layout's lengths.
Stereo allpassPathOnly(std::size_t frames) {
    // Must mirror the engine's input path step by step: low cut, the diffusers in series, then the
    // two output allpasses side by side and a one-pole lowpass per channel. A change to a gain or
    // to the order in the engine needs the same change here.
    const EngineLayout layout = layoutForRate(48000);
    LowCutFilter lowCut;
    lowCut.setCorner(0.0, 48000);
    std::array<Allpass, kDiffuserCount> diffusers;
    for (int j = 0; j < kDiffuserCount; ++j) {
        diffusers[j].line.resize(layout.diffusers[j].length, layout.diffusers[j].size);
        diffusers[j].gain = j % 2 == 0 ? 0.62 : 0.67;
    }
    Allpass left, right;
    left.line.resize(layout.outputAllpassLeft.length, layout.outputAllpassLeft.size);
    left.gain = 0.57;
    right.line.resize(layout.outputAllpassRight.length, layout.outputAllpassRight.size);
    right.gain = 0.61;
    Stereo out(frames);
    double stateL = 0.0, stateR = 0.0;
    // Results are stored 32 samples late to match the engine's latency. Written as n + 32 <
    // frames, the bound also holds for fewer than 32 frames, where frames - 32 would wrap around.
    for (std::size_t n = 0; n + 32 < frames; ++n) {
        double t = lowCut.process(n == 0 ? 1.0 : 0.0);
        for (Allpass& d : diffusers) t = d.step(t);
        const double wa = 0.1986 * right.step(t);
        const double wb = 0.1986 * left.step(t);
        stateL += layout.wetLowpassCoeff * (wb - stateL);
        stateR += layout.wetLowpassCoeff * (1.004074 * (wa - 0.09 * wb) - stateR);
        out.left[n + 32] = stateL;
        out.right[n + 32] = stateR;
    }
    return out;
}

TEST(ReverbEngine, WetSignalStartsAfterTheLatencyAndNetworkTapsJoinAtTheShortTapOfLine0) {
    ReverbEngine engine;
    engine.prepare(48000);
    const Stereo out = run(engine, impulse(400, 1.0, 0.0));
    const Stereo model = allpassPathOnly(400);
    for (std::size_t n = 0; n < 32; ++n) {
        ASSERT_EQ(out.left[n], 0.0);
        ASSERT_EQ(out.right[n], 0.0);
    }
    EXPECT_NE(out.left[32], 0.0);
    EXPECT_NE(out.right[32], 0.0);
    // The short tap of line 0 sits 0.131 x 1098 = 143.8 samples behind; its interpolation first
    // reaches the impulse 143 samples after it.
    const std::size_t tapsJoin = 32 + 143;
    for (std::size_t n = 32; n < tapsJoin; ++n) {
        ASSERT_NEAR(out.left[n], model.left[n], 1e-15) << n;
        ASSERT_NEAR(out.right[n], model.right[n], 1e-15) << n;
    }
    // Without this the loop above would also pass on an engine whose network never sounds.
    EXPECT_GT(std::fabs(out.left[tapsJoin] - model.left[tapsJoin]), 1e-6);
}

TEST(ReverbEngine, SilenceAfterALoudPassageEndsInExactZeros) {
    for (double rate : {22050.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        ReverbEngine engine;
        // The target is the exponent in 0.5 s x 128^target: 2 x 12 gives 12 s, and the 0.0 set
        // below gives 0.5 s.
        engine.decayTarget = std::log(2.0 * 12.0) / std::log(128.0);
        engine.prepare(rate);
        Noise noise(3);
        double l, r;
        for (int n = 0; n < static_cast<int>(rate / 2); ++n) {
            const double x = 1000.0 * noise.next();
            engine.processSample(x, 0.3 * x, l, r);
        }
        engine.decayTarget = 0.0;  // 0.5 s, to keep the run short
        const long limit = static_cast<long>(rate * 30);
        long lastNonZero = -1;
        for (long n = 0; n < limit; ++n) {
            engine.processSample(0.0, 0.0, l, r);
            if (l != 0.0 || r != 0.0) lastNonZero = n;
        }
        // Of the 30 s run the last 5 must be exact zeros, and the tail must outlast 1 s, so it was
        // not simply cut off. At 48 kHz the last sounding sample lies between 48000 and 1200000.
        EXPECT_LT(lastNonZero, limit - static_cast<long>(rate * 5)) << "tail still sounding";
        EXPECT_GT(lastNonZero, static_cast<long>(rate));
    }
}

// Announced host buffers only change which memory is asked for ahead: buffers of 1 to 700 samples,
// split into pieces as the plug-in splits them at automation points, give the same samples, bit for
// bit, as the same pieces never announced, on every instruction set, through loud and silent input.
TEST(ReverbEngine, AnnouncedHostBuffersChangeNoSample) {
    for (InstructionSet set : offeredInstructionSets()) {
        for (double rate : {44100.0, 96000.0}) {
            SCOPED_TRACE(std::string(nameOf(set)) + " at " + std::to_string(rate));
            ReverbEngine announced(set), plain(set);
            announced.prepare(rate);
            plain.prepare(rate);
            Noise noise(5), sizes(6);
            // Yields 1 to most: with most = 300 a draw of 0.0 gives 1 + 150 = 151, and the modulo
            // turns a draw of exactly 1.0 into 1 instead of 301.
            auto draw = [&sizes](int most) { return 1 + static_cast<int>(0.5 * (sizes.next() + 1.0) * most) % most; };
            std::vector<double> inL, inR;
            Stereo outA, outB;
            for (int buffer = 0, at = 0; buffer < 400; ++buffer) {
                // Every third buffer has a power-of-two size, going 32, 64, 128, 256 and round
                // again; the others are drawn from 1 to 700.
                const int samples = buffer % 3 == 0 ? 32 << (buffer / 3 % 4) : draw(700);
                const bool loud = buffer % 50 < 40;
                announced.startBuffer(samples);
                for (int done = 0; done < samples;) {
                    const int piece = std::min(samples - done, draw(300));
                    inL.resize(piece);
                    inR.resize(piece);
                    for (int k = 0; k < piece; ++k) {
                        inL[k] = loud ? noise.next() : 0.0;
                        inR[k] = loud ? noise.next() : 0.0;
                    }
                    outA = outB = Stereo(static_cast<std::size_t>(piece));
                    announced.processBlock(inL.data(), inR.data(), outA.left.data(), outA.right.data(), piece);
                    plain.processBlock(inL.data(), inR.data(), outB.left.data(), outB.right.data(), piece);
                    for (int k = 0; k < piece; ++k) {
                        // Compared as bits, since == would take -0.0 for 0.0.
                        ASSERT_EQ(std::bit_cast<uint64_t>(outA.left[k]), std::bit_cast<uint64_t>(outB.left[k]))
                            << "left sample " << at + k;
                        ASSERT_EQ(std::bit_cast<uint64_t>(outA.right[k]), std::bit_cast<uint64_t>(outB.right[k]))
                            << "right sample " << at + k;
                    }
                    done += piece;
                    at += piece;
                }
            }
        }
    }
}

TEST(ReverbEngine, ResetClearsAllSignalMemory) {
    ReverbEngine engine;
    engine.prepare(48000);
    Noise noise(11);
    double l, r;
    for (int n = 0; n < 10000; ++n) engine.processSample(noise.next(), noise.next(), l, r);
    engine.reset();
    const Stereo out = run(engine, Stereo(20000));
    EXPECT_EQ(peak(out.left), 0.0);
    EXPECT_EQ(peak(out.right), 0.0);
}

TEST(ReverbEngine, PreparingAgainAtAnotherRateStartsFromSilenceAndKeepsTheTargets) {
    ReverbEngine engine;
    engine.mixTarget = 0.0;
    engine.prepare(96000);
    Noise noise(5);
    double l, r;
    for (int n = 0; n < 10000; ++n) engine.processSample(noise.next(), noise.next(), l, r);
    // The noise stored at 96 kHz must not survive the change of rate; the mix target of 0.0 must,
    // or a wet signal would join the impulse.
    engine.prepare(44100);
    const Stereo out = run(engine, impulse(200, 0.5, 0.0, 10));
    EXPECT_EQ(out.left[42], 0.5);
    EXPECT_EQ(peak(out.left), 0.5);
    EXPECT_EQ(peak(out.right), 0.0);
    EXPECT_EQ(engine.latencySamples(), 32);
}

TEST(ReverbEngine, ControlsGlideWithOneStepPerControlUpdate) {
    ReverbEngine engine;
    engine.mixTarget = 0.0;
    engine.prepare(48000);
    // The time constant is 1200 samples, 25 ms at 48 kHz, and the controls are updated every 32
    // samples; that makes 0.026314 per update.
    const double alpha = 1.0 - std::exp(-32.0 / 1200.0);
    EXPECT_NEAR(ReverbEngineProbe::controlSmoothing(engine), 0.026314, 1e-6);
    EXPECT_EQ(ReverbEngineProbe::mixSmoothed(engine), 0.0);
    engine.mixTarget = 1.0;
    engine.lowCutTarget = 1.0;
    double l, r;
    for (int n = 0; n < 32 * 100; ++n) {
        engine.processSample(0.0, 0.0, l, r);
        // The update runs on the first sample after a reset and on every 32nd after it.
        const int updates = n / 32 + 1;
        // Samples 0 to 31 have seen one update, sample 32 the second; each update leaves (1 -
        // alpha) of the distance.
        const double expected = 1.0 - std::pow(1.0 - alpha, updates);
        ASSERT_NEAR(ReverbEngineProbe::mixSmoothed(engine), expected, 1e-12) << n;
        ASSERT_NEAR(ReverbEngineProbe::lowCutSmoothed(engine), expected, 1e-12) << n;
    }
    EXPECT_LT(1.0 - std::pow(1.0 - alpha, 37), 0.63);
    EXPECT_GE(1.0 - std::pow(1.0 - alpha, 38), 0.63);
}

TEST(ReverbEngine, ResetLetsTheControlsJumpToTheirTargets) {
    ReverbEngine engine;
    engine.prepare(48000);
    engine.mixTarget = 0.5;
    engine.decayTarget = 0.0;
    engine.reset();
    EXPECT_EQ(ReverbEngineProbe::mixSmoothed(engine), 0.5);
    EXPECT_EQ(ReverbEngineProbe::decaySmoothed(engine), 0.0);
    EXPECT_NEAR(ReverbEngineProbe::dryGain(engine), 0.8709636, 1e-15);
    EXPECT_NEAR(ReverbEngineProbe::wetGain(engine), 0.4954502, 1e-15);
    EXPECT_EQ(ReverbEngineProbe::tailWeight(engine), 1.8);
}

// Settled controls skip their table lookups; a new target after settling must still reach the
// gains and the tail weight at every update, as must the first update after a prepare.
TEST(ReverbEngine, GainsFollowTheSmoothedControlsAfterTheyHaveSettled) {
    ReverbEngine engine;
    engine.mixTarget = 0.5;
    engine.decayTarget = 0.0;
    engine.prepare(48000);
    // Looks the gains up afresh from the smoothed values the engine holds now. Exact equality
    // means that the gains it keeps belong to precisely these values and not to those of an
    // earlier update.
    const auto expectFollowed = [&](const char* when) {
        const MixGains mix = mixGainsAt(ReverbEngineProbe::mixSmoothed(engine));
        EXPECT_EQ(ReverbEngineProbe::dryGain(engine), mix.dry) << when;
        EXPECT_EQ(ReverbEngineProbe::wetGain(engine), mix.wet) << when;
        EXPECT_EQ(ReverbEngineProbe::tailWeight(engine), tailWeightAt(ReverbEngineProbe::decaySmoothed(engine)))
            << when;
    };
    double l, r;
    for (int n = 0; n < 32 * 10; ++n) engine.processSample(0.1, -0.1, l, r);
    expectFollowed("settled");
    engine.mixTarget = 0.9;
    engine.decayTarget = 0.6;
    for (int n = 0; n < 32 * 10; ++n) {
        engine.processSample(0.1, -0.1, l, r);
        // The settling run was 320 samples, a multiple of 32, so the updates fall on n = 0, 32, 64
        // and so on; the check comes right after each, while the gains are moving.
        if (n % 32 == 0) expectFollowed("gliding");
    }
    // Proves that the mix did move; with a target that never arrived, the checks above would pass
    // on the old values.
    EXPECT_GT(ReverbEngineProbe::mixSmoothed(engine), 0.5);
    engine.prepare(96000);
    expectFollowed("prepared again");
}

}  // namespace
}  // namespace lumeokit

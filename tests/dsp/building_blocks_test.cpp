/*
 * Checks the building blocks of the reverb in isolation: delay lines, network kernels, allpass,
 * Walsh-Hadamard transform, table lookup, control curves and filters. The tests share no state;
 * each drives local objects or plain functions with inputs whose result is known from a formula, a
 * simple model or a second way of doing the same work. The kernel tests repeat this for each
 * offered instruction set and compare bit patterns. The filter tests read the coefficients and
 * evaluate them as a transfer function, or run samples through and look at what the output settles
 * to.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "dsp/control_tables.h"
#include "dsp/low_cut_filter.h"
#include "dsp/network_kernels.h"
#include "dsp/reference/allpass.h"
#include "dsp/reference/delay_line.h"
#include "dsp/reference/walsh_hadamard.h"
#include "dsp/shelf_filter.h"
#include "dsp/tap_line.h"
#include "dsp/table_lookup.h"
#include "signal_helpers.h"

namespace lumeokit {
namespace {

TEST(DelayLine, IntegerReadsReturnWhatWasWrittenThatManySamplesAgo) {
    DelayLine line;
    line.resize(5, 7);
    for (int n = 1; n <= 20; ++n) {
        // The reads come before n is written, so the newest value is n - 1 and lies 1 behind. From
        // n = 6 on, the slot 5 behind holds a written value too, no longer the initial zero.
        if (n > 5) {
            EXPECT_EQ(line.readNominal(), n - 5);
            EXPECT_EQ(line.read(1), n - 1);
            EXPECT_EQ(line.read(2.5), n - 2.5);  // linear interpolation, also across the wrap
        }
        line.write(n);
    }
}

TEST(DelayLine, ReadsAreLimitedToTheBuffer) {
    DelayLine line;
    line.resize(5, 7);
    for (int n = 1; n <= 20; ++n) line.write(n);
    EXPECT_EQ(line.read(0.0), 20);    // at least 1 behind
    EXPECT_EQ(line.read(-3.0), 20);
    // Size 7 limits the distance to 5; the newest value, 20, is 1 behind, so 5 behind is 20 - 4 =
    // 16.
    EXPECT_EQ(line.read(100.0), 16);  // at most size - 2 behind
}

TEST(DelayLine, APositionJustBelowZeroWrapsToTheFirstSlot) {
    // 1003 + 1 ulp behind write slot 1003: the wrapped position rounds up to the size, 5902.
    DelayLine line;
    // 1003 writes do not wrap in this size, so slot 0 still holds the first value, 1. Doubles just
    // above 1003 are about 1.1e-13 apart, those near 5902 about 9e-13, so adding the size to a
    // position of -1.1e-13 gives exactly 5902, one past the last slot.
    line.resize(5800, 5902);
    for (int n = 1; n <= 1003; ++n) line.write(n);
    EXPECT_NEAR(line.read(std::nextafter(1003.0, 2000.0)), 1.0, 1e-9);
}

TEST(DelayLine, ResizeAndClearZeroEverything) {
    DelayLine line;
    line.resize(10, 12);
    for (int n = 1; n <= 7; ++n) line.write(n);
    const double* storage = line.data();
    // Seven values are stored by now, more than the six slots of the smaller ring, so old values
    // would show below if resize changed only the size.
    line.resize(4, 6);
    EXPECT_EQ(line.data(), storage);  // smaller sizes reuse the storage
    EXPECT_EQ(line.size(), 6u);
    EXPECT_EQ(line.length(), 4);
    for (int d = 1; d <= 4; ++d) EXPECT_EQ(line.read(d), 0.0);
    line.write(3.0);
    line.clear();
    for (int d = 1; d <= 4; ++d) EXPECT_EQ(line.read(d), 0.0);
}

// Runs written and read at every offset against a plain ring: across the end, into and out of the
// mirrored slots, from a write slot that has moved on.
TEST(TapLine, EveryRunReadsWhatTheRingHolds) {
    TapLine line;
    line.resize(60, 70);  // runs of up to 33 slots cross the end every few blocks
    // The model takes its size from the line instead of repeating the 70, so both wrap at the same
    // place.
    std::vector<double> ring(line.size(), 0.0);
    const std::array<double, 29> silence{};
    // Moves the write slot to 29 before the first checked run; the model's write index has to
    // start at the same slot.
    line.write(silence.data(), 29);
    std::size_t write = 29;
    double next = 1.0;
    const std::array<int, 7> counts = {32, 1, 33, 7, 32, 16, 5};
    for (int step = 0; step < 200; ++step) {
        const int count = counts[step % counts.size()];
        double* slots = line.writeSlots();
        // The values count up from 1 and never repeat, so a read from a wrong slot cannot match by
        // chance.
        for (int k = 0; k < count; ++k, next += 1.0) {
            slots[k] = next;
            ring[(write + k) % ring.size()] = next;
        }
        line.commit(count);
        write = (write + count) % ring.size();
        // A run that begins fewer slots behind than it is long passes the write slot and goes on
        // with the oldest values of the ring; these are compared too. Adding the size before
        // subtracting keeps the model's index from going below zero.
        for (int64_t behind = 1; behind <= static_cast<int64_t>(ring.size()); ++behind) {
            const double* run = line.runBehind(behind);
            for (int k = 0; k < TapLine::kRunLimit; ++k) {
                ASSERT_EQ(run[k], ring[(write + ring.size() - behind + k) % ring.size()])
                    << "step " << step << ", " << behind << " behind, slot " << k;
            }
        }
    }
    line.clear();
    for (int k = 0; k < TapLine::kRunLimit; ++k) EXPECT_EQ(line.runBehind(1)[k], 0.0);
}

// With the loop's gains at zero, what the loop stores is inject x input, clamped and flushed,
// on every instruction set the processor offers.
TEST(NetworkKernels, LoopStoresItsValuesClampedAndFlushed) {
    // Values beyond 1e6 either way become exactly that limit, and magnitudes below 1e-27 become 0,
    // while 1e-27 itself stays. Negative zero and flushed negative values must come out as
    // positive zero.
    const std::array<double, 14> input = {2e6, -3e6, 1e6, -1e6, 999999.5, 5e-28, -5e-28, 1e-27,
                                          -1e-27, 0.5, -0.0, 1e300, -1e300, 3e-300};
    const std::array<double, 14> expected = {1e6, -1e6, 1e6, -1e6, 999999.5, 0.0, 0.0, 1e-27,
                                             -1e-27, 0.5, 0.0, 1e6, -1e6, 0.0};
    std::array<double, kLineCount> inject;
    inject.fill(1.0);
    std::array<double, kNetworkBlock + 1> lineOutput;
    // The delayed values are not zero, so a gain that failed to cancel them would show in what is
    // stored.
    lineOutput.fill(0.25);
    const double* output = lineOutput.data();
    std::array<TapRuns, kLineCount> runs;
    runs.fill({output, output, output, output, output, output, 0.0, 0.0});
    for (InstructionSet set : offeredInstructionSets()) {
        LoopFilterBank bank;  // all zeros: gains 0, shelves without memory
        alignas(64) LineBlock stored{};
        std::array<double*, kLineCount> storedRows;
        for (int i = 0; i < kLineCount; ++i) storedRows[i] = stored[i].data();
        // 14 is a multiple of neither 4 nor 8, so a kernel working in vectors that wide also has
        // to handle an incomplete one at the end.
        const int count = static_cast<int>(input.size());
        EXPECT_TRUE(networkKernels(set).loopBlock(bank, inject, input.data(), count, runs, storedRows, true));
        for (int i = 0; i < kLineCount; ++i) {
            for (int k = 0; k < count; ++k) {
                // Compared as bits, because == takes -0.0 and 0.0 as equal.
                ASSERT_EQ(std::bit_cast<uint64_t>(stored[i][k]), std::bit_cast<uint64_t>(expected[k]))
                    << nameOf(set) << " line " << i << " sample " << k << ": " << stored[i][k];
            }
        }
        // All three are stored as zero, and the kernel reports that by returning false; the call
        // above stored other values and returned true.
        const std::array<double, 3> tiny = {5e-28, -1e-30, 0.0};
        EXPECT_FALSE(networkKernels(set).loopBlock(bank, inject, tiny.data(), 3, runs, storedRows, false))
            << nameOf(set) << ": only zeros stored";
    }
}

// A whole block of a delay shorter than the block, in one call, against the same block in chunks of
// whole vectors no longer than the delay: the same outputs and stored values, bit for bit, for every
// such delay on every instruction set the processor offers; tiny stored values flushed on both.
TEST(NetworkKernels, ShortAllpassMatchesChunksNoLongerThanTheDelay) {
    testing::Noise noise(7);
    std::array<double, kNetworkBlock> history, input;
    for (double& h : history) h = noise.next();
    for (double& x : input) x = noise.next();
    input[3] = 1e-28;  // stored as 0 where the delayed value is 0
    for (InstructionSet set : offeredInstructionSets()) {
        const NetworkKernels& kernels = networkKernels(set);
        for (int delay = kNetworkVector; delay < kNetworkBlock; ++delay) {
            // The ring's recent past, then the block's slots; a zero where the tiny input meets it.
            std::array<double, 2 * kNetworkBlock> chunked{}, whole{};
            std::copy(history.begin(), history.end(), chunked.begin());
            chunked[kNetworkBlock + 3 - delay] = 0.0;
            whole = chunked;
            std::array<double, kNetworkBlock> chunkedOut, wholeOut;
            // The largest multiple of kNetworkVector within the delay; were the vector 8, a delay
            // of 13 would give chunks of 8. No chunk is longer than the delay, so whatever it
            // reads was stored by an earlier chunk or belongs to the history.
            const int chunk = delay - delay % kNetworkVector;
            for (int done = 0; done < kNetworkBlock; done += chunk) {
                const int n = std::min(chunk, kNetworkBlock - done);
                double* write = chunked.data() + kNetworkBlock + done;
                kernels.allpassChunk(write - delay, write, input.data() + done, chunkedOut.data() + done, 0.62, n);
            }
            // One call for the whole block: from sample number `delay` on, it needs values that
            // this same call has stored.
            EXPECT_TRUE(kernels.shortAllpass(whole.data(), whole.data() + kNetworkBlock, input.data(),
                                             wholeOut.data(), 0.62, delay));
            for (int k = 0; k < kNetworkBlock; ++k) {
                ASSERT_EQ(std::bit_cast<uint64_t>(wholeOut[k]), std::bit_cast<uint64_t>(chunkedOut[k]))
                    << nameOf(set) << " delay " << delay << " output " << k;
                ASSERT_EQ(std::bit_cast<uint64_t>(whole[kNetworkBlock + k]),
                          std::bit_cast<uint64_t>(chunked[kNetworkBlock + k]))
                    << nameOf(set) << " delay " << delay << " stored " << k;
            }
            EXPECT_EQ(whole[kNetworkBlock + 3], 0.0) << nameOf(set) << " delay " << delay;
        }
        const std::array<double, kNetworkBlock> silent{};
        std::array<double, kNetworkBlock> zeros{}, out, slots;
        // A silent past and silent input leave nothing but zeros, which the kernel reports by
        // returning false; the calls above returned true.
        EXPECT_FALSE(kernels.shortAllpass(silent.data(), slots.data(), zeros.data(), out.data(), 0.62, 9))
            << nameOf(set) << ": only zeros out";
    }
}

TEST(Allpass, ImpulseResponseIsTheSchroederAllpass) {
    Allpass allpass;
    allpass.gain = 0.6;
    allpass.line.resize(3, 5);
    // (-g + z^-3) / (1 - g z^-3): -g, 0, 0, 1 - g^2, 0, 0, g (1 - g^2), ...
    const double g = 0.6;
    // With g = 0.6 the non-zero values are -0.6, 0.64, 0.384 and 0.2304, three samples apart, each
    // after the second being 0.6 times the one before.
    const std::array<double, 10> expected = {-g, 0, 0, 1 - g * g, 0, 0, g * (1 - g * g), 0, 0, g * g * (1 - g * g)};
    double energy = 0.0;
    // 300 samples hold 100 non-zero values. Their squares add up to 0.36 + 0.4096 / (1 - 0.36) =
    // 1, and what is cut off lies far below the tolerance.
    for (std::size_t n = 0; n < 300; ++n) {
        const double y = allpass.step(n == 0 ? 1.0 : 0.0);
        if (n < expected.size()) {
            EXPECT_NEAR(y, expected[n], 1e-15) << n;
        }
        energy += y * y;
    }
    EXPECT_NEAR(energy, 1.0, 1e-12);  // allpass: the impulse's energy is kept
}

TEST(WalshHadamard, MatchesTheSignedSumDefinition) {
    std::array<double, 16> input;
    for (int i = 0; i < 16; ++i) input[i] = std::sin(1.0 + 3.7 * i);
    std::array<double, 16> transformed = input;
    walshHadamard16(transformed);
    for (int j = 0; j < 16; ++j) {
        double sum = 0.0;
        // Input i enters output j with a minus sign when i and j share an odd number of set bits:
        // 3 and 1 share one, so minus; 3 and 3 share two, so plus. The sum is not scaled, and the
        // outputs stay in the order of j.
        for (int i = 0; i < 16; ++i) sum += (std::popcount(static_cast<unsigned>(i & j)) % 2 ? -1.0 : 1.0) * input[i];
        EXPECT_NEAR(transformed[j], sum, 1e-14) << j;
    }
}

// An inner breakpoint could belong to either neighbour; the lookup must give the lower one with
// fraction 1, so 1.0 is segment 0, not segment 1 with fraction 0. This also keeps the last
// breakpoint, 4.0, in segment 2, where a next entry exists to interpolate towards. For 3.0,
// halfway between 2 and 4, the value is 0 + 0.5 * 8 = 4. The fractions are exact in binary, so
// equality can be demanded.
TEST(TableLookup, BreakpointsFallIntoTheLowerSegment) {
    const std::array<double, 4> xs = {0.0, 1.0, 2.0, 4.0};
    const std::array<double, 4> vs = {10.0, 20.0, 0.0, 8.0};
    struct Case { double u; std::size_t segment; double fraction; double value; };
    const Case cases[] = {
        {0.0, 0, 0.0, 10.0}, {0.5, 0, 0.5, 15.0}, {1.0, 0, 1.0, 20.0}, {1.25, 1, 0.25, 15.0},
        {2.0, 1, 1.0, 0.0}, {3.0, 2, 0.5, 4.0}, {4.0, 2, 1.0, 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        const TableSegment s = locateSegment(xs, c.u);
        EXPECT_EQ(s.index, c.segment);
        EXPECT_EQ(s.fraction, c.fraction);
        EXPECT_EQ(interpolate(vs, s), c.value);
    }
}

TEST(ControlTables, MixLaw) {
    struct Case { double mix; double dry; double wet; };
    // The gains do not add up to 1: at 0.5 they make about 1.37, while their squares make about
    // 1.004. At 0.05 the dry signal is still at full level.
    const Case cases[] = {{0.0, 1.0, 0.0}, {1.0, 0.0, 1.0}, {0.5, 0.8709636, 0.4954502}, {0.05, 1.0, 0.04354818}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mix);
        const MixGains gains = mixGainsAt(c.mix);
        EXPECT_NEAR(gains.dry, c.dry, 1e-15);
        EXPECT_NEAR(gains.wet, c.wet, 1e-15);
    }
}

TEST(ControlTables, TailWeightAndDecayRates) {
    EXPECT_EQ(tailWeightAt(0.0), 1.8);
    EXPECT_NEAR(tailWeightAt(0.36928), 1.1, 1e-15);
    EXPECT_EQ(tailWeightAt(0.6174182993), 1.0);
    // About 0.655, beyond the breakpoint at 0.6174, where the weight must stay at 1.0.
    EXPECT_EQ(tailWeightAt(std::log(24.0) / std::log(128.0)), 1.0);
    // A position x stands for 0.5 * 128^x seconds, so log(6) / log(128) is 3 s. That is about 4e-7
    // above the rounded breakpoint 0.36928, which is why this comparison gets 1e-5 and the one at
    // the breakpoint itself 1e-14.
    const DecayRates threeSeconds = decayRatesAt(std::log(6.0) / std::log(128.0));
    const DecayRates expected = {-7.947826, -0.003377, -0.239097, 0.514643, 5.118596};
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(threeSeconds[k], expected[k], 1e-5) << k;
    const DecayRates atBreakpoint = decayRatesAt(0.36928);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(atBreakpoint[k], expected[k], 1e-14) << k;
}

// Transfer function at `omega` radians per sample. a1 is added in the denominator, so the matching
// recursion subtracts a1 times the previous output. At 0 this is (b0 + b1) / (1 + a1), at pi (b0 -
// b1) / (1 - a1).
std::complex<double> responseAt(double b0, double b1, double a1, double omega) {
    const std::complex<double> z1 = std::polar(1.0, -omega);
    return (b0 + b1 * z1) / (1.0 + a1 * z1);
}

TEST(ShelfFilter, LowShelfHasItsGainAtDcAndUnityAtNyquist) {
    ShelfFilter shelf;
    const double tanCorner = std::tan(std::numbers::pi * 500.0 / 48000.0);
    shelf.setLowShelf(tanCorner, 0.8);
    EXPECT_NEAR(std::abs(responseAt(shelf.b0, shelf.b1, shelf.a1, 0.0)), 0.8, 1e-14);
    EXPECT_NEAR(std::abs(responseAt(shelf.b0, shelf.b1, shelf.a1, std::numbers::pi)), 1.0, 1e-14);
    // Transposed direct form: the step response settles at the DC gain.
    double y = 0.0;
    // 20000 samples are about 208 periods of the 500 Hz corner, ample time to settle within 1e-12.
    for (int n = 0; n < 20000; ++n) y = shelf.process(1.0);
    EXPECT_NEAR(y, 0.8, 1e-12);
}

TEST(LowCutFilter, CornerIsAtHalfPower) {
    struct Case { double normalized; double cornerHz; };
    // The corner is 20 * 50^normalized Hz, so the middle of the range is the geometric mean of 20
    // and 1000, about 141 Hz.
    const Case cases[] = {{0.0, 20.0}, {0.5, 20.0 * std::sqrt(50.0)}, {1.0, 1000.0}};
    const double rate = 48000.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.normalized);
        LowCutFilter filter;
        filter.setCorner(c.normalized, rate);
        auto magnitude = [&](double hz) {
            const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
            return std::abs((filter.b0 + filter.b1 * z1 + filter.b2 * z1 * z1) / (1.0 + filter.a1 * z1 + filter.a2 * z1 * z1));
        };
        EXPECT_NEAR(magnitude(c.cornerHz), std::sqrt(0.5), 1e-9);
        // A second-order Butterworth high-pass has the magnitude r^2 / sqrt(1 + r^4) at r times
        // its corner; r = 0.5 gives 0.25 / 1.0308 = 0.2425.
        EXPECT_NEAR(magnitude(c.cornerHz / 2.0), 0.2425, 0.001);  // 12 dB per octave below
        EXPECT_NEAR(magnitude(rate / 2.0), 1.0, 1e-12);
    }
}

TEST(LowCutFilter, SilenceAfterASignalEndsInExactZeros) {
    // At the lowest corner the two states nearly cancel; flushing them one at a time would keep a
    // cycle going near the flush level for ever.
    LowCutFilter filter;
    filter.setCorner(0.0, 48000);
    for (int n = 0; n < 1000; ++n) filter.process(n % 7 == 0 ? 1.0 : -0.2);
    long lastNonZero = -1;
    // Ten seconds of silence, of which the last five must be exactly zero. The states are checked
    // afterwards as well, since two that cancel could hide behind a zero output.
    for (long n = 0; n < 48000 * 10; ++n) {
        if (filter.process(0.0) != 0.0) lastNonZero = n;
    }
    EXPECT_LT(lastNonZero, 48000 * 5);
    EXPECT_EQ(filter.s1, 0.0);
    EXPECT_EQ(filter.s2, 0.0);
}

// The second sample differs from the first, so anything a default filter remembered of 0.75 would
// show in the output for -2.0.
TEST(LowCutFilter, PassesEverythingUntilConfigured) {
    LowCutFilter filter;
    EXPECT_EQ(filter.process(0.75), 0.75);
    EXPECT_EQ(filter.process(-2.0), -2.0);
}

}  // namespace
}  // namespace lumeokit

/*
 * Pins what layoutForRate derives from a sample rate: line lengths, buffer sizes, latency, gains
 * and filter coefficients. Each test computes a fresh layout and compares its fields with literals
 * or with formulas written out again here, so no state passes between tests. Lengths are checked
 * at three rates, while buffer sizes are checked at 48 kHz only, as length plus spare slots. The
 * last test covers the limits of the accepted rates and the fallback outside them.
 */
#include "dsp/engine_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace lumeokit {
namespace {

std::vector<int32_t> lengthsOf(const std::array<BufferShape, kLineCount>& shapes) {
    std::vector<int32_t> lengths;
    for (const BufferShape& s : shapes) lengths.push_back(s.length);
    return lengths;
}

// Rows are brace-initialized by position, so the field order here must match the order of the
// values in the table.
struct SizeTableRow {
    double rate;
    std::vector<int32_t> lines;
    int32_t headroom;
    int32_t inputLine;
    std::vector<int32_t> diffusers;
    int32_t outputLeft;
    int32_t outputRight;
    int32_t latency;
};

TEST(EngineLayout, SizesAtCommonRatesMatchTheTable) {
    const SizeTableRow rows[] = {
        {44100, {1009, 1116, 1243, 1355, 1495, 1637, 1776, 1923, 2074, 2241, 2398, 2566, 2739, 2918, 3103, 3304},
         67, 3440, {9, 14, 21, 34, 54, 86}, 138, 212, 32},
        {48000, {1098, 1215, 1353, 1475, 1628, 1782, 1933, 2093, 2257, 2439, 2610, 2793, 2981, 3176, 3378, 3597},
         72, 3744, {9, 15, 23, 37, 59, 93}, 150, 231, 32},
        {96000, {2196, 2430, 2706, 2950, 3255, 3564, 3866, 4187, 4515, 4878, 5220, 5586, 5963, 6352, 6756, 7193},
         144, 7488, {19, 30, 47, 74, 117, 186}, 300, 462, 71},
    };
    for (const SizeTableRow& row : rows) {
        SCOPED_TRACE(row.rate);
        const EngineLayout layout = layoutForRate(row.rate);
        EXPECT_EQ(lengthsOf(layout.lines), row.lines);
        EXPECT_EQ(layout.headroom, row.headroom);
        EXPECT_EQ(layout.inputLine.length, row.inputLine);
        std::vector<int32_t> diffusers;
        for (const BufferShape& s : layout.diffusers) diffusers.push_back(s.length);
        EXPECT_EQ(diffusers, row.diffusers);
        EXPECT_EQ(layout.outputAllpassLeft.length, row.outputLeft);
        EXPECT_EQ(layout.outputAllpassRight.length, row.outputRight);
        EXPECT_EQ(layout.latency, row.latency);
        EXPECT_EQ(layout.latencyLine.length, row.latency);
    }
}

TEST(EngineLayout, BufferSizesLeaveHeadroomOnlyBehindTheNetworkAndInputLines) {
    const EngineLayout layout = layoutForRate(48000);
    // 74 is the 48 kHz headroom of 72 from the table plus the 2 slots a DelayLine needs beyond its
    // length. The first line therefore takes 1098 + 74 = 1172 slots.
    for (const BufferShape& line : layout.lines) {
        EXPECT_EQ(line.size, static_cast<std::size_t>(line.length) + 74);
    }
    // 3744 + 72 + 2: the input line gets the same headroom as the network lines, whereas the
    // buffers checked below get just the 2 extra slots.
    EXPECT_EQ(layout.inputLine.size, 3818u);
    for (const BufferShape& d : layout.diffusers) {
        EXPECT_EQ(d.size, static_cast<std::size_t>(d.length) + 2);
    }
    EXPECT_EQ(layout.outputAllpassLeft.size, 152u);
    EXPECT_EQ(layout.outputAllpassRight.size, 233u);
    EXPECT_EQ(layout.latencyLine.size, 34u);
}

TEST(EngineLayout, RateDependentConstants) {
    const EngineLayout low = layoutForRate(22050);
    EXPECT_EQ(low.latency, 32);
    EXPECT_EQ(low.rateGain, 0.82);
    // 0.4 x 22050 = 8820 Hz lies above the top corner, so every corner is used in full.
    const double corners[] = {100, 500, 2000, 8000};
    // Exact equality holds only while the layout evaluates the tangent's argument to the same last
    // bit as this expression.
    for (int k = 0; k < kShelfCount; ++k) {
        EXPECT_EQ(low.shelfTan[k], std::tan(std::numbers::pi * corners[k] / 22050.0));
    }
    // 50000 Hz is the last rate with the flat 32-sample latency; one hertz more already gives a
    // rate-dependent value.
    EXPECT_EQ(layoutForRate(50000).latency, 32);
    EXPECT_EQ(layoutForRate(50001).latency, 38);
    EXPECT_EQ(layoutForRate(88200).latency, 65);
    EXPECT_EQ(layoutForRate(192000).latency, 141);
    // 46050 is midway between 44100 and 48000, and 0.91 is midway between 0.82 and 1. The
    // tolerance absorbs rounding in that fraction.
    EXPECT_NEAR(layoutForRate(46050).rateGain, 0.91, 1e-15);
    EXPECT_EQ(layoutForRate(48000).rateGain, 1.0);
    EXPECT_EQ(layoutForRate(192000).rateGain, 1.0);
    // At 16 kHz the 8 kHz corner would sit at Nyquist: it is held at 0.4 x fs.
    EXPECT_DOUBLE_EQ(layoutForRate(16000).shelfTan[3], std::tan(std::numbers::pi * 6400.0 / 16000.0));

    // The bypass time constant of 720 samples is 15 ms at this rate.
    const EngineLayout at48 = layoutForRate(48000);
    EXPECT_NEAR(at48.controlSmoothing, 0.026314, 1e-6);
    EXPECT_DOUBLE_EQ(at48.bypassSmoothing, 1.0 - std::exp(-1.0 / 720.0));
    EXPECT_DOUBLE_EQ(at48.wetLowpassCoeff, 1.0 - std::exp(-2.0 * std::numbers::pi * 1850.0 / 48000.0));
}

TEST(EngineLayout, UnacceptableRatesFallBackTo48k) {
    // NaN compares false with everything, so a range check has to be phrased to reject it. 7999
    // and 768001 lie just outside the limits, which are themselves accepted below.
    for (double rate : {std::nan(""), 4000.0, 1e6, 7999.0, 768001.0, double(INFINITY), -48000.0}) {
        SCOPED_TRACE(rate);
        const EngineLayout layout = layoutForRate(rate);
        EXPECT_EQ(layout.sampleRate, 48000.0);
        EXPECT_EQ(layout.lines[0].length, 1098);
    }
    EXPECT_EQ(layoutForRate(8000).sampleRate, 8000.0);
    EXPECT_EQ(layoutForRate(768000).sampleRate, 768000.0);
}

}  // namespace
}  // namespace lumeokit

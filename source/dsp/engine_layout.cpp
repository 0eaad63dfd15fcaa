/*
 * Derives buffer sizes, latency and filter constants from one sample rate. The rate is settled
 * first, because the later steps scale with it or divide by it. Delay times are then converted to
 * whole samples and turned into buffer shapes, with headroom added only for the network and input
 * lines.
 */
#include "dsp/engine_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumeokit {
namespace {

constexpr std::array<double, kLineCount> kLineMilliseconds = {
    22.87, 25.31, 28.19, 30.73, 33.91, 37.13, 40.27, 43.61,
    47.03, 50.81, 54.37, 58.19, 62.11, 66.17, 70.37, 74.93};
constexpr std::array<double, kDiffuserCount> kDiffuserMilliseconds = {
    0.197, 0.313, 0.487, 0.769, 1.219, 1.939};
constexpr std::array<double, kShelfCount> kShelfCorners = {100.0, 500.0, 2000.0, 8000.0};

// Zero and negative lengths become 1, the shortest delay a DelayLine reads.
int32_t atLeastOne(int64_t length) {
    return static_cast<int32_t>(length < 2 ? 1 : length);
}

BufferShape shape(int32_t length, int32_t extra) {
    return {length, static_cast<std::size_t>(length) + static_cast<std::size_t>(extra) + 2};
}

}  // namespace

EngineLayout layoutForRate(double requestedRate) {
    const bool accepted = std::isfinite(requestedRate) && requestedRate >= 8000.0 && requestedRate <= 768000.0;
    const double fs = accepted ? requestedRate : 48000.0;

    EngineLayout layout;
    layout.sampleRate = fs;
    // Ramps over the 3900 Hz between 44.1 and 48 kHz: 46050 Hz gives 0.5 here and a gain of 0.91.
    const double aboveCd = (fs - 44100.0) / 3900.0;
    layout.rateGain = aboveCd < 0.0 ? 0.82 : 0.82 + 0.18 * std::min(1.0, aboveCd);
    // At 96 kHz this is 32 x 96000 / 44100 + 1 = 70.66, rounded up to 71 samples.
    layout.latency = fs <= 50000.0 ? 32 : static_cast<int32_t>(std::ceil(32.0 * fs / 44100.0 + 1.0));
    layout.headroom = static_cast<int32_t>(std::ceil(fs * 0.0015));

    for (int i = 0; i < kLineCount; ++i) {
        layout.lines[i] = shape(atLeastOne(std::lround(kLineMilliseconds[i] * 0.001 * fs)), layout.headroom);
    }
    layout.inputLine = shape(atLeastOne(static_cast<int64_t>(std::ceil(0.078 * fs))), layout.headroom);
    for (int j = 0; j < kDiffuserCount; ++j) {
        layout.diffusers[j] = shape(atLeastOne(std::lround(kDiffuserMilliseconds[j] * 0.001 * fs)), 0);
    }
    layout.outputAllpassLeft = shape(atLeastOne(std::lround(fs * 0.003127)), 0);
    layout.outputAllpassRight = shape(atLeastOne(std::lround(fs * 0.004813)), 0);
    layout.latencyLine = shape(atLeastOne(layout.latency), 0);

    for (int k = 0; k < kShelfCount; ++k) {
        // The 0.4 fs limit keeps the tangent's argument below pi / 2, where it would blow up: at a
        // rate of 8 kHz the 8 kHz corner becomes 3200 Hz.
        layout.shelfTan[k] = std::tan(std::numbers::pi * std::min(0.4 * fs, kShelfCorners[k]) / fs);
    }
    layout.controlSmoothing = 1.0 - std::exp(-32.0 / (0.025 * fs));
    layout.bypassSmoothing = 1.0 - std::exp(-1.0 / (0.015 * fs));
    layout.wetLowpassCoeff = 1.0 - std::exp(-11623.892818282235 / fs);  // 2 pi 1850 Hz
    return layout;
}

}  // namespace lumeokit

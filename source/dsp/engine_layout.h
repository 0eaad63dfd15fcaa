#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace lumeokit {

inline constexpr int kLineCount = 16;
inline constexpr int kDiffuserCount = 6;
inline constexpr int kShelfCount = 4;

struct BufferShape {
    int32_t length = 1;     // nominal delay in samples
    std::size_t size = 3;   // exact buffer size, at least length + 2
};

// The rate-dependent constants an engine keeps once its buffers are sized.
struct RateConstants {
    double sampleRate = 48000.0;
    double rateGain = 1.0;          // wet level factor: 0.82 up to 44.1 kHz, 1.0 from 48 kHz
    int32_t latency = 32;
    std::array<double, kShelfCount> shelfTan{};  // tan(pi fc / fs) of the shelf corners
    double controlSmoothing = 0.001;             // per 32-sample control update, 25 ms
    double bypassSmoothing = 1.0;                // per sample, 15 ms
    double wetLowpassCoeff = 0.0;                // one pole near 1850 Hz
};

// Every size and rate-dependent constant of the engine, fixed when it is prepared for a rate.
struct EngineLayout : RateConstants {
    int32_t headroom = 72;          // extra samples behind the network and input lines (1.5 ms)
    std::array<BufferShape, kLineCount> lines;
    BufferShape inputLine;
    std::array<BufferShape, kDiffuserCount> diffusers;
    BufferShape outputAllpassLeft;
    BufferShape outputAllpassRight;
    BufferShape latencyLine;        // shared by the four latency lines
};

// Sizes an allpass of either engine (a delay line and a gain) for its shape, with its gain.
template <class Allpass>
void prepareAllpass(Allpass& allpass, BufferShape shape, double gain) {
    allpass.line.resize(shape.length, shape.size);
    allpass.gain = gain;
}

// A rate that is not finite or lies outside 8000..768000 Hz is replaced by 48000 Hz.
EngineLayout layoutForRate(double requestedRate);

}  // namespace lumeokit

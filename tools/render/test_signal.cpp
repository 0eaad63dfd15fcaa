/*
 * Builds the signal by mixing four decaying events into a silent two-channel buffer. Each event is
 * a waveform function shaped by addEvent, which adds to what is there, so events may overlap.
 */
#include "test_signal.h"

#include <cmath>
#include <cstdint>

namespace lumeokit::render {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Adds a decaying event starting at `at` seconds; gains per channel place it in the stereo field.
template <typename Wave>
void addEvent(AudioData& audio, double at, double decaySeconds, double gainLeft, double gainRight, Wave wave) {
    const auto start = static_cast<size_t>(at * audio.sampleRate);
    // After eight decay constants the envelope is down to exp(-8), about 0.0003, so the cut is
    // hardly noticeable. The loop also stops at the buffer's end.
    const auto length = static_cast<size_t>(8.0 * decaySeconds * audio.sampleRate);
    for (size_t i = 0; i < length && start + i < audio.frames(); ++i) {
        const double t = i / audio.sampleRate;
        const double v = wave(i, t) * std::exp(-t / decaySeconds);
        audio.channels[0][start + i] += gainLeft * v;
        audio.channels[1][start + i] += gainRight * v;
    }
}

double pluck(double frequency, double t) {
    double v = 0.0;
    for (int h = 1; h <= 6; ++h) v += std::sin(2.0 * kPi * frequency * h * t) / (h * h);
    return v;
}

}  // namespace

AudioData makeTestSignal() {
    AudioData audio;
    audio.sampleRate = kTestSignalRate;
    audio.channels.assign(2, std::vector<double>(static_cast<size_t>(kTestSignalSeconds * kTestSignalRate)));
    uint32_t seed = 12345;
    addEvent(audio, 0.05, 0.03, 0.5, 0.5, [&](size_t, double) {
        // Unsigned arithmetic wraps, so the fixed seed gives the same noise each time. The upper
        // 24 bits are scaled to the range from -1 up to just below 1.
        seed = seed * 1664525u + 1013904223u;
        return (static_cast<double>(seed >> 8) / 8388608.0 - 1.0);
    });
    addEvent(audio, 0.45, 0.12, 0.45, 0.15, [](size_t, double t) { return pluck(220.0, t); });
    addEvent(audio, 0.85, 0.12, 0.15, 0.45, [](size_t, double t) { return pluck(329.63, t); });
    // Only the first sample is nonzero, giving a single-sample click of 0.8 in both channels.
    addEvent(audio, 1.30, 0.0005, 0.8, 0.8, [](size_t i, double) { return i == 0 ? 1.0 : 0.0; });
    return audio;
}

}  // namespace lumeokit::render

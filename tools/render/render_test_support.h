// Long signals for the render tests without files as long: deterministic noise as a reader, and a
// writer that keeps what it is given.
#pragma once

#include <cstdint>

#include "audio_file.h"

namespace lumeokit::render::fixtures {

// Stereo noise bursts with silent gaps: 0.25 s on, 0.25 s off, `frames` long.
class NoiseReader : public AudioReader {
public:
    NoiseReader(double sampleRate, size_t frames) : sampleRate_(sampleRate), frames_(frames) {}
    double sampleRate() const override { return sampleRate_; }
    int channelCount() const override { return 2; }
    size_t frames() const override { return frames_; }
    std::string error() const override { return {}; }
    size_t read(AudioData& block, size_t frames) override {
        const size_t n = std::min(frames, frames_ - position_);
        const auto burst = static_cast<size_t>(sampleRate_ / 4);
        for (size_t i = 0; i < n; ++i, ++position_)
            for (auto& channel : block.channels) {
                seed_ = seed_ * 1664525u + 1013904223u;
                channel[i] = (position_ / burst) % 2 ? 0.0 : (static_cast<double>(seed_ >> 8) / 8388608.0 - 1.0) * 0.5;
            }
        return n;
    }

private:
    double sampleRate_;
    size_t frames_;
    size_t position_ = 0;
    uint32_t seed_ = 99;
};

class MemoryWriter : public AudioWriter {
public:
    explicit MemoryWriter(int channels) { audio.channels.assign(channels, {}); }
    std::string write(const AudioData& block, size_t frames) override {
        for (size_t c = 0; c < audio.channels.size(); ++c)
            audio.channels[c].insert(audio.channels[c].end(), block.channels[c].begin(), block.channels[c].begin() + frames);
        return {};
    }
    std::string finish() override {
        finished = true;
        return {};
    }
    AudioData audio;
    bool finished = false;
};

}  // namespace lumeokit::render::fixtures

/*
 * Supplies an impulse render with its source and its stopping rule. The reader hands out one
 * stereo frame of 1.0 and then reports the end, while the request is changed to keep the latency
 * in the output and to stop on quiet.
 */
#include "impulse.h"

#include <algorithm>

namespace lumeokit::render {

namespace {

class UnitImpulse : public AudioReader {
public:
    explicit UnitImpulse(double sampleRate) : sampleRate_(sampleRate) {}
    double sampleRate() const override { return sampleRate_; }
    int channelCount() const override { return 2; }
    size_t frames() const override { return 1; }
    std::string error() const override { return {}; }
    size_t read(AudioData& block, size_t frames) override {
        // Asking for zero frames does not use up the impulse.
        if (given_ || frames == 0) return 0;
        given_ = true;
        for (auto& channel : block.channels) channel[0] = 1.0;
        return 1;
    }

private:
    double sampleRate_;
    bool given_ = false;
};

}  // namespace

std::unique_ptr<AudioReader> makeImpulse(double sampleRate) { return std::make_unique<UnitImpulse>(sampleRate); }

void makeImpulseRequest(RenderRequest& request) {
    request.compensateLatency = false;
    request.quietAtOrBelow = kImpulseFloor;
    request.stopAfterQuietSeconds = kImpulseQuietSeconds;
}

}  // namespace lumeokit::render

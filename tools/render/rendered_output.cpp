/*
 * Sorts every output frame into one of three fates: dropped as latency, held as a possibly final
 * quiet frame, or passed on. Frames passed on gather in pending_, and each full batch goes to all
 * sinks in turn. A sounding frame first releases the held ones, so order is kept. Callers feed
 * blocks through add and end with finish, which writes the last partial batch.
 */
#include "rendered_output.h"

#include <cmath>

namespace lumeokit::render {

RenderedOutput::RenderedOutput(std::vector<AudioWriter*> sinks, int channels, size_t skip, double quietAtOrBelow)
    : sinks_(std::move(sinks)), skip_(skip), quietAtOrBelow_(quietAtOrBelow) {
    pending_.channels.assign(channels, {});
    held_.channels.assign(channels, {});
    for (auto& channel : pending_.channels) channel.reserve(kStreamFrames);
}

bool RenderedOutput::quiet(const AudioData& block, size_t frame) const {
    // The comparison is negated so that a NaN sample counts as sound and is never trimmed.
    for (const auto& channel : block.channels)
        if (!(std::abs(channel[frame]) <= quietAtOrBelow_)) return false;
    return true;
}

void RenderedOutput::append(AudioData& to, const AudioData& from, size_t frame) {
    for (size_t c = 0; c < to.channels.size(); ++c) to.channels[c].push_back(from.channels[c][frame]);
}

std::string RenderedOutput::put(const AudioData& from, size_t frame) {
    append(pending_, from, frame);
    ++written_;
    return pending_.frames() == kStreamFrames ? flushPending() : std::string();
}

std::string RenderedOutput::flushPending() {
    for (AudioWriter* sink : sinks_)
        if (std::string error = sink->write(pending_, pending_.frames()); !error.empty()) return error;
    for (auto& channel : pending_.channels) channel.clear();
    return {};
}

std::string RenderedOutput::add(const AudioData& block, size_t frames) {
    for (size_t i = 0; i < frames; ++i, ++position_) {
        if (position_ < skip_) continue;
        // trimFrom_ starts at the largest size_t, so nothing is held until trimFrom is called.
        // With skip 100 and trimFrom 1000, position 1100 is the first that may be held.
        if (position_ - skip_ >= trimFrom_ && quiet(block, i)) {
            append(held_, block, i);
            continue;
        }
        for (size_t h = 0; h < held_.frames(); ++h)
            if (std::string error = put(held_, h); !error.empty()) return error;
        for (auto& channel : held_.channels) channel.clear();
        if (std::string error = put(block, i); !error.empty()) return error;
    }
    return {};
}

std::string RenderedOutput::finish() {
    if (std::string error = flushPending(); !error.empty()) return error;
    for (AudioWriter* sink : sinks_)
        if (std::string error = sink->finish(); !error.empty()) return error;
    return {};
}

}  // namespace lumeokit::render

// The plug-in's output made into the file: the first `skip` frames (the latency) are dropped, and
// quiet frames after the input's end are held back until sound follows them, so that the file ends
// where the tail has died away without keeping the whole tail in memory.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "audio_file.h"

namespace lumeokit::render {

class RenderedOutput {
public:
    // A frame is quiet when no channel's magnitude exceeds quietAtOrBelow (0: exact zeros only).
    RenderedOutput(std::vector<AudioWriter*> sinks, int channels, size_t skip, double quietAtOrBelow);

    // From this output frame on, quiet frames at the end may be left out.
    void trimFrom(size_t frame) { trimFrom_ = frame; }
    std::string add(const AudioData& block, size_t frames);
    // Quiet frames held back since the last sound.
    size_t quietRun() const { return held_.frames(); }
    // Leaves the held quiet frames out and finishes every sink.
    std::string finish();
    size_t framesWritten() const { return written_; }

private:
    bool quiet(const AudioData& block, size_t frame) const;
    void append(AudioData& to, const AudioData& from, size_t frame);
    std::string put(const AudioData& from, size_t frame);
    std::string flushPending();

    std::vector<AudioWriter*> sinks_;
    size_t skip_;
    double quietAtOrBelow_;
    size_t trimFrom_ = static_cast<size_t>(-1);
    size_t position_ = 0;  // output frames seen, including the skipped ones
    size_t written_ = 0;   // frames passed on, including those still pending
    AudioData pending_;    // up to kStreamFrames frames waiting for the next write
    AudioData held_;
};

}  // namespace lumeokit::render

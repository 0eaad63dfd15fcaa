// Streams a file through one plug-in instance as an offline host does: the settings arrive as
// parameter changes, the input is read and the output written block by block, and the reverb tail
// follows the input's end.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "audio_file.h"
#include "host/host.h"

namespace lumeokit::render {

struct ParameterSetting {
    Steinberg::Vst::ParamID id;
    double normalized;
};

struct RenderRequest {
    std::vector<ParameterSetting> settings;
    int block = 512;
    int sampleSize = Steinberg::Vst::kSample32;
    // Whether the file starts at the input's first sample rather than when the plug-in answers.
    bool compensateLatency = true;
    // Quiet frames at the end are left out; the render stops early once this long a run of them
    // has passed (0: it runs the whole tail the plug-in reports).
    double quietAtOrBelow = 0.0;
    double stopAfterQuietSeconds = 0.0;
};

struct RenderSummary {
    size_t inputFrames = 0;
    size_t outputFrames = 0;
};

// Frames processed so far and the frames the whole render will take (an estimate until the input ends).
using RenderProgress = std::function<void(size_t done, size_t total)>;

// Writes the output to every sink; returns an empty string or what went wrong.
std::string render(lumeokit::host::Instance& instance, AudioReader& in, const RenderRequest& request,
                   const std::vector<AudioWriter*>& sinks, const RenderProgress& progress, RenderSummary& summary);

}  // namespace lumeokit::render

// Runs a whole file through one plug-in instance as an offline host does: the settings arrive as
// parameter changes, the output is latency-compensated and carries the reverb tail.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "audio_file.h"
#include "host/host.h"

namespace lumeorender {

struct ParameterSetting {
    Steinberg::Vst::ParamID id;
    double normalized;
};

struct RenderRequest {
    std::vector<ParameterSetting> settings;
    int block = 512;
    int sampleSize = Steinberg::Vst::kSample32;
};

// Fills out; returns an empty string or what went wrong. progress receives the share done, 0 to 1.
std::string render(lumeohost::Instance& instance, const AudioData& in, const RenderRequest& request,
                   AudioData& out, const std::function<void(double)>& progress);

}  // namespace lumeorender

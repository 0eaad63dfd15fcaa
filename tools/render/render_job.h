// One file of a render: its input (or the unit impulse) through a fresh plug-in instance into its
// output and, when asked, its decay plot. Reports its outcome as one line.
#pragma once

#include <mutex>
#include <string>

#include "host/host.h"
#include "progress_line.h"
#include "renderer.h"

namespace lumeokit::render {

struct RenderJob {
    std::string input;   // empty: the impulse response
    std::string output;
    std::string plot;    // empty: none
};

// What every job of one run shares.
struct RenderContext {
    Steinberg::IPluginFactory* factory = nullptr;
    // Instances are made and released one at a time, as a host does on its main thread.
    std::mutex* instanceLifetime = nullptr;
    RenderRequest request;
    double impulseRate = 0.0;
    std::string settingsCaption;  // for the plot's title, e.g. "Decay 3 s, Mix 100 %, Low Cut 20 Hz"
    ProgressLine* progress = nullptr;
    bool quiet = false;
};

inline constexpr double kMinRate = 22050.0;
inline constexpr double kMaxRate = 192000.0;

// Returns whether the job succeeded; a failed render leaves no output file behind.
bool runRenderJob(const RenderContext& context, const RenderJob& job, int index);

std::string formatNumber(double v);

}  // namespace lumeokit::render

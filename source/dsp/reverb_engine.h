#pragma once

#include <cstdint>

namespace lumeokit {

// Stereo 16-line feedback delay network reverb. prepare() obtains all memory; reset() and
// processSample() obtain none. The four targets are written by the processing frame between samples.
class ReverbEngine {
public:
    ReverbEngine();

    // Sizes every buffer for the rate (non-finite or outside 8000..768000 Hz means 48000) and resets.
    // Throws std::bad_alloc when memory cannot be obtained; the engine must then not process.
    void prepare(double sampleRate);
    // Clears all signal memory and lets the smoothed controls jump to their targets.
    void reset();
    int32_t latencySamples() const;
    void processSample(double inLeft, double inRight, double& outLeft, double& outRight);

    double mixTarget = 1.0;        // normalized Mix, 0..1
    double decayTarget = 0.36928;  // decay position ln(2T) / ln 128
    double lowCutTarget = 0.0;     // normalized Low Cut, 0..1
    double bypassTarget = 0.0;     // 0 processing, 1 bypassed

private:
    int32_t latency = 32;
    bool prepared = false;
};

}  // namespace lumeokit

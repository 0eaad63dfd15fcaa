#pragma once

#include <array>
#include <cstdint>

#include "dsp/reference/allpass.h"
#include "dsp/reference/delay_line.h"
#include "dsp/engine_layout.h"
#include "dsp/low_cut_filter.h"
#include "dsp/shelf_filter.h"

namespace lumeokit::reference {

// The engine written step by step as the signal flows, one sample at a time: the reference that the
// shipped, block-processing engine must match.
class ReverbEngine {
public:
    ReverbEngine();

    // Sizes every buffer for the rate (non-finite or outside 8000..768000 Hz means 48000) and resets.
    // Throws std::bad_alloc when memory cannot be obtained; the engine then passes audio through
    // unprocessed until a later prepare succeeds.
    void prepare(double sampleRate);
    // Clears all signal memory and lets the smoothed controls jump to their targets.
    void reset();
    int32_t latencySamples() const;
    void processSample(double inLeft, double inRight, double& outLeft, double& outRight);

    double mixTarget = 1.0;        // normalized Mix, 0..1
    double decayTarget = 0.36928;  // decay position ln(2T) / ln 128 (3 s)
    double lowCutTarget = 0.0;     // normalized Low Cut, 0..1
    double bypassTarget = 0.0;     // 0 processing, 1 bypassed

private:
    struct LateSums {
        double a = 0.0;
        double b = 0.0;
    };

    void updateCoefficients();
    double diffuse(double input);
    // Reads the three taps of every line (and of the input line at the same delays) into the sums
    // and returns the lines' filtered, gained outputs.
    std::array<double, kLineCount> readNetwork(LateSums& late, LateSums& firstPass);
    void writeNetwork(std::array<double, kLineCount>& feedback, double diffused);

    std::array<DelayLine, kLineCount> lines;
    std::array<std::array<ShelfFilter, kShelfCount>, kLineCount> shelves;
    std::array<Allpass, kDiffuserCount> diffusers;
    Allpass outputAllpassLeft;
    Allpass outputAllpassRight;
    std::array<double, kLineCount> lineGains{};
    std::array<DelayLine, 4> latencyLines;  // dry left, dry right, wet left, wet right
    DelayLine inputLine;                    // the diffused input, read at the lines' tap positions
    std::array<double, kLineCount> shortTapDelay{};
    std::array<double, kLineCount> longTapDelay{};
    std::array<double, kShelfCount> shelfTan{};
    double sampleRate = 48000.0;
    double controlSmoothing = 0.001;
    double bypassSmoothing = 1.0;
    double mixSmoothed = 1.0;
    double decaySmoothed = 0.36928;
    double lowCutSmoothed = 0.0;
    double bypassSmoothed = 0.0;
    LowCutFilter lowCut;
    double wetLowpassCoeff = 0.0;
    std::array<double, 2> wetState{};
    double wetGain = 1.0;
    double dryGain = 0.0;
    double tailWeight = 1.0;
    double rateGain = 1.0;
    int32_t controlCountdown = 0;
    int32_t latency = 32;
    bool prepared = false;
};

}  // namespace lumeokit::reference

#pragma once

#include <array>
#include <cstdint>

#include "dsp/reference/allpass.h"
#include "dsp/reference/delay_line.h"
#include "dsp/engine_controls.h"
#include "dsp/engine_layout.h"
#include "dsp/low_cut_filter.h"
#include "dsp/shelf_filter.h"

namespace lumeokit::reference {

// The engine written step by step as the signal flows, one sample at a time: the reference that the
// shipped, block-processing engine must match. Its calls do what the shipped engine's do.
class ReverbEngine : public ControlTargets {
public:
    ReverbEngine();

    void prepare(double sampleRate);
    void reset();
    int32_t latencySamples() const;
    void processSample(double inLeft, double inRight, double& outLeft, double& outRight);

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
    RateConstants rate;
    SmoothedControls smoothed = SmoothedControls::at(ControlTargets{});
    LowCutFilter lowCut;
    std::array<double, 2> wetState{};
    OutputGains gains;
    int32_t controlCountdown = 0;
    bool prepared = false;
};

}  // namespace lumeokit::reference

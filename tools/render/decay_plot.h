// The decay plot: the waveform above, the energy decay curves below (broadband and octave bands, in
// dB over seconds) and a legend with each band's RT60, written as a PNG.
#pragma once

#include <cstdint>
#include <string>

#include "decay_analysis.h"

namespace lumeokit::render {

struct PlotRect {
    double x, y, width, height;
};

inline constexpr int kPlotWidth = 1200;
inline constexpr int kPlotHeight = 800;
inline constexpr PlotRect kWaveformAxes{96, 78, 820, 150};
inline constexpr PlotRect kDecayAxes{96, 292, 820, 440};
inline constexpr PlotRect kLegendBox{940, 292, 240, 300};
inline constexpr double kDecayFloorDb = -100.0;

// The colour of a curve, 0xRRGGBB: near black for the broadband curve, then warm to cool from the
// lowest band to the highest.
inline uint32_t decayCurveColour(double centreHz) {
    constexpr uint32_t kBandColours[] = {0xC62828, 0xEF6C00, 0xB8A000, 0x2E9D3A, 0x0097A7, 0x1E5FBF, 0x7B3FB5};
    for (size_t i = 0; i < kOctaveCentresHz.size(); ++i)
        if (kOctaveCentresHz[i] == centreHz) return kBandColours[i];
    return 0x1A1A1A;
}

// Empty when this build can draw plots, else the reason it cannot.
std::string plotsUnavailable();
// Returns an empty string or what went wrong.
std::string drawDecayPlot(const DecayAnalysis& analysis, const std::string& title, const std::string& path);

}  // namespace lumeokit::render

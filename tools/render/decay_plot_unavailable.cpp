// Builds without Cairo (the Windows build) cannot draw the plot; they say so instead.
#include "decay_plot.h"

namespace lumeokit::render {

std::string plotsUnavailable() {
    return "this build cannot draw plots (--plot needs Cairo, which the Windows build does not include)";
}

std::string drawDecayPlot(const DecayAnalysis&, const std::string&, const std::string&) { return plotsUnavailable(); }

}  // namespace lumeokit::render

#include "dsp/reverb_engine.h"

#include <cmath>

namespace lumeokit {

ReverbEngine::ReverbEngine() = default;

void ReverbEngine::prepare(double sampleRate) {
    prepared = true;
    reset();
}

void ReverbEngine::reset() {}

int32_t ReverbEngine::latencySamples() const { return latency; }

void ReverbEngine::processSample(double inLeft, double inRight, double& outLeft, double& outRight) {
    outLeft = std::isfinite(inLeft) ? inLeft : 0.0;
    outRight = std::isfinite(inRight) ? inRight : 0.0;
}

}  // namespace lumeokit

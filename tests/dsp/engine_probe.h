#pragma once

#include "dsp/reverb_engine.h"
#include "dsp/shelf_filter.h"

namespace lumeokit {

// Read-only view of the engine's control state for tests of the control-rate behaviour.
struct ReverbEngineProbe {
    static double mixSmoothed(const ReverbEngine& e) { return e.mixSmoothed; }
    static double decaySmoothed(const ReverbEngine& e) { return e.decaySmoothed; }
    static double lowCutSmoothed(const ReverbEngine& e) { return e.lowCutSmoothed; }
    static double controlSmoothing(const ReverbEngine& e) { return e.controlSmoothing; }
    static double lineGain(const ReverbEngine& e, int line) { return 4.0 * e.loopFilters.gains[line]; }
    static ShelfFilter shelf(const ReverbEngine& e, int line, int k) {
        ShelfFilter s;
        s.a1 = e.loopFilters.a1[k][line];
        s.b0 = e.loopFilters.b0[k][line];
        s.b1 = e.loopFilters.b1[k][line];
        return s;
    }
    static const LowCutFilter& lowCut(const ReverbEngine& e) { return e.lowCut; }
    static double dryGain(const ReverbEngine& e) { return e.dryGain; }
    static double wetGain(const ReverbEngine& e) { return e.wetGain; }
    static double tailWeight(const ReverbEngine& e) { return e.tailWeight; }
};

}  // namespace lumeokit

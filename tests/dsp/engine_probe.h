#pragma once

#include "dsp/reverb_engine.h"
#include "dsp/shelf_filter.h"

namespace lumeokit {

// Read-only view of the engine's control state for tests of the control-rate behaviour.
struct ReverbEngineProbe {
    static double mixSmoothed(const ReverbEngine& e) { return e.smoothed.mix; }
    static double decaySmoothed(const ReverbEngine& e) { return e.smoothed.decay; }
    static double lowCutSmoothed(const ReverbEngine& e) { return e.smoothed.lowCut; }
    static double controlSmoothing(const ReverbEngine& e) { return e.rate.controlSmoothing; }
    // The line's own gain and shelves, out of the scaled form the kernels run.
    static double lineGain(const ReverbEngine& e, int line) {
        return 4.0 * e.loopFilters.gains[line] / e.loopFilters.scale[kShelfCount - 1][line];
    }
    static ShelfFilter shelf(const ReverbEngine& e, int line, int k) {
        const LoopFilterBank& bank = e.loopFilters;
        ShelfFilter s;
        s.a1 = bank.a1[k][line];
        s.b0 = bank.scale[k][line] / (k == 0 ? 1.0 : bank.scale[k - 1][line]);
        s.b1 = (bank.c[k][line] + s.a1) * s.b0;
        return s;
    }
    static const LowCutFilter& lowCut(const ReverbEngine& e) { return e.lowCut; }
    static double dryGain(const ReverbEngine& e) { return e.gains.dry; }
    static double wetGain(const ReverbEngine& e) { return e.gains.wet; }
    static double tailWeight(const ReverbEngine& e) { return e.gains.tailWeight; }
};

}  // namespace lumeokit

#pragma once

#include "dsp/control_tables.h"

namespace lumeokit {

// The four targets an engine follows, written by the processing frame between samples or blocks.
struct ControlTargets {
    double mixTarget = 1.0;        // normalized Mix, 0..1
    double decayTarget = 0.36928;  // decay position ln(2T) / ln 128 (3 s)
    double lowCutTarget = 0.0;     // normalized Low Cut, 0..1
    double bypassTarget = 0.0;     // 0 processing, 1 bypassed
};

// The controls on their way to the targets. Mix, Decay and Low Cut glide at each control step,
// bypass at each sample; every step covers its smoothing coefficient's share of the way left.
struct SmoothedControls {
    double mix;
    double decay;
    double lowCut;
    double bypass;

    // Where reset() puts them: at the targets.
    static SmoothedControls at(const ControlTargets& targets) {
        return {targets.mixTarget, targets.decayTarget, targets.lowCutTarget, targets.bypassTarget};
    }

    void glide(const ControlTargets& targets, double alpha) {
        mix += alpha * (targets.mixTarget - mix);
        decay += alpha * (targets.decayTarget - decay);
        lowCut += alpha * (targets.lowCutTarget - lowCut);
    }
};

// What the smoothed controls set at the output: Mix's wet and dry gains, and Decay's weight of the
// recirculated part of the wet signal.
struct OutputGains {
    double wet = 1.0;
    double dry = 0.0;
    double tailWeight = 1.0;

    static OutputGains of(const SmoothedControls& controls) {
        const MixGains mix = mixGainsAt(controls.mix);
        return {mix.wet, mix.dry, tailWeightAt(controls.decay)};
    }
};

}  // namespace lumeokit

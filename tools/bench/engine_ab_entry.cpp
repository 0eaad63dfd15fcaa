// One side of tools/bench/engine-ab.sh, compiled against that side's sources with LUMEO_AB_SIDE set
// to A or B: an engine made and run through two plain functions, the only symbols the side keeps global.
#include "dsp/reverb_engine.h"

#define LUMEO_AB_JOIN2(a, b) a##b
#define LUMEO_AB_JOIN(a, b) LUMEO_AB_JOIN2(a, b)

namespace {

// As the plug-in does at each host buffer, in the form the revision has, if any (a template, so that
// every revision compiles).
template <class Engine>
void startBuffer(Engine& engine, int count) {
    if constexpr (requires { engine.startBuffer(count); }) {
        engine.startBuffer(count);
    } else if constexpr (requires { engine.prefetchForBuffer(); }) {
        engine.prefetchForBuffer();
    }
}

}  // namespace

extern "C" {

// An engine on the set the environment chooses, whose name goes to `set`.
void* LUMEO_AB_JOIN(lumeo_ab_make_, LUMEO_AB_SIDE)(double rate, const char** set) {
    *set = lumeokit::nameOf(lumeokit::chosenInstructionSet()).data();
    auto* engine = new lumeokit::ReverbEngine();
    engine->prepare(rate);
    return engine;
}

void LUMEO_AB_JOIN(lumeo_ab_run_, LUMEO_AB_SIDE)(void* engine, const double* inLeft, const double* inRight,
                                                 double* outLeft, double* outRight, int count) {
    auto& reverb = *static_cast<lumeokit::ReverbEngine*>(engine);
    startBuffer(reverb, count);
    reverb.processBlock(inLeft, inRight, outLeft, outRight, count);
}
}

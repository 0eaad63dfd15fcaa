// One side of tools/bench/engine-ab.sh, compiled against that side's sources with LUMEO_AB_SIDE set
// to A or B: an engine made and run through two plain functions, the only symbols the side keeps global.
#include "dsp/reverb_engine.h"

#define LUMEO_AB_JOIN2(a, b) a##b
#define LUMEO_AB_JOIN(a, b) LUMEO_AB_JOIN2(a, b)

extern "C" {

// The named instruction set where the processor offers it, else the widest it has.
void* LUMEO_AB_JOIN(lumeo_ab_make_, LUMEO_AB_SIDE)(const char* instructionSet, double rate) {
    const auto named = lumeokit::instructionSetNamed(instructionSet);
    const lumeokit::InstructionSet set =
        named && lumeokit::isOffered(*named) ? *named : lumeokit::bestInstructionSet();
    auto* engine = new lumeokit::ReverbEngine(set);
    engine->prepare(rate);
    return engine;
}

void LUMEO_AB_JOIN(lumeo_ab_run_, LUMEO_AB_SIDE)(void* engine, const double* inLeft, const double* inRight,
                                                 double* outLeft, double* outRight, int count) {
    static_cast<lumeokit::ReverbEngine*>(engine)->processBlock(inLeft, inRight, outLeft, outRight, count);
}
}

// installed-module-probe MODULE: what a host does first with an installed module: load it, create the
// effect, start it and process blocks; an impulse must come out as finite, audible reverb.
#include <cmath>
#include <cstdio>

#include "host/host.h"

using namespace lumeokit::host;

namespace {

// Eight blocks of 512 frames make 4096 frames, about 85 ms at 48 kHz; only the energy in that
// stretch counts.
constexpr int32 kFrames = 512;
constexpr int kBlocks = 8;

bool fail(const char* what) {
    std::fprintf(stderr, "installed-module-probe: %s\n", what);
    return false;
}

// The instance is a local here, so it is gone before main releases the factory and exits the
// module.
bool processImpulse(IPluginFactory& factory) {
    Instance instance(&factory);
    if (!instance.ok()) return fail("no instance could be created");
    if (instance.start(48000.0, kFrames) != kResultOk) return fail("the instance would not start");
    AudioBus<float> in(2, kFrames), out(2, kFrames);
    in.channel(0)[0] = in.channel(1)[0] = 1.0f;
    double energy = 0.0;
    for (int block = 0; block < kBlocks; ++block) {
        if (instance.process(&in, &out, kFrames) != kResultOk) return fail("process failed");
        // Cleared after each block, so the whole run carries a single impulse per channel, in the
        // first frame of the first block.
        in.channel(0)[0] = in.channel(1)[0] = 0.0f;
        for (int32 c = 0; c < 2; ++c) {
            for (float sample : out.channel(c)) {
                if (!std::isfinite(sample)) return fail("the output is not finite");
                energy += double{sample} * sample;
            }
        }
    }
    // The energy is summed over both channels and all blocks; fail returns false, so a silent
    // output prints its reason and makes the result false.
    return energy > 1e-6 || fail("the impulse left no reverb");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: installed-module-probe MODULE\n");
        return 2;
    }
    Module module(argv[1]);
    IPluginFactory* factory = enterAndTakeFactory(module, argv[1]);
    if (!factory) return 1;
    const bool processed = processImpulse(*factory);
    factory->release();
    module.exit();
    return processed ? 0 : 1;
}

// The built module through VST 3 for a given number of frames in host blocks of a given size, and
// nothing else: the program tools/bench/instructions.sh runs under callgrind twice, with two frame
// counts, so that the difference is the cost of the frames alone. The instruction set is the one
// LUMEO_INSTRUCTION_SET names.
#include <cstdio>
#include <cstdlib>

#include "bench_support.h"
#include "host/host.h"

using namespace lumeokit::host;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <host block> <frames, a multiple of the block>\n", argv[0]);
        return 2;
    }
    const int32 block = std::atoi(argv[1]);
    const long frames = std::atol(argv[2]);
    if (block < 1 || frames < 0 || frames % block != 0) {
        std::fprintf(stderr, "the block must be at least 1 and divide the frames\n");
        return 2;
    }
    Module module{builtModulePath()};
    if (!module.loaded() || !module.enter()) {
        std::fprintf(stderr, "module did not load: %s\n", module.error().c_str());
        return 1;
    }
    int status = 0;
    {
        Instance instance(module.factory());
        if (!instance.ok() || instance.start(48000.0, block, Vst::kSample32) != kResultOk) {
            std::fprintf(stderr, "instance did not start\n");
            return 1;
        }
        AudioBus<float> in(2, block), out(2, block);
        const lumeokit::bench::StereoBlock noise = lumeokit::bench::noiseBlock(static_cast<std::size_t>(block), 3);
        for (int32 n = 0; n < block; ++n) {
            in.channel(0)[n] = static_cast<float>(noise.left[n]);
            in.channel(1)[n] = static_cast<float>(noise.right[n]);
        }
        for (long done = 0; done < frames && status == 0; done += block) {
            if (instance.process(&in, &out, block) != kResultOk) status = 1;
        }
    }
    module.exit();
    if (status) std::fprintf(stderr, "process failed\n");
    return status;
}

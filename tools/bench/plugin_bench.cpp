// Cost of the built plug-in module through the VST 3 interface: process() on 32-bit stereo blocks,
// with and without one automation point (Mix) per block.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "bench_support.h"
#include "host/host.h"
#include "plugin/parameter_ids.h"

namespace {

using namespace lumeohost;

struct LoadedPlugin {
    Module module{builtModulePath()};
    std::unique_ptr<Instance> instance;

    LoadedPlugin(double rate, int32_t block) {
        if (!module.loaded() || !module.enter()) throw std::runtime_error("module did not load: " + module.error());
        instance = std::make_unique<Instance>(module.factory());
        if (!instance->ok() || instance->start(rate, block, Vst::kSample32) != kResultOk) {
            throw std::runtime_error("instance did not start");
        }
    }
    ~LoadedPlugin() {
        instance.reset();
        module.exit();
    }
};

void pluginProcess(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0));
    const int32_t block = static_cast<int32_t>(state.range(1));
    const bool automated = state.range(2) != 0;
    LoadedPlugin plugin(rate, block);
    AudioBus<float> in(2, block), out(2, block);
    const lumeokit::bench::StereoBlock noise = lumeokit::bench::noiseBlock(static_cast<std::size_t>(block), 3);
    for (int32_t n = 0; n < block; ++n) {
        in.channel(0)[n] = static_cast<float>(noise.left[n]);
        in.channel(1)[n] = static_cast<float>(noise.right[n]);
    }
    // Two prepared change lists, alternated, so the host side allocates nothing while timing.
    ParameterChanges changes[2];
    changes[0].queue(lumeokit::kMixId).add(block / 2, 0.7);
    changes[1].queue(lumeokit::kMixId).add(block / 2, 0.8);
    std::size_t turn = 0;
    for (auto _ : state) {
        Vst::IParameterChanges* list = automated ? &changes[turn++ & 1] : nullptr;
        if (plugin.instance->process(&in, &out, block, list) != kResultOk) {
            state.SkipWithError("process failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    lumeokit::bench::reportFrames(state, static_cast<std::size_t>(block), rate);
}

void pluginArgs(benchmark::internal::Benchmark* b) {
    for (int64_t rate : {44100, 48000, 96000, 192000}) {
        for (int64_t block : {32, 512}) {
            for (int64_t automated : {0, 1}) b->Args({rate, block, automated});
        }
    }
    b->ArgNames({"rate", "block", "automation"});
}

BENCHMARK(pluginProcess)->Apply(pluginArgs);

}  // namespace

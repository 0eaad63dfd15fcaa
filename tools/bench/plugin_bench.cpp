// Cost of the built plug-in module through the VST 3 interface, on every instruction set the
// processor offers (forced through LUMEO_INSTRUCTION_SET while instances are made): process() on
// 32-bit stereo blocks of several sizes with and without one automation point (Mix) per block, and N
// instances processed round-robin block by block as a host does, in ns per frame per instance.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "host/host.h"
#include "product/parameter_ids.h"

namespace {

using namespace lumeokit::host;

// Instances made while the environment names the instruction set, so each engine picks it.
class ForcedInstructionSet {
public:
    explicit ForcedInstructionSet(lumeokit::InstructionSet set) {
        if (const char* value = std::getenv(kVariable)) saved = value;
        setenv(kVariable, std::string(lumeokit::nameOf(set)).c_str(), 1);
    }
    ~ForcedInstructionSet() {
        if (saved) {
            setenv(kVariable, saved->c_str(), 1);
        } else {
            unsetenv(kVariable);
        }
    }

private:
    static constexpr const char* kVariable = "LUMEO_INSTRUCTION_SET";
    std::optional<std::string> saved;
};

struct LoadedPlugins {
    Module module{builtModulePath()};
    std::vector<std::unique_ptr<Instance>> instances;

    LoadedPlugins(lumeokit::InstructionSet set, int count, double rate, int32_t block) {
        if (!module.loaded() || !module.enter()) throw std::runtime_error("module did not load: " + module.error());
        const ForcedInstructionSet forced(set);
        for (int i = 0; i < count; ++i) {
            instances.push_back(std::make_unique<Instance>(module.factory()));
            if (!instances.back()->ok() || instances.back()->start(rate, block, Vst::kSample32) != kResultOk) {
                throw std::runtime_error("instance did not start");
            }
        }
    }
    ~LoadedPlugins() {
        instances.clear();
        module.exit();
    }
};

// A track's input: noise of its own, and a buffer of its own for the output.
struct Track {
    AudioBus<float> in, out;
    Track(int32_t block, uint64_t seed) : in(2, block), out(2, block) {
        const lumeokit::bench::StereoBlock noise = lumeokit::bench::noiseBlock(static_cast<std::size_t>(block), seed);
        for (int32_t n = 0; n < block; ++n) {
            in.channel(0)[n] = static_cast<float>(noise.left[n]);
            in.channel(1)[n] = static_cast<float>(noise.right[n]);
        }
    }
};

void pluginProcess(benchmark::State& state, lumeokit::InstructionSet set) {
    const double rate = static_cast<double>(state.range(0));
    const int32_t block = static_cast<int32_t>(state.range(1));
    const bool automated = state.range(2) != 0;
    LoadedPlugins plugin(set, 1, rate, block);
    Track track(block, 3);
    // Two prepared change lists, alternated, so the host side allocates nothing while timing.
    ParameterChanges changes[2];
    changes[0].queue(lumeokit::kMixId).add(block / 2, 0.7);
    changes[1].queue(lumeokit::kMixId).add(block / 2, 0.8);
    std::size_t turn = 0;
    for (auto _ : state) {
        Vst::IParameterChanges* list = automated ? &changes[turn++ & 1] : nullptr;
        if (plugin.instances[0]->process(&track.in, &track.out, block, list) != kResultOk) {
            state.SkipWithError("process failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    lumeokit::bench::reportFrames(state, static_cast<std::size_t>(block), rate);
}

void pluginInstances(benchmark::State& state, lumeokit::InstructionSet set) {
    const int count = static_cast<int>(state.range(0));
    const int32_t block = static_cast<int32_t>(state.range(1));
    constexpr double kRate = 48000.0;
    LoadedPlugins plugins(set, count, kRate, block);
    std::vector<Track> tracks;
    for (int i = 0; i < count; ++i) tracks.emplace_back(block, 100 + static_cast<uint64_t>(i));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            if (plugins.instances[i]->process(&tracks[i].in, &tracks[i].out, block, nullptr) != kResultOk) {
                state.SkipWithError("process failed");
                return;
            }
        }
        benchmark::ClobberMemory();
    }
    lumeokit::bench::reportFrames(state, static_cast<std::size_t>(block) * static_cast<std::size_t>(count), kRate);
}

void pluginArgs(benchmark::internal::Benchmark* b) {
    for (int64_t rate : {44100, 48000, 96000, 192000}) {
        for (int64_t block : {32, 64, 128, 512}) {
            for (int64_t automated : {0, 1}) b->Args({rate, block, automated});
        }
    }
    b->ArgNames({"rate", "block", "automation"});
}

void instanceArgs(benchmark::internal::Benchmark* b) {
    for (int64_t count : {1, 8, 32, 64}) {
        for (int64_t block : {32, 512}) b->Args({count, block});
    }
    b->ArgNames({"instances", "block"});
}

[[maybe_unused]] const bool registered =
    lumeokit::bench::registerPerInstructionSet("pluginProcess", pluginProcess, pluginArgs) &&
    lumeokit::bench::registerPerInstructionSet("pluginInstances", pluginInstances, instanceArgs);

}  // namespace

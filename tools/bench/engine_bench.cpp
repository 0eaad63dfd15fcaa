// Cost of the reverb engine alone: ns per stereo frame and the realtime factor (audio seconds per
// second of computing), by sample rate and block size, and for silent blocks after the tail has died.
// The shipped engine runs side by side with the reference engine that the tests compare it with.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_support.h"
#include "dsp/reverb_engine.h"
#include "reference_engine.h"

namespace {

using lumeokit::bench::StereoBlock;

// A whole block at once where the engine takes blocks, as the plug-in feeds it; else sample by sample.
template <class Engine>
void processBlock(Engine& engine, const StereoBlock& in, StereoBlock& out) {
    if constexpr (requires { engine.processBlock(in.left.data(), in.right.data(), out.left.data(), out.right.data(), 1); }) {
        engine.processBlock(in.left.data(), in.right.data(), out.left.data(), out.right.data(),
                            static_cast<int>(in.left.size()));
    } else {
        for (std::size_t n = 0; n < in.left.size(); ++n) {
            engine.processSample(in.left[n], in.right[n], out.left[n], out.right[n]);
        }
    }
}

template <class Engine>
void engineActive(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0));
    const std::size_t block = static_cast<std::size_t>(state.range(1));
    Engine engine;
    engine.prepare(rate);
    const StereoBlock in = lumeokit::bench::noiseBlock(block, 1);
    StereoBlock out(block);
    for (auto _ : state) {
        processBlock(engine, in, out);
        benchmark::DoNotOptimize(out.left.data());
        benchmark::ClobberMemory();
    }
    lumeokit::bench::reportFrames(state, block, rate);
}

template <class Engine>
void engineIdle(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0));
    const std::size_t block = static_cast<std::size_t>(state.range(1));
    Engine engine;
    engine.decayTarget = 0.0;
    engine.prepare(rate);
    const StereoBlock noise = lumeokit::bench::noiseBlock(block, 2);
    const StereoBlock silence(block);
    StereoBlock out(block);
    for (int i = 0; i < 20; ++i) processBlock(engine, noise, out);
    // Run until the tail has reached exact zeros for a second.
    std::size_t silentFrames = 0;
    while (silentFrames < static_cast<std::size_t>(rate)) {
        processBlock(engine, silence, out);
        silentFrames = lumeokit::bench::isSilent(out) ? silentFrames + block : 0;
    }
    for (auto _ : state) {
        processBlock(engine, silence, out);
        benchmark::DoNotOptimize(out.left.data());
        benchmark::ClobberMemory();
    }
    lumeokit::bench::reportFrames(state, block, rate);
}

void rateAndBlockArgs(benchmark::internal::Benchmark* b) {
    for (int64_t rate : {44100, 48000, 96000, 192000}) {
        for (int64_t block : {32, 512}) b->Args({rate, block});
    }
    b->ArgNames({"rate", "block"});
}

// The shipped engine on the instruction set it picks, and on the SSE2 baseline.
using Shipped = lumeokit::ReverbEngine;
struct ShippedSse2 : lumeokit::ReverbEngine {
    ShippedSse2() : ReverbEngine(lumeokit::InstructionSet::Sse2) {}
};
using Reference = lumeokit::reference::ReverbEngine;
BENCHMARK_TEMPLATE(engineActive, Shipped)->Apply(rateAndBlockArgs);
BENCHMARK_TEMPLATE(engineActive, ShippedSse2)->Apply(rateAndBlockArgs);
BENCHMARK_TEMPLATE(engineActive, Reference)->Apply(rateAndBlockArgs);
BENCHMARK_TEMPLATE(engineIdle, Shipped)->Args({48000, 512})->Args({48000, 32})->ArgNames({"rate", "block"});
BENCHMARK_TEMPLATE(engineIdle, Reference)->Args({48000, 512})->Args({48000, 32})->ArgNames({"rate", "block"});

}  // namespace

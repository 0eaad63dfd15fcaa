// Cost of the reverb engine alone: ns per stereo frame and the realtime factor (audio seconds per
// second of computing), by sample rate and block size, and for silent blocks after the tail has died.
// The shipped engine runs on every instruction set the processor offers, side by side with the
// reference engine that the tests compare it with.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_support.h"
#include "dsp/reference/reference_engine.h"
#include "dsp/reverb_engine.h"

namespace {

using lumeokit::bench::StereoBlock;

// A whole block at once where the engine takes blocks, as the plug-in feeds it; else sample by sample.
template <class Engine>
void processBlock(Engine& engine, const StereoBlock& in, StereoBlock& out) {
    if constexpr (requires { engine.processBlock(in.left.data(), in.right.data(), out.left.data(), out.right.data(), 1); }) {
        engine.startBuffer(static_cast<int>(in.left.size()));
        engine.processBlock(in.left.data(), in.right.data(), out.left.data(), out.right.data(),
                            static_cast<int>(in.left.size()));
    } else {
        for (std::size_t n = 0; n < in.left.size(); ++n) {
            engine.processSample(in.left[n], in.right[n], out.left[n], out.right[n]);
        }
    }
}

template <class Engine, class... Made>
void engineActive(benchmark::State& state, Made... made) {
    const double rate = static_cast<double>(state.range(0));
    const std::size_t block = static_cast<std::size_t>(state.range(1));
    Engine engine(made...);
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

template <class Engine, class... Made>
void engineIdle(benchmark::State& state, Made... made) {
    const double rate = static_cast<double>(state.range(0));
    const std::size_t block = static_cast<std::size_t>(state.range(1));
    Engine engine(made...);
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

void idleArgs(benchmark::internal::Benchmark* b) { b->Args({48000, 512})->Args({48000, 32})->ArgNames({"rate", "block"}); }

using Shipped = lumeokit::ReverbEngine;
using Reference = lumeokit::reference::ReverbEngine;
[[maybe_unused]] const bool registered =
    lumeokit::bench::registerPerInstructionSet("engineActive", engineActive<Shipped, lumeokit::InstructionSet>,
                                               rateAndBlockArgs) &&
    lumeokit::bench::registerPerInstructionSet("engineIdle", engineIdle<Shipped, lumeokit::InstructionSet>, idleArgs);
// By the wall clock, as registerPerInstructionSet times the rest.
BENCHMARK_TEMPLATE(engineActive, Reference)->Apply(rateAndBlockArgs)->UseRealTime();
BENCHMARK_TEMPLATE(engineIdle, Reference)->Apply(idleArgs)->UseRealTime();

}  // namespace

// Counts every allocation in the process, so the engine's memory rules can be checked directly.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "dsp/reverb_engine.h"
#include "signal_helpers.h"

namespace {
// Constant-initialised, so static initialisers in other files that allocate already find a valid
// counter.
std::atomic<long> allocations{0};
}

// malloc(0) may return null, which would count as a failure here, while operator new must return a
// valid pointer even for size 0; hence at least one byte.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Forwarding counts an array once, and its memory still comes from malloc, as the free in the
// delete operators below requires.
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace lumeokit {
namespace {

class EngineMemory : public ::testing::TestWithParam<InstructionSet> {};

TEST_P(EngineMemory, OnlyPrepareAtAHigherRateObtainsMemory) {
    auto engine = std::make_unique<ReverbEngine>(GetParam());
    const long beforeConstruction = allocations.load();
    // On the stack, so the object itself needs no heap and a rise in the count can only come from
    // its construction.
    ReverbEngine local(GetParam());
    EXPECT_EQ(allocations.load(), beforeConstruction) << "construction";

    engine->prepare(96000);
    EXPECT_GT(allocations.load(), beforeConstruction);

    testing::Noise noise(1);
    const long prepared = allocations.load();
    double l, r;
    for (int n = 0; n < 100000; ++n) {
        engine->processSample(noise.next(), noise.next(), l, r);
        // n is a multiple of 1000 here, so n % 7 runs through 0, 6, 5, 4, 3, 2, 1 and the target
        // jumps between 0 and about 0.56.
        if (n % 1000 == 0) engine->decayTarget = 0.655 * (n % 7) / 7.0;
    }
    engine->reset();
    engine->prepare(48000);
    engine->prepare(22050);
    for (int n = 0; n < 10000; ++n) engine->processSample(noise.next(), noise.next(), l, r);
    // Blocks, loud and then silent long enough for the idle path.
    double left[512], right[512];
    // 20 loud blocks, then 380 silent ones: 194560 samples, about 8.8 s at the 22050 Hz prepared
    // last.
    for (int block = 0; block < 400; ++block) {
        for (int k = 0; k < 512; ++k) {
            left[k] = block < 20 ? noise.next() : 0.0;
            right[k] = block < 20 ? noise.next() : 0.0;
        }
        engine->startBuffer(512);
        engine->processBlock(left, right, left, right, 512);
    }
    EXPECT_EQ(allocations.load(), prepared) << "processing, reset or preparing for a lower rate";
}

// Every instruction set this processor offers (the equivalence suite names those it lacks).
INSTANTIATE_TEST_SUITE_P(OfferedInstructionSets, EngineMemory, ::testing::ValuesIn(offeredInstructionSets()),
                         [](const ::testing::TestParamInfo<InstructionSet>& info) {
                             return std::string(nameOf(info.param));
                         });

}  // namespace
}  // namespace lumeokit

// Memory of a long render, counted: every allocation of this process goes through the counters
// below, so the test sees whether any buffer grows with the length of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "host/host.h"
#include "renderer.h"
#include "render_test_support.h"

namespace {
std::atomic<size_t> liveBytes{0}, peakBytes{0};
constexpr size_t kHeader = 16;  // keeps the caller's block aligned as malloc's is
}

void* operator new(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) throw std::bad_alloc();
    *reinterpret_cast<size_t*>(block) = size;
    const size_t live = liveBytes.fetch_add(size) + size;
    for (size_t peak = peakBytes.load(); live > peak && !peakBytes.compare_exchange_weak(peak, live);) {
    }
    return block + kHeader;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept {
    if (!p) return;
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    liveBytes.fetch_sub(*reinterpret_cast<size_t*>(block));
    std::free(block);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using namespace lumeokit::render;
using namespace Steinberg;

// Counts the frames it is given and keeps none.
class CountingWriter : public AudioWriter {
public:
    std::string write(const AudioData&, size_t n) override {
        frames += n;
        return {};
    }
    std::string finish() override { return {}; }
    size_t frames = 0;
};

TEST(RenderMemory, StaysBoundedOnALongInput) {
    lumeokit::host::Module module(lumeokit::host::builtModulePath());
    ASSERT_TRUE(module.enter());
    IPluginFactory* factory = module.factory();
    {
        lumeokit::host::Instance instance(factory);
        ASSERT_TRUE(instance.ok());
        // Two minutes of stereo at 48 kHz: held whole in doubles the input alone would take 92 MB.
        const size_t frames = 120 * 48000;
        fixtures::NoiseReader input(48000.0, frames);
        CountingWriter output;
        RenderSummary summary;
        const size_t before = liveBytes.load();
        peakBytes.store(before);
        ASSERT_EQ(render(instance, input, RenderRequest{}, {&output}, [](size_t, size_t) {}, summary), "");
        EXPECT_EQ(summary.inputFrames, frames);
        EXPECT_GT(output.frames, frames);
        // The stream's chunks, the held-back quiet tail and the plug-in's own memory.
        EXPECT_LT(peakBytes.load() - before, size_t(24) << 20);
    }
    factory->release();
    module.exit();
}

}  // namespace

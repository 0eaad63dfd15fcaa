// Counts every heap allocation the process makes (global operator new and the C allocator are
// replaced in this binary) to show that the audio path obtains no memory, and makes allocation fail
// on demand to drive the out-of-memory path of setupProcessing.
//
// Linux: malloc, calloc and realloc are interposed and forward to glibc's own entry points.
// Windows: the C allocator lives in msvcrt.dll, so the link wraps those three symbols
// (--wrap) for everything linked statically into this program, which includes the plug-in code.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "host/host.h"
#include "plugin/plugin.h"

namespace {

std::atomic<bool> counting{false};
// Only the first allocation after arming fails: throwing the resulting exception needs memory too.
std::atomic<bool> failNext{false};
std::atomic<long> allocations{0};

// Returns false when the allocation is to fail.
bool noteAllocation() {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return !(failNext.load(std::memory_order_relaxed) && failNext.exchange(false));
}

}  // namespace

#if defined(_WIN32)
extern "C" void* __real_malloc(size_t size);
extern "C" void* __real_calloc(size_t count, size_t size);
extern "C" void* __real_realloc(void* p, size_t size);
#define REAL_MALLOC __real_malloc
extern "C" void* __wrap_malloc(size_t size) { return noteAllocation() ? __real_malloc(size) : nullptr; }
extern "C" void* __wrap_calloc(size_t count, size_t size) {
    return noteAllocation() ? __real_calloc(count, size) : nullptr;
}
extern "C" void* __wrap_realloc(void* p, size_t size) { return noteAllocation() ? __real_realloc(p, size) : nullptr; }
#else
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* p, size_t size);
#define REAL_MALLOC __libc_malloc
extern "C" void* malloc(size_t size) { return noteAllocation() ? __libc_malloc(size) : nullptr; }
extern "C" void* calloc(size_t count, size_t size) { return noteAllocation() ? __libc_calloc(count, size) : nullptr; }
extern "C" void* realloc(void* p, size_t size) { return noteAllocation() ? __libc_realloc(p, size) : nullptr; }
#endif

namespace {

void* countedNew(size_t size) {
    if (!noteAllocation()) throw std::bad_alloc();
    if (void* p = REAL_MALLOC(size ? size : 1)) return p;
    throw std::bad_alloc();
}

// Over-aligned blocks: the start of the underlying block is kept just before the aligned address.
void* countedAlignedNew(size_t size, std::align_val_t alignment) {
    const size_t align = static_cast<size_t>(alignment);
    char* raw = static_cast<char*>(countedNew(size + align + sizeof(void*)));
    const auto start = reinterpret_cast<uintptr_t>(raw + sizeof(void*));
    char* aligned = reinterpret_cast<char*>((start + align - 1) & ~(uintptr_t(align) - 1));
    reinterpret_cast<void**>(aligned)[-1] = raw;
    return aligned;
}

void alignedDelete(void* p) {
    if (p) std::free(reinterpret_cast<void**>(p)[-1]);
}

}  // namespace

void* operator new(size_t size) { return countedNew(size); }
void* operator new[](size_t size) { return countedNew(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedNew(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void* operator new(size_t size, std::align_val_t a) { return countedAlignedNew(size, a); }
void* operator new[](size_t size, std::align_val_t a) { return countedAlignedNew(size, a); }
void operator delete(void* p, std::align_val_t) noexcept { alignedDelete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { alignedDelete(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { alignedDelete(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { alignedDelete(p); }

namespace {

using namespace Steinberg;
using namespace lumeokit;
using lumeokit::host::AudioBus;
using lumeokit::host::ParameterChanges;

// Allocations made by fn alone.
template <typename Fn>
long allocationsDuring(Fn&& fn) {
    allocations = 0;
    counting = true;
    fn();
    counting = false;
    return allocations.load();
}

tresult setup(Plugin& plugin, double rate) {
    Vst::ProcessSetup s{Vst::kRealtime, Vst::kSample32, 512, rate};
    return plugin.setupProcessing(s);
}

template <typename Sample>
tresult run(Plugin& plugin, AudioBus<Sample>& in, AudioBus<Sample>& out, int32 frames,
            Vst::IParameterChanges* changes) {
    Vst::ProcessData data{};
    data.symbolicSampleSize = sizeof(Sample) == 8 ? Vst::kSample64 : Vst::kSample32;
    data.numSamples = frames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &in.buffers();
    data.outputs = &out.buffers();
    data.inputParameterChanges = changes;
    return plugin.process(data);
}

class Allocation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(plugin->initialize(nullptr), kResultOk); }
    void TearDown() override { plugin->terminate(); }
    IPtr<Plugin> plugin = owned(new Plugin);
};

TEST_F(Allocation, ProcessObtainsNoMemory) {
    constexpr int32 kFrames = 256;
    constexpr int kBlocks = 400;
    // Everything the host owns is built before counting starts: buffers and automation for every block.
    AudioBus<float> in32(2, kFrames), out32(2, kFrames);
    AudioBus<double> in64(2, kFrames), out64(2, kFrames);
    for (int32 s = 0; s < kFrames; ++s) {
        in32.channel(0)[s] = in32.channel(1)[s] = static_cast<float>((s % 37) / 37.0 - 0.5);
        in64.channel(0)[s] = in64.channel(1)[s] = (s % 41) / 41.0 - 0.5;
    }
    std::vector<ParameterChanges> changes(kBlocks);
    for (int b = 0; b < kBlocks; ++b)
        for (ParamId id = 0; id < kParamCount; ++id) {
            auto& queue = changes[b].queue(id);
            for (int32 offset = 0; offset < kFrames; offset += 24 + 8 * static_cast<int32>(id))
                queue.add(offset, ((b + offset + static_cast<int32>(id)) % 11) / 10.0);
        }

    const long inSetup = allocationsDuring([&] { ASSERT_EQ(setup(*plugin, 48000.0), kResultOk); });
    EXPECT_GT(inSetup, 0) << "the counter must see the engine obtaining its buffers";
    EXPECT_EQ(allocationsDuring([&] { ASSERT_EQ(plugin->setActive(true), kResultOk); }), 0);

    for (int b = 0; b < kBlocks; ++b) {
        // Controller writes between blocks, taken over by the next block's pull.
        if (b % 7 == 0) plugin->setParamNormalized(kDecayId, (b % 10) / 10.0);
        const long inProcess = allocationsDuring([&] {
            const tresult result = b % 2 ? run(*plugin, in64, out64, kFrames, &changes[b])
                                         : run(*plugin, in32, out32, kFrames, &changes[b]);
            ASSERT_EQ(result, kResultOk);
        });
        ASSERT_EQ(inProcess, 0) << "block " << b;
    }
}

TEST_F(Allocation, FailedPreparationReportsOutOfMemoryAndBlocksProcessing) {
    AudioBus<float> in(2, 64), out(2, 64);
    ASSERT_EQ(setup(*plugin, 48000.0), kResultOk);
    ASSERT_EQ(plugin->setActive(true), kResultOk);
    ASSERT_EQ(run(*plugin, in, out, 64, nullptr), kResultOk);

    // A larger rate needs larger buffers, which cannot be had now.
    failNext = true;
    EXPECT_EQ(setup(*plugin, 192000.0), kOutOfMemory);
    ASSERT_FALSE(failNext) << "the setup must have tried to obtain memory";
    EXPECT_EQ(run(*plugin, in, out, 64, nullptr), kNotInitialized);
    EXPECT_EQ(plugin->setActive(true), kNotInitialized);
    // The rate of the setup that passed its checks is kept: 3 s of decay at 192 kHz.
    EXPECT_EQ(plugin->getTailSamples() - plugin->getLatencySamples(), 1248000u);

    ASSERT_EQ(setup(*plugin, 96000.0), kResultOk);
    EXPECT_EQ(plugin->setActive(true), kResultOk);
    EXPECT_EQ(run(*plugin, in, out, 64, nullptr), kResultOk);
}

}  // namespace

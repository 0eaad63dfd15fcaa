// A host script: the input is read as a sequence of VST 3 calls on one instance, as a careless or
// hostile host might make them, interleaved with the editor model's gestures, undo and redo.
// After every call the answer must be the documented one, and throughout: no output sample is
// NaN, infinite or beyond a fixed gain over the loudest input so far, a failed process writes
// nothing, a saved state read back gives the same values bit for bit, a failed load changes
// nothing, and process obtains no memory (operator new is counted in this binary).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <limits>
#include <new>

#include "dsp/network_kernels.h"
#include "host/host.h"
#include "plugin_probe.h"
#include "pluginterfaces/vst/vstspeaker.h"

namespace {
// Raised by process() just around the plug-in's call, so the buffers and queues the script builds
// for itself are not counted. Both are atomic because operator new can be entered from several
// threads at once.
std::atomic<bool> countingAllocations{false};
std::atomic<long> allocations{0};

// A request is counted before it is tried, so a failed one counts too. Size 0 becomes 1 because
// operator new must not return null, while malloc(0) may.
void* countedNew(size_t size) {
    if (countingAllocations.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

// The replaced forms all take their memory from malloc, which is why the delete forms below can
// hand it to free. Changing one side means changing the other.
void* operator new(size_t size) { return countedNew(size); }
void* operator new[](size_t size) { return countedNew(size); }
// This form reports failure as null. An exception leaving a noexcept function would end the
// program, so bad_alloc is caught here.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedNew(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
// clang declares no sized forms unless asked to, so these would stay hidden in this program while
// the C++ library and a shared sanitizer runtime call them: exported explicitly.
[[gnu::visibility("default")]] void operator delete(void* p, size_t) noexcept { std::free(p); }
[[gnu::visibility("default")]] void operator delete[](void* p, size_t) noexcept { std::free(p); }

using namespace lumeokit::fuzz;
using lumeokit::host::ParameterChanges;
namespace SpeakerArr = Vst::SpeakerArr;

namespace {

// Upper end of the block sizes asked for, and the block size announced in about half the setups.
// The sample budget cuts real blocks to 3072 at most.
constexpr int32 kMaxBlock = 4096;
// Samples per input in all, so that one input stays quick to run.
constexpr int64_t kSampleBudget = 3072;
// No output sample may exceed the loudest input sample so far by more than this factor.
constexpr double kMaxGain = 1000.0;
// Still finite as a float, whose largest value is about 3.4e38, so a huge sample stays a legal
// input for both sample types and counts towards the loudest one.
constexpr double kHuge = 1e30;
// An integer this small is exact in float and double alike, so the check for untouched outputs can
// compare with ==.
constexpr double kUntouched = 4321.0;  // pre-filled into outputs: a refused block must not write

// The first six rates are to be accepted, the next two lie just outside either end of the range,
// and the rest are zero, negative, absurdly large or not finite.
const double kRates[] = {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 22049.9, 192000.1,
                         0.0, -48000.0, 1e12, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()};
// Only mono and stereo are to be accepted. kStereoSurround also has two channels, so a plug-in
// that merely counted channels would be caught by it.
const Vst::SpeakerArrangement kArrangements[] = {SpeakerArr::kMono, SpeakerArr::kStereo, SpeakerArr::kEmpty,
                                                 SpeakerArr::k51, SpeakerArr::kStereoSurround, 0x80001};

// Picks 8 and 9 both give an ordinary value in [0, 1]; the others favour the ends, the middle,
// values out of range and non-finite ones. When the input has run out, the pick is 0 and so is the
// value.
double pickValue(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0: return 0.0;
        case 1: return 1.0;
        case 2: return 0.5;
        case 3: return -0.25;
        case 4: return 1.75;
        case 5: return std::numeric_limits<double>::quiet_NaN();
        case 6: return in.ConsumeBool() ? std::numeric_limits<double>::infinity()
                                        : -std::numeric_limits<double>::infinity();
        case 7: return in.ConsumeFloatingPoint<double>();
        default: return in.ConsumeProbability<double>();
    }
}

// Picks 0 to 3 are used as the id itself, 4 is the id right after them, and 5 takes 32 arbitrary
// bits, which can also land on a low id. Callers therefore compare the result with kParamCount.
ParamId pickId(FuzzedDataProvider& in) {
    const int pick = in.ConsumeIntegralInRange(0, 5);
    if (pick < 4) return static_cast<ParamId>(pick);
    return pick == 4 ? 4u : in.ConsumeIntegral<uint32_t>();
}

// The plug-in under test together with the script's own record of it, from which the steps predict
// each answer. The raw pointers are views of the one object that plugin keeps alive, so plugin has
// to be declared before them.
struct Host {
    IPtr<lumeokit::Plugin> plugin = newPlugin();
    lumeokit::host::RecordingHandler handler;
    Vst::IComponent* component = plugin.get();
    Vst::IAudioProcessor* processor = plugin.get();
    Vst::IEditController* controller = plugin.get();
    lumeokit::EditorModel* model = plugin.get();

    // What the script knows of the instance.
    bool prepared = false;
    // The channel counts change only after an accepted setBusArrangements, and process() expects
    // an output bus of exactly this many channels.
    int32 inputChannels = 2;
    int32 outputChannels = 2;
    // Set when a gesture begins on a known parameter, and cleared when one ends or after a bare
    // undo or redo. While it is set, undoRedo() does not check the round trip.
    bool gestureOpen = false;
    // Never goes down: the tail of a loud block may still sound during later quiet ones, so the
    // bound has to remember the loudest sample of the whole input.
    double loudestInput = 0.0;
    int64_t samplesLeft = kSampleBudget;

    Host() { controller->setComponentHandler(&handler); }
};

void setupProcessing(Host& h, FuzzedDataProvider& in) {
    Vst::ProcessSetup setup{};
    setup.processMode = in.ConsumeIntegralInRange(0, 2);
    setup.sampleRate = in.ConsumeBool() ? in.PickValueInArray(kRates) : in.ConsumeFloatingPointInRange(1000.0, 400000.0);
    setup.maxSamplesPerBlock = in.ConsumeBool() ? kMaxBlock : in.ConsumeIntegralInRange<int32>(-2, 8192);
    setup.symbolicSampleSize = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 1) : in.ConsumeIntegralInRange(-2, 3);
    const double r = setup.sampleRate;
    // Both ends of the rate range are included. The cast to unsigned folds two tests into one: a
    // sample size of -1 becomes 4294967295 and fails the comparison just as 2 does.
    const bool valid = std::isfinite(r) && r >= 22050.0 && r <= 192000.0 && setup.maxSamplesPerBlock >= 1 &&
                       static_cast<uint32>(setup.symbolicSampleSize) <= 1;
    const tresult result = h.processor->setupProcessing(setup);
    require(result == (valid ? kResultOk : kInvalidArgument), "setupProcessing answer", result);
    // Never set back to false: after one accepted setup, a refused one is expected to leave the
    // plug-in usable.
    if (valid) h.prepared = true;
}

void setActive(Host& h, FuzzedDataProvider& in) {
    const bool state = in.ConsumeBool();
    const tresult result = h.component->setActive(state);
    // Activation needs an accepted setup first, whereas deactivation must succeed at any time,
    // even if the plug-in was never active.
    require(result == (state && !h.prepared ? kNotInitialized : kResultOk), "setActive answer", result);
}

void setBusArrangements(Host& h, FuzzedDataProvider& in) {
    const int32 numIns = in.ConsumeIntegralInRange(0, 2);
    const int32 numOuts = in.ConsumeIntegralInRange(0, 2);
    // Both entries are filled whatever the counts say, so the pointers stay readable up to the
    // largest count of 2.
    Vst::SpeakerArrangement ins[2] = {in.PickValueInArray(kArrangements), in.PickValueInArray(kArrangements)};
    Vst::SpeakerArrangement outs[2] = {in.PickValueInArray(kArrangements), in.PickValueInArray(kArrangements)};
    const bool nullIns = in.ConsumeIntegralInRange(0, 15) == 0;
    const bool nullOuts = in.ConsumeIntegralInRange(0, 15) == 0;
    auto accepted = [](Vst::SpeakerArrangement a) { return a == SpeakerArr::kMono || a == SpeakerArr::kStereo; };
    const bool valid = numIns == 1 && numOuts == 1 && !nullIns && !nullOuts && accepted(ins[0]) && accepted(outs[0]);
    const tresult result = h.processor->setBusArrangements(nullIns ? nullptr : ins, numIns, nullOuts ? nullptr : outs, numOuts);
    require(result == (valid ? kResultOk : kResultFalse), "setBusArrangements answer", result);
    // After a refusal the earlier arrangement stays in force, so the recorded channel counts must
    // not move.
    if (!valid) return;
    h.inputChannels = SpeakerArr::getChannelCount(ins[0]);
    h.outputChannels = SpeakerArr::getChannelCount(outs[0]);
}

// Kind 1 is noise from a linear congruential generator, scaled to [-1, 1) before the amplitude.
// Its state is passed by reference, so it runs on from sample to sample and channel to channel,
// and the channels differ. Kind 2 is a sine whose frequency rises with the channel, 3 a single
// impulse, and the default a constant level.
double signalSample(int kind, int32 s, int32 c, double amplitude, uint32_t& noise) {
    switch (kind) {
        case 0: return 0.0;
        case 1: noise = noise * 1664525u + 1013904223u; return amplitude * (int32_t(noise) / 2147483648.0);
        case 2: return amplitude * std::sin(0.05 * (c + 1) * s);
        case 3: return s == 0 ? amplitude : 0.0;
        default: return amplitude;
    }
}

// One audio block: builds buses, signal and automation from the input, works out the answer the
// plug-in owes, makes the call with allocations counted, then checks either that nothing was
// written or that the output is finite, bounded and correctly flagged.
template <typename Sample>
void process(Host& h, FuzzedDataProvider& in, int32 symbolicSize) {
    int32 numSamples = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, kMaxBlock) : in.ConsumeIntegralInRange(0, 64);
    if (in.ConsumeIntegralInRange(0, 31) == 0) numSamples = -in.ConsumeIntegralInRange(1, 5);
    // With 72 samples left, a block of 500 becomes 72. Once the budget is spent, later blocks have
    // 0 samples, which is still a legal call. Negative sizes pass through unchanged.
    numSamples = static_cast<int32>(std::min<int64_t>(numSamples, h.samplesLeft));
    if (numSamples > 0) h.samplesLeft -= numSamples;
    // At least one frame, so that empty and negative blocks also have a pre-filled sample in which
    // a stray write would show.
    const int32 frames = std::max(numSamples, 1);

    // Output bus: usually what was arranged, sometimes not; missing pointers now and then.
    const int32 outChannels = in.ConsumeIntegralInRange(0, 7) ? h.outputChannels : in.ConsumeIntegralInRange(0, 3);
    lumeokit::host::AudioBus<Sample> out(outChannels, frames);
    for (int32 c = 0; c < outChannels; ++c) std::fill(out.channel(c).begin(), out.channel(c).end(), Sample(kUntouched));
    Sample* outPointers[4] = {};
    for (int32 c = 0; c < outChannels; ++c) outPointers[c] = out.channel(c).data();
    const bool nullChannel = outChannels > 0 && in.ConsumeIntegralInRange(0, 31) == 0;
    if (nullChannel) outPointers[in.ConsumeIntegralInRange(0, outChannels - 1)] = nullptr;
    const bool nullPointerArray = in.ConsumeIntegralInRange(0, 31) == 0;

    // Input bus with a test signal, non-finite and huge samples, and silence flags.
    const int32 inChannels = in.ConsumeIntegralInRange(0, 7) ? h.inputChannels : in.ConsumeIntegralInRange(0, 3);
    // In place means the input is written into the output buffers, so the channel counts must
    // match and no output pointer may be null.
    const bool inPlace = inChannels == outChannels && !nullChannel && in.ConsumeIntegralInRange(0, 7) == 0;
    lumeokit::host::AudioBus<Sample> input(inChannels, frames);
    const int kind = in.ConsumeIntegralInRange(0, 4);
    const double amplitude = in.ConsumeBool() ? in.PickValueInArray({1e-30, 1e-6, 0.5, 1.0, 8.0, 1e6, kHuge})
                                              : in.ConsumeFloatingPointInRange(-2.0, 2.0);
    uint32_t noise = in.ConsumeIntegral<uint32_t>();
    Sample* inPointers[4] = {};
    for (int32 c = 0; c < inChannels; ++c) {
        Sample* samples = inPlace ? outPointers[c] : input.channel(c).data();
        inPointers[c] = samples;
        for (int32 s = 0; s < numSamples; ++s) samples[s] = static_cast<Sample>(signalSample(kind, s, c, amplitude, noise));
    }
    // Up to six samples are overwritten, possibly the same one twice. In float the smallest
    // denormal double rounds to 0.
    const int specials = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < specials && inChannels > 0 && numSamples > 0; ++i) {
        const double special = in.PickValueInArray({std::numeric_limits<double>::quiet_NaN(),
                                                    std::numeric_limits<double>::infinity(),
                                                    -std::numeric_limits<double>::infinity(), kHuge, -kHuge,
                                                    std::numeric_limits<double>::denorm_min()});
        inPointers[in.ConsumeIntegralInRange(0, inChannels - 1)][in.ConsumeIntegralInRange(0, numSamples - 1)] =
            static_cast<Sample>(special);
    }
    // Measured after the special samples went in, on the values as stored. NaN and infinity are
    // left out, since an infinite maximum would make the bound meaningless, but 1e30 counts and
    // raises the bound to 1e33.
    for (int32 c = 0; c < inChannels; ++c)
        for (int32 s = 0; s < numSamples; ++s)
            if (std::isfinite(double(inPointers[c][s])))
                h.loudestInput = std::max(h.loudestInput, std::fabs(double(inPointers[c][s])));

    Vst::AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = inChannels;
    // The flags are arbitrary on both buses: the input may claim silence it does not have, and
    // process must replace the output's flags instead of adding to them.
    inBus.silenceFlags = in.ConsumeIntegral<uint64>();
    outBus.numChannels = outChannels;
    outBus.silenceFlags = in.ConsumeIntegral<uint64>();
    // A missing input array, like a wrong input channel count or a missing input bus, does not
    // appear among the refusals below: the block must still be processed.
    Sample** inArray = in.ConsumeIntegralInRange(0, 31) ? inPointers : nullptr;
    Sample** outArray = nullPointerArray ? nullptr : outPointers;
    // The 32-bit and 64-bit pointers share a union in AudioBusBuffers, so just the one that fits
    // the sample type is set.
    if constexpr (sizeof(Sample) == 8) {
        inBus.channelBuffers64 = inArray;
        outBus.channelBuffers64 = outArray;
    } else {
        inBus.channelBuffers32 = inArray;
        outBus.channelBuffers32 = outArray;
    }

    // Host automation: queues for known and unknown ids, points anywhere, in or out of order.
    ParameterChanges changes;
    const int queues = in.ConsumeIntegralInRange(0, 6);
    for (int q = 0; q < queues; ++q) {
        lumeokit::host::ParamValueQueue& queue = changes.queue(pickId(in));
        const int points = in.ConsumeIntegralInRange(0, 8);
        // Offsets reach two samples beyond either end: -2 to 66 for a block of 64. The max()
        // matters for negative blocks: with -5 the upper end would be -3, below the lower end, and
        // FuzzedDataProvider aborts on such a range.
        for (int p = 0; p < points; ++p)
            queue.add(in.ConsumeIntegralInRange(-2, std::max(numSamples, 0) + 2), pickValue(in));
    }

    Vst::ProcessData data{};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = symbolicSize;
    data.numSamples = numSamples;
    data.numInputs = in.ConsumeIntegralInRange(0, 7) ? 1 : in.ConsumeIntegralInRange(0, 2);
    data.inputs = data.numInputs && in.ConsumeIntegralInRange(0, 31) ? &inBus : nullptr;
    data.numOutputs = in.ConsumeIntegralInRange(0, 7) ? 1 : in.ConsumeIntegralInRange(0, 2);
    data.outputs = data.numOutputs && in.ConsumeIntegralInRange(0, 31) ? &outBus : nullptr;
    data.inputParameterChanges = in.ConsumeIntegralInRange(0, 3) ? &changes : nullptr;

    // The order of these tests is the order of precedence expected from the plug-in. An empty
    // block succeeds even before any setup, a negative one is refused as an argument even then,
    // and a block without output buses succeeds and writes nothing.
    tresult expected = kResultOk;
    bool writes = false;
    if (numSamples < 0 || (symbolicSize != Vst::kSample32 && symbolicSize != Vst::kSample64))
        expected = kInvalidArgument;
    else if (numSamples == 0) expected = kResultOk;
    else if (!h.prepared) expected = kNotInitialized;
    else if (data.numOutputs == 0) expected = kResultOk;
    else if (data.numOutputs != 1 || !data.outputs || outChannels != h.outputChannels || !outArray || nullChannel)
        expected = kInvalidArgument;
    else writes = true;

    // The counter is reset before counting starts, and counting stops before the checks, so
    // whatever the checks allocate is not blamed on the plug-in.
    allocations = 0;
    countingAllocations = true;
    const tresult result = h.processor->process(data);
    countingAllocations = false;
    require(allocations == 0, "process obtained memory", allocations);
    require(result == expected, "process answer", result);

    if (!writes) {
        // In place, the buffers hold the test signal instead of the pre-filled value, so there is
        // nothing to compare with.
        if (inPlace) return;
        // Channels whose pointer was passed as null are looked at too, since the bus still owns
        // their memory.
        for (int32 c = 0; c < outChannels; ++c)
            for (int32 s = 0; s < frames; ++s)
                require(out.channel(c)[s] == Sample(kUntouched), "a refused block wrote output", s);
        return;
    }
    // As long as all finite input has been zero, the bound is 0 and the output must be exactly
    // silent.
    const double bound = kMaxGain * h.loudestInput;
    uint64 silent = 0;
    for (int32 c = 0; c < outChannels; ++c) {
        bool allZero = true;
        for (int32 s = 0; s < numSamples; ++s) {
            const double v = out.channel(c)[s];
            require(std::isfinite(v), "an output sample is not finite", s);
            require(std::fabs(v) <= bound, "an output sample beyond the bound", s);
            if (v != 0.0) allZero = false;
        }
        // One bit per channel: with two channels of which only the second is silent, the flags
        // must be 2. Negative zero compares equal to 0.0 and so counts as silence.
        if (allZero) silent |= uint64(1) << c;
    }
    require(outBus.silenceFlags == silent, "the silence flags do not match the output",
            static_cast<long>(outBus.silenceFlags));
}

void processBlock(Host& h, FuzzedDataProvider& in) {
    // Roughly one block in sixteen draws from -1 to 3 and may declare a sample size that does not
    // exist, which process() expects to be refused.
    const int32 size = in.ConsumeIntegralInRange(0, 15) ? in.ConsumeIntegralInRange(0, 1) : in.ConsumeIntegralInRange(-1, 3);
    // The buffers always have the sample type the block declares, as the interface requires.
    if (size == Vst::kSample32 || (size != Vst::kSample64 && in.ConsumeBool()))
        process<float>(h, in, size);
    else
        process<double>(h, in, size);
}

void setParamNormalized(Host& h, FuzzedDataProvider& in) {
    const ParamId id = pickId(in);
    const double value = pickValue(in);
    // Needed for both outcomes: a refusal must leave all values as they were, and an accepted call
    // may keep the old value in the case described below.
    const Values before = valuesOf(*h.plugin);
    const tresult result = h.controller->setParamNormalized(id, value);
    if (id >= kParamCount || !std::isfinite(value)) {
        require(result == kInvalidArgument, "setParamNormalized refusal", result);
        require(sameBits(before, valuesOf(*h.plugin)), "a refused setParamNormalized changed a value");
        return;
    }
    require(result == kResultOk, "setParamNormalized answer", result);
    // Only the plug-in's own value coming back at float precision may leave the exact value in place.
    const double now = h.controller->getParamNormalized(id), wanted = lumeokit::clampNormalized(id, value);
    // Say the stored value is the double 0.1 and the host sends back 0.1f, about 0.10000000149.
    // Both are the same float, so keeping 0.1 is allowed. Comparing bits rather than values also
    // tells -0.0 from 0.0.
    require(bitsOf(now) == bitsOf(wanted) ||
                (bitsOf(now) == bitsOf(before[id]) && static_cast<float>(now) == static_cast<float>(wanted)),
            "setParamNormalized stored another value");
}

// getState, then setState of those bytes here and (now and then) on a new instance.
void saveAndRestore(Host& h, FuzzedDataProvider& in) {
    const Values values = valuesOf(*h.plugin);
    const std::vector<uint8_t> saved = savedState(*h.plugin);
    // expectedLoad says what loading these bytes should give, or nothing if they should be
    // refused. It is tested before it is dereferenced in the check that follows.
    const std::optional<Values> read = expectedLoad(saved.data(), saved.size());
    require(saved.size() == 40 && read && sameBits(*read, values), "the saved state does not hold the values");
    // This load goes in through the component and the one on the new instance through the
    // controller, so both entry points must understand the same bytes.
    require(loadState(*h.plugin, saved.data(), saved.size(), StateEntry::Component) == kResultOk,
            "a saved state must load");
    require(sameBits(valuesOf(*h.plugin), values), "a saved state read back differs");
    if (in.ConsumeBool()) {
        IPtr<lumeokit::Plugin> other = newPlugin();
        require(loadState(*other, saved.data(), saved.size(), StateEntry::Controller) == kResultOk,
                "a saved state must load elsewhere");
        require(sameBits(valuesOf(*other), values), "a saved state read elsewhere differs");
    }
}

// setState of a damaged saved state or of raw bytes.
void loadBytes(Host& h, FuzzedDataProvider& in) {
    std::vector<uint8_t> bytes;
    if (in.ConsumeBool()) {
        bytes = savedState(*h.plugin);
        const int edits = in.ConsumeIntegralInRange(0, 4);
        // Index 39 is the last byte of a 40-byte saved state. An edit may write the value already
        // there, so a state treated this way can still be valid, and the verdict is left to
        // expectedLoad.
        for (int i = 0; i < edits; ++i) bytes[in.ConsumeIntegralInRange<size_t>(0, 39)] = in.ConsumeIntegral<uint8_t>();
        // Sizes below 40 cut the state short, and sizes up to 48 append zero bytes.
        if (in.ConsumeBool()) bytes.resize(in.ConsumeIntegralInRange<size_t>(0, 48));
    } else {
        bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 56));
    }
    const std::optional<Values> expected = expectedLoad(bytes.data(), bytes.size());
    const Values before = valuesOf(*h.plugin);
    // Noted before the load, because a refused stream must leave the edit history as well as the
    // values alone.
    const bool couldUndo = h.plugin->canUndo(), couldRedo = h.plugin->canRedo();
    const tresult result = loadState(*h.plugin, bytes.data(), bytes.size(),
                                     in.ConsumeBool() ? StateEntry::Component : StateEntry::Controller);
    if (!expected) {
        require(result == kResultFalse, "a refused stream must give kResultFalse", result);
        require(sameBits(before, valuesOf(*h.plugin)), "a failed load changed a value");
        require(couldUndo == h.plugin->canUndo() && couldRedo == h.plugin->canRedo(),
                "a failed load changed the edit history");
        return;
    }
    require(result == kResultOk, "an accepted stream must load", result);
    require(sameBits(*expected, valuesOf(*h.plugin)), "a load applied other values");
    require(!h.plugin->canUndo() && !h.plugin->canRedo(), "a load must empty the edit history");
}

void gesture(Host& h, FuzzedDataProvider& in) {
    const ParamId id = pickId(in);
    // The begin, change and end calls are made for unknown ids as well; for those nothing is
    // compared, they just have to be survived.
    h.model->beginChange(id);
    if (id < kParamCount) h.gestureOpen = true;
    const int moves = in.ConsumeIntegralInRange(0, 6);
    for (int m = 0; m < moves; ++m) {
        const double value = pickValue(in);
        const double before = h.model->getNormalized(id);
        h.model->changeValue(id, value);
        if (id >= kParamCount) continue;
        const double now = h.model->getNormalized(id);
        // Stricter than setParamNormalized: a gesture has to store the clamped value bit for bit,
        // with no allowance for float precision.
        if (std::isfinite(value))
            require(bitsOf(now) == bitsOf(lumeokit::clampNormalized(id, value)), "a gesture value was not taken");
        else
            require(bitsOf(now) == bitsOf(before), "a non-finite gesture value changed the value");
    }
    // About one gesture in six is left open, so that later calls, including undo, loads and audio
    // blocks, also meet a parameter in the middle of a change.
    if (in.ConsumeIntegralInRange(0, 5)) {
        h.model->endChange(id);
        h.gestureOpen = false;
    }
}

// Undo then redo comes back to the same values, bit for bit.
void undoRedo(Host& h, FuzzedDataProvider& in) {
    // With a gesture open, and in a quarter of the other cases, one bare undo or redo is made
    // without a check, possibly with nothing to undo or redo. The script then regards the gesture
    // as over.
    if (h.gestureOpen || in.ConsumeIntegralInRange(0, 3) == 0) {
        if (in.ConsumeBool()) h.model->undo(); else h.model->redo();
        h.gestureOpen = false;
        return;
    }
    if (!h.model->canUndo()) return;
    const Values before = valuesOf(*h.plugin);
    h.model->undo();
    require(h.model->canRedo(), "after an undo there is something to redo");
    // Stopping here half the time leaves a redo pending for the calls that follow.
    if (in.ConsumeBool()) return;
    h.model->redo();
    require(sameBits(before, valuesOf(*h.plugin)), "undo then redo did not restore the values");
}

void queries(Host& h, FuzzedDataProvider& in) {
    const ParamId id = pickId(in);
    Vst::String128 text{};
    const tresult shown = h.controller->getParamStringByValue(id, pickValue(in), text);
    // Unknown ids must be refused. A known id may answer either way, since the value can be NaN or
    // out of range.
    require(id < kParamCount || shown != kResultOk, "a text for an unknown parameter");
    if (shown == kResultOk) {
        // Starts outside [0, 1], so a call that reports success without writing a value fails the
        // check.
        Vst::ParamValue back = -1.0;
        if (h.controller->getParamValueByString(id, text, back) == kResultOk)
            require(std::isfinite(back) && back >= 0.0 && back <= 1.0, "a text read back outside [0, 1]");
    }
    const int32 size = in.ConsumeIntegralInRange(-1, 3);
    require((h.processor->canProcessSampleSize(size) == kResultOk) == (size == 0 || size == 1), "sample sizes");
    // The tail and latency answers are not compared with anything; the calls are here to be made
    // in whatever state the script has reached.
    h.processor->getTailSamples();
    h.processor->getLatencySamples();
    Vst::SpeakerArrangement arrangement = 0;
    h.processor->getBusArrangement(in.ConsumeBool() ? Vst::kInput : Vst::kOutput, in.ConsumeIntegralInRange(-1, 2),
                                   arrangement);
    require(h.processor->setProcessing(in.ConsumeBool()) == kResultOk, "setProcessing answer");
}

// Says once which instruction set the engines run on: LUMEO_INSTRUCTION_SET picks it for a run.
// The engines fall back to the best set when the one named is not offered (or no set is named so).
bool announceInstructionSet() {
    const char* forced = std::getenv("LUMEO_INSTRUCTION_SET");
    const std::string_view used = lumeokit::nameOf(lumeokit::chosenInstructionSet());
    // A string_view need not end in a null character, so its length is passed along with the
    // pointer.
    std::printf("engines run on %.*s", static_cast<int>(used.size()), used.data());
    if (forced && used != forced) std::printf(" (%s is not offered by this processor)", forced);
    std::printf("\n");
    return true;
}

}  // namespace

// Each input gets a fresh Host, so a finding does not depend on the plug-in state left by earlier
// inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static local is initialized once, so the line is printed for the first input and not for
    // the following ones.
    static const bool announced = announceInstructionSet();
    (void)announced;
    FuzzedDataProvider in(data, size);
    Host h;
    // The loop ends because choosing a step takes a byte. If the input runs out within a step, the
    // remaining picks fall back to their lower bounds and the step still completes.
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 9)) {
            case 0: setupProcessing(h, in); break;
            case 1: setActive(h, in); break;
            case 2: setBusArrangements(h, in); break;
            case 3: setParamNormalized(h, in); break;
            case 4: saveAndRestore(h, in); break;
            case 5: loadBytes(h, in); break;
            case 6: gesture(h, in); break;
            case 7: undoRedo(h, in); break;
            case 8: queries(h, in); break;
            default: processBlock(h, in); break;
        }
    }
    return 0;
}

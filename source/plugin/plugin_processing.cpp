// The processor half of the plug-in: buses, setup, activation and the block loop that feeds the
// reverb engine runs of samples split at automation points, so automation stays sample-accurate.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "automation_cursor.h"
#include "dsp/bit_cast.h"
#include "plugin.h"
#include "pluginterfaces/vst/vstspeaker.h"

namespace lumeokit {

namespace {

constexpr double kMinSampleRate = 22050.0;
constexpr double kMaxSampleRate = 192000.0;
// The engine takes Decay as ln(2T) / ln 128, the normalized Decay of version-1 states (0.5 s to 64 s).
constexpr double kLn128 = 4.852030263919617;

bool isAcceptedArrangement(Vst::SpeakerArrangement arr) {
    return arr == Vst::SpeakerArr::kMono || arr == Vst::SpeakerArr::kStereo;
}

// Samples of a channel as the engine takes them; a missing channel is silence. Non-finite samples
// are left to the engine, which makes them silent too.
template <typename Sample>
void convertIn(const Sample* in, double* to, int32 count) {
    if (!in) {
        std::fill(to, to + count, 0.0);
        return;
    }
    for (int32 k = 0; k < count; ++k) to[k] = static_cast<double>(in[k]);
}

// Stores the engine's samples; returns whether any of them is not 0. Bits without the sign, so
// that the loop vectorizes.
template <typename Sample>
bool convertOut(const double* from, Sample* out, int32 count) {
    using Bits = std::conditional_t<sizeof(Sample) == 4, uint32_t, uint64_t>;
    Bits any = 0;
    for (int32 k = 0; k < count; ++k) {
        const Sample written = static_cast<Sample>(from[k]);
        out[k] = written;
        any |= bitCast<Bits>(written) << 1;
    }
    return any != 0;
}

// Samples converted to double and handed to the engine at a time; small enough for the stack.
constexpr int32 kChunk = 256;

template <typename Sample>
Sample** channelPointers(Vst::AudioBusBuffers& bus);
template <>
float** channelPointers<float>(Vst::AudioBusBuffers& bus) { return bus.channelBuffers32; }
template <>
double** channelPointers<double>(Vst::AudioBusBuffers& bus) { return bus.channelBuffers64; }

}  // namespace

tresult PLUGIN_API Plugin::setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                              Vst::SpeakerArrangement* outputs, int32 numOuts) {
    if (numIns != 1 || numOuts != 1 || !inputs || !outputs) return kResultFalse;
    if (!isAcceptedArrangement(inputs[0]) || !isAcceptedArrangement(outputs[0])) return kResultFalse;
    const tresult result = SingleComponentEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
    if (result != kResultOk) return result;
    inputChannels_ = Vst::SpeakerArr::getChannelCount(inputs[0]);
    outputChannels_ = Vst::SpeakerArr::getChannelCount(outputs[0]);
    return kResultOk;
}

tresult PLUGIN_API Plugin::canProcessSampleSize(int32 size) {
    return size == Vst::kSample32 || size == Vst::kSample64 ? kResultOk : kResultFalse;
}

uint32 PLUGIN_API Plugin::getLatencySamples() { return static_cast<uint32>(engine_.latencySamples()); }

tresult PLUGIN_API Plugin::setupProcessing(Vst::ProcessSetup& setup) {
    const double rate = setup.sampleRate;
    if (!std::isfinite(rate) || rate < kMinSampleRate || rate > kMaxSampleRate ||
        setup.maxSamplesPerBlock < 1 || static_cast<uint32>(setup.symbolicSampleSize) > Vst::kSample64)
        return kInvalidArgument;
    sampleRate_.store(rate, std::memory_order_relaxed);
    try {
        engine_.prepare(rate);
    } catch (...) {
        // Preparation only fails for want of memory; the engine must not run until a later setup.
        prepared_ = false;
        return kOutOfMemory;
    }
    prepared_ = true;
    store_.pull(processorParams_);
    updateEngineTargets();
    return SingleComponentEffect::setupProcessing(setup);
}

tresult PLUGIN_API Plugin::setProcessing(TBool) { return kResultOk; }

tresult PLUGIN_API Plugin::setActive(TBool state) {
    if (!state) return kResultOk;
    if (!prepared_) return kNotInitialized;
    // Targets first: the reset lets every smoothed control jump to them, so whatever was set before
    // activation holds from the first sample instead of gliding in from an earlier setup.
    store_.pull(processorParams_);
    updateEngineTargets();
    engine_.reset();
    return kResultOk;
}

tresult PLUGIN_API Plugin::process(Vst::ProcessData& data) {
    if (data.symbolicSampleSize == Vst::kSample32) return processBlock<float>(data);
    if (data.symbolicSampleSize == Vst::kSample64) return processBlock<double>(data);
    return kInvalidArgument;
}

uint32 PLUGIN_API Plugin::getTailSamples() {
    const double decaySeconds = plainOf(kDecay, store_.shown(kDecayId));
    const double rate = sampleRate_.load(std::memory_order_relaxed);
    const auto ringing = static_cast<uint32>(std::ceil((2.0 * decaySeconds + 0.5) * rate));
    return ringing + static_cast<uint32>(engine_.latencySamples());
}

uint32 PLUGIN_API Plugin::getProcessContextRequirements() { return 0; }

// The values were clamped where they entered the store.
void Plugin::updateEngineTargets() {
    const double* current = processorParams_.current;
    engine_.mixTarget = current[kMixId];
    engine_.decayTarget = current[kDecayId] * kDecay.lnRatio / kLn128;
    engine_.lowCutTarget = current[kLowCutId];
    engine_.bypassTarget = current[kBypassId];
}

template <typename Sample>
tresult Plugin::processBlock(Vst::ProcessData& data) {
    const int32 numSamples = data.numSamples;
    if (numSamples < 0) return kInvalidArgument;
    if (store_.pull(processorParams_)) updateEngineTargets();

    AutomationCursor automation(data.inputParameterChanges);
    auto applyAutomationUpTo = [&](int32 limit) {
        if (automation.applyUpTo(limit, processorParams_)) updateEngineTargets();
    };

    if (numSamples == 0) {
        applyAutomationUpTo(0);
        automation.showApplied(store_, processorParams_);
        return kResultOk;
    }
    if (!prepared_) return kNotInitialized;
    if (data.numOutputs == 0) {
        // A parameter flush: the host only delivers automation.
        applyAutomationUpTo(numSamples - 1);
        automation.showApplied(store_, processorParams_);
        return kResultOk;
    }
    if (data.numOutputs != 1 || !data.outputs) return kInvalidArgument;
    Vst::AudioBusBuffers& output = data.outputs[0];
    if (output.numChannels != outputChannels_) return kInvalidArgument;
    Sample** out = channelPointers<Sample>(output);
    if (!out) return kInvalidArgument;
    for (int32 c = 0; c < output.numChannels; ++c)
        if (!out[c]) return kInvalidArgument;

    // A mismatching or missing input is silence: the tail still rings out.
    const Sample* inLeft = nullptr;
    const Sample* inRight = nullptr;
    if (data.numInputs == 1 && data.inputs && data.inputs[0].numChannels == inputChannels_) {
        Vst::AudioBusBuffers& input = data.inputs[0];
        if (Sample** in = channelPointers<Sample>(input)) {
            inLeft = (input.silenceFlags & 1u) ? nullptr : in[0];
            if (inputChannels_ == 2) inRight = (input.silenceFlags & 2u) ? nullptr : in[1];
        }
    }
    const bool monoInput = inputChannels_ == 1;
    const bool monoOutput = outputChannels_ == 1;

    // Once a host buffer, before its first sample, so that its first blocks' cache misses overlap
    // instead of coming one after another, and its last block asks for nothing past the buffer.
    engine_.startBuffer(numSamples);
    uint64 silence = (uint64(1) << output.numChannels) - 1;
    double left[kChunk];
    double right[kChunk];
    for (int32 s = 0; s < numSamples;) {
        applyAutomationUpTo(s);
        // Up to the next automation point, within one chunk.
        const int32 count = std::min({numSamples - s, automation.nextDue() - s, kChunk});
        // Read before writing: the host may pass the same buffers for input and output.
        convertIn(inLeft ? inLeft + s : nullptr, left, count);
        if (monoInput) {
            std::copy(left, left + count, right);
        } else {
            convertIn(inRight ? inRight + s : nullptr, right, count);
        }
        engine_.processBlock(left, right, left, right, count);
        if (monoOutput) {
            for (int32 k = 0; k < count; ++k) left[k] = (left[k] + right[k]) * 0.5;
            if (convertOut(left, out[0] + s, count)) silence = 0;
        } else {
            if (convertOut(left, out[0] + s, count)) silence &= ~uint64(1);
            if (convertOut(right, out[1] + s, count)) silence &= ~uint64(2);
        }
        s += count;
    }
    automation.showApplied(store_, processorParams_);
    output.silenceFlags = silence;
    return kResultOk;
}

}  // namespace lumeokit

#include "renderer.h"

#include <algorithm>

#include "pluginterfaces/vst/vstspeaker.h"

namespace lumeorender {

namespace {

using namespace Steinberg;

constexpr int kProgressEveryBlocks = 64;

std::string failure(const char* what, tresult result) {
    return std::string("the plug-in refused ") + what + " (result " + std::to_string(result) + ")";
}

// Brings the instance to the running state with the settings in force from the first sample.
std::string start(lumeohost::Instance& instance, const AudioData& in, const RenderRequest& request) {
    Vst::SpeakerArrangement arrangement = in.channelCount() == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
    Vst::SpeakerArrangement outArrangement = arrangement;
    if (tresult r = instance.processor->setBusArrangements(&arrangement, 1, &outArrangement, 1); r != kResultOk)
        return failure("the bus arrangement", r);
    Vst::ProcessSetup setup{Vst::kOffline, request.sampleSize, request.block, in.sampleRate};
    if (tresult r = instance.processor->setupProcessing(setup); r != kResultOk) return failure("the processing setup", r);
    if (tresult r = instance.component->setActive(true); r != kResultOk) return failure("activation", r);
    instance.processor->setProcessing(true);

    // The settings go in as a parameter flush, then a fresh activation lets the engine start
    // settled on them instead of gliding there from the defaults.
    lumeohost::ParameterChanges changes;
    for (const ParameterSetting& s : request.settings) changes.queue(s.id).add(0, s.normalized);
    Vst::ProcessData flush{};
    flush.symbolicSampleSize = request.sampleSize;
    flush.inputParameterChanges = &changes;
    if (tresult r = instance.processor->process(flush); r != kResultOk) return failure("the parameter changes", r);
    instance.processor->setProcessing(false);
    instance.component->setActive(false);
    if (tresult r = instance.component->setActive(true); r != kResultOk) return failure("activation", r);
    instance.processor->setProcessing(true);
    return {};
}

template <typename Sample>
std::string run(lumeohost::Instance& instance, const AudioData& in, const RenderRequest& request, AudioData& out,
                const std::function<void(double)>& progress) {
    const int32 channels = in.channelCount();
    const int32 block = request.block;
    const size_t latency = instance.processor->getLatencySamples();
    const size_t total = in.frames() + instance.processor->getTailSamples();

    out.sampleRate = in.sampleRate;
    out.channels.assign(channels, std::vector<double>(total > latency ? total - latency : 0));
    lumeohost::AudioBus<Sample> input(channels, block), output(channels, block);
    size_t blocks = 0;
    for (size_t start = 0; start < total; start += block) {
        const auto n = static_cast<int32>(std::min<size_t>(block, total - start));
        for (int32 c = 0; c < channels; ++c)
            for (int32 s = 0; s < n; ++s)
                input.channel(c)[s] = start + s < in.frames() ? static_cast<Sample>(in.channels[c][start + s]) : Sample(0);
        if (tresult r = instance.process(&input, &output, n); r != kResultOk) return failure("a block", r);
        // Latency compensation: the first `latency` output samples precede the file's first sample.
        for (int32 c = 0; c < channels; ++c)
            for (int32 s = 0; s < n; ++s)
                if (start + s >= latency) out.channels[c][start + s - latency] = output.channel(c)[s];
        if (++blocks % kProgressEveryBlocks == 0) progress(static_cast<double>(start + n) / total);
    }
    progress(1.0);

    // The tail ends where the output has reached exact zeros, but never before the input ends.
    size_t keep = std::min(in.frames(), out.frames());
    for (const auto& channel : out.channels)
        for (size_t i = channel.size(); i > keep; --i)
            if (channel[i - 1] != 0.0) {
                keep = i;
                break;
            }
    for (auto& channel : out.channels) channel.resize(keep);
    return {};
}

}  // namespace

std::string render(lumeohost::Instance& instance, const AudioData& in, const RenderRequest& request, AudioData& out,
                   const std::function<void(double)>& progress) {
    if (std::string error = start(instance, in, request); !error.empty()) return error;
    return request.sampleSize == Vst::kSample64 ? run<double>(instance, in, request, out, progress)
                                                : run<float>(instance, in, request, out, progress);
}

}  // namespace lumeorender

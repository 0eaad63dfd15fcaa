/*
 * Prepares a plug-in instance with its settings, then pulls input through it block by block until
 * the input and the reported tail are used up or a long enough quiet run has passed. InputFeed
 * turns the reader's chunks into blocks of the plug-in's sample type, and RenderedOutput decides
 * which processed frames reach the sinks. Errors travel as strings, empty meaning success, and the
 * first one ends the render.
 */
#include "renderer.h"

#include <algorithm>

#include "rendered_output.h"

#include "pluginterfaces/vst/vstspeaker.h"

namespace lumeokit::render {

namespace {

using namespace Steinberg;

std::string failure(const char* what, tresult result) {
    return std::string("the plug-in refused ") + what + " (result " + std::to_string(result) + ")";
}

// Brings the instance to the running state with the settings in force from the first sample.
std::string start(lumeokit::host::Instance& instance, const AudioReader& in, const RenderRequest& request) {
    Vst::SpeakerArrangement arrangement = in.channelCount() == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
    Vst::SpeakerArrangement outArrangement = arrangement;
    if (tresult r = instance.processor->setBusArrangements(&arrangement, 1, &outArrangement, 1); r != kResultOk)
        return failure("the bus arrangement", r);
    // request.block is announced as the largest block, and run never passes more samples than
    // that. The setup has to come before activation.
    Vst::ProcessSetup setup{Vst::kOffline, request.sampleSize, request.block, in.sampleRate()};
    if (tresult r = instance.processor->setupProcessing(setup); r != kResultOk) return failure("the processing setup", r);
    if (tresult r = instance.component->setActive(true); r != kResultOk) return failure("activation", r);
    instance.processor->setProcessing(true);

    // The settings go in as a parameter flush, then a fresh activation lets the engine start
    // settled on them instead of gliding there from the defaults.
    lumeokit::host::ParameterChanges changes;
    for (const ParameterSetting& s : request.settings) changes.queue(s.id).add(0, s.normalized);
    // The value-initialised ProcessData has no samples and no buses, so this call carries only the
    // parameter changes.
    Vst::ProcessData flush{};
    flush.symbolicSampleSize = request.sampleSize;
    flush.inputParameterChanges = &changes;
    if (tresult r = instance.processor->process(flush); r != kResultOk) return failure("the parameter changes", r);
    // Shutting down mirrors starting up: processing stops before the component is deactivated, and
    // starts again only after it is active.
    instance.processor->setProcessing(false);
    instance.component->setActive(false);
    if (tresult r = instance.component->setActive(true); r != kResultOk) return failure("activation", r);
    instance.processor->setProcessing(true);
    return {};
}

// Fills the first `frames` samples of the bus from the input, reading further chunks as needed;
// returns how many the input still had.
template <typename Sample>
class InputFeed {
public:
    explicit InputFeed(AudioReader& reader) : reader_(reader) {
        chunk_.channels.assign(reader.channelCount(), std::vector<double>(kStreamFrames));
    }

    size_t fill(lumeokit::host::AudioBus<Sample>& bus, size_t frames) {
        size_t filled = 0;
        // One call may span several chunks: with 512 frames wanted and 100 left in the chunk, it
        // copies 100, reads the next chunk and copies up to 412 more.
        while (filled < frames && !ended_) {
            if (position_ == available_) {
                available_ = reader_.read(chunk_, kStreamFrames);
                position_ = 0;
                // Only a read of zero frames marks the end, not a short one. An input of 1024
                // frames in blocks of 512 therefore fills two blocks with ended_ still false, and
                // the third call returns 0 and sets it. A failed read may look the same, which is
                // why run checks the reader's error after each fill.
                ended_ = available_ == 0;
                continue;
            }
            const size_t n = std::min(frames - filled, available_ - position_);
            for (size_t c = 0; c < chunk_.channels.size(); ++c)
                for (size_t s = 0; s < n; ++s)
                    bus.channel(static_cast<int32>(c))[filled + s] = static_cast<Sample>(chunk_.channels[c][position_ + s]);
            filled += n;
            position_ += n;
            framesRead_ += n;
        }
        return filled;
    }

    bool ended() const { return ended_; }
    size_t framesRead() const { return framesRead_; }

private:
    AudioReader& reader_;
    AudioData chunk_;
    size_t available_ = 0;
    size_t position_ = 0;
    size_t framesRead_ = 0;
    bool ended_ = false;
};

template <typename Sample>
std::string run(lumeokit::host::Instance& instance, AudioReader& in, const RenderRequest& request,
                const std::vector<AudioWriter*>& sinks, const RenderProgress& progress, RenderSummary& summary) {
    const int32 channels = in.channelCount();
    const size_t block = static_cast<size_t>(request.block);
    const size_t latency = instance.processor->getLatencySamples();
    const size_t tail = instance.processor->getTailSamples();
    const auto stopAfterQuiet = static_cast<size_t>(request.stopAfterQuietSeconds * in.sampleRate());

    RenderedOutput output(sinks, channels, request.compensateLatency ? latency : 0, request.quietAtOrBelow);
    InputFeed<Sample> feed(in);
    lumeokit::host::AudioBus<Sample> input(channels, request.block), processed(channels, request.block);
    AudioData outBlock{in.sampleRate(), std::vector<std::vector<double>>(channels, std::vector<double>(block))};
    size_t done = 0;
    for (;;) {
        const size_t fromInput = feed.fill(input, block);
        if (!in.error().empty()) return in.error();
        size_t n = block;
        if (feed.ended()) {
            output.trimFrom(feed.framesRead());
            // Limits the last block so that input plus tail is processed exactly. With 1000 input
            // frames, a tail of 300 and blocks of 512, the blocks are 512, 512 and 276, and the
            // next pass gets n = 0 and leaves the loop.
            n = std::min(block, feed.framesRead() + tail - done);
            if (n == 0) break;
            // The bus is reused, so whatever lies past the input's last sample is left over from
            // the previous block and must be silenced before the plug-in hears it.
            for (int32 c = 0; c < channels; ++c) std::fill(input.channel(c).begin() + fromInput, input.channel(c).end(), Sample(0));
        }
        if (tresult r = instance.process(&input, &processed, static_cast<int32>(n)); r != kResultOk) return failure("a block", r);
        for (int32 c = 0; c < channels; ++c)
            std::copy(processed.channel(c).begin(), processed.channel(c).begin() + n, outBlock.channels[c].begin());
        if (std::string error = output.add(outBlock, n); !error.empty()) return error;
        done += n;
        // The larger of the two counts is used because the reader's announced length may be lower
        // than what it has delivered. The callback is called unconditionally, so it must hold a
        // function.
        progress(done, std::max(in.frames(), feed.framesRead()) + tail);
        // The quiet run can grow only after trimFrom has been called, so silence within the input
        // does not stop the render. At 48000 Hz, 0.5 seconds means 24000 held frames; the test
        // runs once per block, so the run may be somewhat longer by then.
        if (stopAfterQuiet > 0 && output.quietRun() >= stopAfterQuiet) break;
    }
    if (std::string error = output.finish(); !error.empty()) return error;
    summary.inputFrames = feed.framesRead();
    summary.outputFrames = output.framesWritten();
    return {};
}

}  // namespace

std::string render(lumeokit::host::Instance& instance, AudioReader& in, const RenderRequest& request,
                   const std::vector<AudioWriter*>& sinks, const RenderProgress& progress, RenderSummary& summary) {
    if (std::string error = start(instance, in, request); !error.empty()) return error;
    // The sample type of the buffers must match the sampleSize that start gave to setupProcessing,
    // so both are taken from the same request.
    return request.sampleSize == Vst::kSample64 ? run<double>(instance, in, request, sinks, progress, summary)
                                                : run<float>(instance, in, request, sinks, progress, summary);
}

}  // namespace lumeokit::render

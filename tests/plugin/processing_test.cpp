// The processor half of the plug-in, driven directly: buses, setup, activation, the block checks,
// automation, input rules and silence flags.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/reverb_engine.h"
#include "host/host.h"
#include "plugin/automation_cursor.h"
#include "plugin/plugin.h"
#include "pluginterfaces/vst/vstspeaker.h"

namespace {

using namespace Steinberg;
using namespace lumeokit;
using lumeokit::host::AudioBus;
using lumeokit::host::ParameterChanges;
using lumeokit::host::processData;
namespace Arr = Vst::SpeakerArr;

// NaN compares false with everything, so a range check that merely asks whether a rate is too low
// or too high lets it through. That is why it gets its own case among the refused rates, and why
// it also stands in for an unusable automation value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The fixture hands a test an initialized plug-in with no setup done, so a test can examine the
// state before setup or choose its own rate. Tests that need audio go through start() or
// startDry(); arrange() comes before them when the channel counts matter.
class Processing : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs on a plug-in that
    // did not initialize.
    void SetUp() override { ASSERT_EQ(plugin->initialize(nullptr), kResultOk); }
    void TearDown() override { plugin->terminate(); }

    // Returns the result instead of asserting, because refusals are tested through it too. The
    // defaults are 512 frames and 32-bit samples, yet later tests run 64-bit buses and blocks of
    // up to 9600 frames after the same setup and expect kResultOk.
    tresult setup(double rate, int32 maxBlock = 512, int32 sampleSize = Vst::kSample32) {
        Vst::ProcessSetup s{Vst::kRealtime, sampleSize, maxBlock, rate};
        return plugin->setupProcessing(s);
    }
    // Setup has to come first: without an accepted one, setActive(true) answers kNotInitialized. A
    // failed ASSERT leaves just this helper, and the calling test carries on with the failure
    // recorded.
    void start(double rate = 48000.0) {
        ASSERT_EQ(setup(rate), kResultOk);
        ASSERT_EQ(plugin->setActive(true), kResultOk);
    }
    // Dry output only: the output is then the input delayed by the reported latency.
    void startDry(double rate = 48000.0) {
        // Set before activation so that the output can be expected dry from the first sample. The
        // default mix is 1.0, and a value still on its way down from there would add reverb to
        // samples that are compared with the plain input.
        plugin->setParamNormalized(kMixId, 0.0);
        start(rate);
    }
    bool arrange(Vst::SpeakerArrangement in, Vst::SpeakerArrangement out) {
        return plugin->setBusArrangements(&in, 1, &out, 1) == kResultOk;
    }

    // The sample type is deduced from the bus pointers, so a call that passes nullptr for one of
    // them has to name it, as in run<float>(nullptr, &out, 64).
    template <typename Sample>
    tresult run(AudioBus<Sample>* in, AudioBus<Sample>* out, int32 frames,
                Vst::IParameterChanges* changes = nullptr) {
        Vst::ProcessData data = processData(in, out, frames, changes);
        return plugin->process(data);
    }
    // A block with no buses at all, which is how a host delivers parameter changes without audio.
    tresult runFlush(int32 frames, Vst::IParameterChanges* changes) {
        return run<float>(nullptr, nullptr, frames, changes);
    }

    // Signed, because tests compute s - latency() with a signed sample index; with the unsigned
    // original the difference would wrap for the first samples.
    int32 latency() { return static_cast<int32>(plugin->getLatencySamples()); }

    // owned() takes over the reference the new object starts with instead of adding one, so
    // releasing this pointer frees the plug-in.
    IPtr<Plugin> plugin = owned(new Plugin);
};

TEST_F(Processing, SupportsBothSampleSizesAndNeedsNoProcessContext) {
    EXPECT_EQ(plugin->canProcessSampleSize(Vst::kSample32), kResultOk);
    EXPECT_EQ(plugin->canProcessSampleSize(Vst::kSample64), kResultOk);
    // 2 and -1 lie directly beside the two valid constants, kSample32 = 0 and kSample64 = 1.
    EXPECT_EQ(plugin->canProcessSampleSize(2), kResultFalse);
    EXPECT_EQ(plugin->canProcessSampleSize(-1), kResultFalse);
    EXPECT_EQ(plugin->getProcessContextRequirements(), 0u);
    EXPECT_EQ(plugin->setProcessing(true), kResultOk);
}

TEST_F(Processing, AcceptsMonoAndStereoIndependently) {
    for (auto in : {Arr::kMono, Arr::kStereo})
        for (auto out : {Arr::kMono, Arr::kStereo}) {
            ASSERT_TRUE(arrange(in, out));
            Vst::SpeakerArrangement got = 0;
            plugin->getBusArrangement(Vst::kInput, 0, got);
            EXPECT_EQ(got, in);
            plugin->getBusArrangement(Vst::kOutput, 0, got);
            EXPECT_EQ(got, out);
        }
}

TEST_F(Processing, RefusesOtherArrangementsAndChangesNothing) {
    // Mono in and stereo out differ, and the refused calls below offer stereo or surround as
    // input. If one of them were applied even in part, the input would no longer read as mono.
    ASSERT_TRUE(arrange(Arr::kMono, Arr::kStereo));
    Vst::SpeakerArrangement stereo = Arr::kStereo, surround = Arr::k51, none = 0;
    Vst::SpeakerArrangement pair[2] = {Arr::kStereo, Arr::kStereo};
    EXPECT_EQ(plugin->setBusArrangements(&surround, 1, &stereo, 1), kResultFalse);
    // The input is acceptable here and the output is not, so storing the input before checking the
    // output would show up below.
    EXPECT_EQ(plugin->setBusArrangements(&stereo, 1, &none, 1), kResultFalse);
    EXPECT_EQ(plugin->setBusArrangements(pair, 2, &stereo, 1), kResultFalse);
    // The pointer is valid but the count is zero: the count decides, not the array behind it.
    EXPECT_EQ(plugin->setBusArrangements(&stereo, 1, pair, 0), kResultFalse);
    EXPECT_EQ(plugin->setBusArrangements(nullptr, 1, &stereo, 1), kResultFalse);
    EXPECT_EQ(plugin->setBusArrangements(&stereo, 1, nullptr, 1), kResultFalse);

    Vst::SpeakerArrangement got = 0;
    plugin->getBusArrangement(Vst::kInput, 0, got);
    EXPECT_EQ(got, Arr::kMono);
    // The processing still expects the accepted channel counts.
    startDry();
    AudioBus<float> in(1, 8), out(2, 8);
    // The result code speaks for the output side, since a wrong input count is played as silence
    // rather than refused. The input side is covered by getBusArrangement above.
    EXPECT_EQ(run(&in, &out, 8), kResultOk);
}

TEST_F(Processing, SetupAcceptsTheRateRangeAndRejectsEverythingElse) {
    EXPECT_EQ(setup(22050.0), kResultOk);
    EXPECT_EQ(setup(192000.0), kResultOk);
    EXPECT_EQ(setup(48000.0, 512, Vst::kSample64), kResultOk);
    struct Case {
        double rate;
        int32 maxBlock;
        int32 sampleSize;
    };
    // 22049.9 and 192000.1 sit just outside the accepted ends, so the limits must be compared
    // without rounding. The cases with a bad block length or sample size use a valid rate, so that
    // the other argument alone causes the refusal.
    const Case rejected[] = {
        {22049.9, 512, Vst::kSample32},  {192000.1, 512, Vst::kSample32},
        {kNaN, 512, Vst::kSample32},     {std::numeric_limits<double>::infinity(), 512, Vst::kSample32},
        {48000.0, 0, Vst::kSample32},    {48000.0, -5, Vst::kSample32},
        {48000.0, 512, 2},               {48000.0, 512, -1},
        {8000.0, 512, Vst::kSample32},   {384000.0, 512, Vst::kSample32},
    };
    // 96 kHz differs from the rates in the table. Had a refused 48 kHz case been stored, latency
    // would drop from 71 to 32 samples and the tail would change with it.
    ASSERT_EQ(setup(96000.0), kResultOk);
    const uint32 tail = plugin->getTailSamples();
    for (const Case& c : rejected) {
        EXPECT_EQ(setup(c.rate, c.maxBlock, c.sampleSize), kInvalidArgument) << c.rate << " " << c.maxBlock;
        // The rate and the prepared engine of the last accepted setup stay.
        EXPECT_EQ(plugin->getTailSamples(), tail);
        EXPECT_EQ(plugin->getLatencySamples(), 71u);
    }
    // A refused setup changes nothing: the host may still activate with the one it had accepted, as the
    // SDK's validator does after offering rates we refuse.
    EXPECT_EQ(plugin->setActive(true), kResultOk);
}

TEST_F(Processing, NothingRunsBeforeASuccessfulSetup) {
    AudioBus<float> in(2, 16), out(2, 16);
    // Audio needs a setup, unlike the empty parameter block in the next test, which is accepted
    // without one.
    EXPECT_EQ(run(&in, &out, 16), kNotInitialized);
    EXPECT_EQ(plugin->setActive(true), kNotInitialized);
    EXPECT_EQ(plugin->setActive(false), kResultOk);
    // A refused setup does not count as a setup, so activation still fails afterwards.
    EXPECT_EQ(setup(10.0), kInvalidArgument);
    EXPECT_EQ(plugin->setActive(true), kNotInitialized);
    // Latency can be asked for before the rate is known; the answer is then the value that also
    // holds at 44.1 and 48 kHz.
    EXPECT_EQ(plugin->getLatencySamples(), 32u);
}

TEST_F(Processing, EmptyBlockAppliesOnlyPointsAtOffsetZeroEvenBeforeSetup) {
    ParameterChanges changes;
    auto& mix = changes.queue(kMixId);
    mix.add(0, 0.25);
    mix.add(5, 0.75);
    // In a longer block a point is due when its offset is below the block length, which in a block
    // of 0 frames would exclude offset 0 as well. Offset 0 is therefore let through here, giving
    // 0.25, while the point at 5 is not applied.
    EXPECT_EQ(runFlush(0, &changes), kResultOk);
    EXPECT_DOUBLE_EQ(plugin->getParamNormalized(kMixId), 0.25);
}

TEST_F(Processing, LatencyFollowsTheRate) {
    // The latency is the same number of samples at 44.1 and 48 kHz, then grows to keep roughly the
    // same time: 71 / 96000 and 141 / 192000 are both about 0.74 ms.
    const std::pair<double, uint32> cases[] = {{44100.0, 32}, {48000.0, 32}, {88200.0, 65}, {96000.0, 71}, {192000.0, 141}};
    for (auto [rate, expected] : cases) {
        ASSERT_EQ(setup(rate), kResultOk);
        EXPECT_EQ(plugin->getLatencySamples(), expected) << rate;
    }
}

TEST_F(Processing, TailCoversTwiceTheDecayPlusHalfASecondAndTheLatency) {
    struct Case {
        double rate;
        double decay;
        uint32 tail;
    };
    // The default decay is 3 s: (2 * 3 + 0.5) * 48000 = 312000, plus 32 samples of latency gives
    // 312032. Normalized 0 is 0.5 s, so 1.5 * 44100 + 32 = 66182, and normalized 1 is 12 s, so
    // 24.5 * 44100 + 32 = 1080482.
    const Case cases[] = {{48000.0, kDefaultNormalized[kDecayId], 312032}, {44100.0, 0.0, 66182}, {44100.0, 1.0, 1080482}};
    for (const Case& c : cases) {
        ASSERT_EQ(setup(c.rate), kResultOk);
        // No block is processed between this call and the query, so the tail has to follow the
        // controller's value and not wait for the audio side.
        plugin->setParamNormalized(kDecayId, c.decay);
        EXPECT_EQ(plugin->getTailSamples(), c.tail) << c.rate << " " << c.decay;
    }
}

TEST_F(Processing, RejectsMalformedBlocks) {
    start();
    AudioBus<float> in(2, 16), monoOut(1, 16), out(2, 16);
    // A marker value: whatever a refused block wrote into this channel would replace a 7.
    out.channel(0).assign(16, 7.0f);
    EXPECT_EQ(run(&in, &out, -1), kInvalidArgument);
    EXPECT_EQ(run(&in, &monoOut, 16), kInvalidArgument);  // the output must match the arrangement

    // Filled in by hand, because these bus layouts cannot be expressed through run(). There is no
    // input bus, which is not an error in itself, so the refusals below come from the output.
    Vst::ProcessData data{};
    data.numSamples = 16;
    data.numOutputs = 1;
    data.outputs = nullptr;
    EXPECT_EQ(plugin->process(data), kInvalidArgument);
    Vst::AudioBusBuffers two[2] = {out.buffers(), out.buffers()};
    data.numOutputs = 2;
    data.outputs = two;
    EXPECT_EQ(plugin->process(data), kInvalidArgument);

    // A copy, so that spoiling its channel pointers leaves the bus itself intact for the last
    // case.
    Vst::AudioBusBuffers noPointers = out.buffers();
    noPointers.channelBuffers32 = nullptr;
    data.numOutputs = 1;
    data.outputs = &noPointers;
    EXPECT_EQ(plugin->process(data), kInvalidArgument);
    float* oneMissing[2] = {out.channel(0).data(), nullptr};
    noPointers.channelBuffers32 = oneMissing;
    EXPECT_EQ(plugin->process(data), kInvalidArgument);

    // The output is valid again, which leaves the sample size as the reason for the refusal.
    data.outputs = &out.buffers();
    data.symbolicSampleSize = 2;
    EXPECT_EQ(plugin->process(data), kInvalidArgument);
    for (float v : out.channel(0)) ASSERT_EQ(v, 7.0f);  // nothing was written
}

TEST_F(Processing, ParameterFlushAppliesPointsBeforeTheBlockEnd) {
    start();
    ParameterChanges changes;
    changes.queue(kMixId).add(15, 0.4);
    // Offset 16 is the first sample of the next block when the block has 16 frames, so low cut
    // keeps its default 0.0, while mix takes the point at 15, the last sample.
    changes.queue(kLowCutId).add(16, 0.9);
    EXPECT_EQ(runFlush(16, &changes), kResultOk);
    EXPECT_DOUBLE_EQ(plugin->getParamNormalized(kMixId), 0.4);
    EXPECT_DOUBLE_EQ(plugin->getParamNormalized(kLowCutId), 0.0);
}

TEST_F(Processing, AutomationPointsAreReadAsTheyFallDue) {
    start();
    AudioBus<float> in(2, 16), out(2, 16);
    struct Case {
        const char* what;
        std::vector<std::pair<int32, double>> firstQueue, secondQueue;
        double expectedMix;
    };
    const Case cases[] = {
        {"the last point due wins", {{0, 0.2}, {0, 0.6}, {7, 0.3}}, {}, 0.3},
        {"a point at the block length waits", {{3, 0.2}, {16, 0.9}}, {}, 0.2},
        {"a non-finite point is skipped", {{2, 0.45}, {4, kNaN}}, {}, 0.45},
        {"values are clamped", {{1, 1.5}}, {}, 1.0},
        {"a later queue for the same id replaces the earlier", {{0, 0.1}}, {{5, 0.8}}, 0.8},
    };
    for (const Case& c : cases) {
        // The cases share one plug-in, so mix is first put back to 0.5, a result none of them
        // expects; a case in which no point was applied would therefore fail.
        plugin->setParamNormalized(kMixId, 0.5);
        ASSERT_EQ(run(&in, &out, 16), kResultOk);  // takes the controller value over
        ParameterChanges changes;
        auto& first = changes.queue(kMixId);
        for (auto [offset, value] : c.firstQueue) first.add(offset, value);
        if (!c.secondQueue.empty()) {
            auto& second = changes.queue(kMixId);
            for (auto [offset, value] : c.secondQueue) second.add(offset, value);
        }
        changes.queue(17).add(0, 0.0);  // unknown ids are ignored
        ASSERT_EQ(run(&in, &out, 16, &changes), kResultOk);
        EXPECT_DOUBLE_EQ(plugin->getParamNormalized(kMixId), c.expectedMix) << c.what;
    }
}

// A host queue whose first point cannot be read.
class BrokenFirstPoint : public lumeokit::host::ParamValueQueue {
public:
    using ParamValueQueue::ParamValueQueue;
    tresult PLUGIN_API getPoint(int32 index, int32& offset, Vst::ParamValue& value) override {
        // Later points stay readable, so a reader that gave up on the queue after the first
        // failure would miss them.
        return index == 0 ? kResultFalse : ParamValueQueue::getPoint(index, offset, value);
    }
};

// Appends a caller's queue behind the ones created through queue(), so that a queue with
// overridden behaviour can reach the reader. The extra queue is held by reference and must outlive
// this object.
class WithExtraQueue : public ParameterChanges {
public:
    explicit WithExtraQueue(Vst::IParamValueQueue& extra) : extra_(extra) {}
    int32 PLUGIN_API getParameterCount() override { return ParameterChanges::getParameterCount() + 1; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override {
        // The qualified call is needed: the override counts the extra queue too, so its result
        // would never equal the last index. The count is taken at the time of the call, so queues
        // added after construction push the extra one further back.
        return index == ParameterChanges::getParameterCount() ? &extra_ : ParameterChanges::getParameterData(index);
    }

private:
    Vst::IParamValueQueue& extra_;
};

TEST(AutomationCursor, EachPointTakesEffectAtTheFirstSampleReachingItsOffset) {
    ProcessorParams params;
    BrokenFirstPoint lowCut(kLowCutId);
    lowCut.add(0, 0.9);  // unreadable, skipped
    lowCut.add(4, 0.3);
    WithExtraQueue changes(lowCut);
    auto& mix = changes.queue(kMixId);
    mix.add(3, 0.2);
    mix.add(10, 0.7);
    changes.queue(kDecayId).add(6, 0.1);

    // The cursor is made after the queues are filled, and is then asked for rising sample
    // positions, as the audio code would walk through a block.
    AutomationCursor cursor(&changes);
    std::vector<std::vector<double>> seen;
    std::vector<bool> applied;
    for (int32 s = 0; s < 12; ++s) {
        // The return value tells whether a point took effect at this sample; the values are copied
        // right away because params is updated in place.
        applied.push_back(cursor.applyUpTo(s, params));
        seen.push_back({params.current[kMixId], params.current[kDecayId], params.current[kLowCutId]});
    }
    const double decay = kDefaultNormalized[kDecayId];
    for (int32 s = 0; s < 12; ++s) {
        // Mix, for example, reads 1.0 for samples 0 to 2, 0.2 from 3 to 9 and 0.7 from 10. Low cut
        // stays at 0.0 until 4, since its point at 0 cannot be read.
        const std::vector<double> expected = {s >= 10 ? 0.7 : (s >= 3 ? 0.2 : 1.0), s >= 6 ? 0.1 : decay,
                                              s >= 4 ? 0.3 : 0.0};
        EXPECT_EQ(seen[s], expected) << "sample " << s;
        // Sample 0 must report false as well: the unreadable low cut point there does not count as
        // applied.
        EXPECT_EQ(applied[s], s == 3 || s == 4 || s == 6 || s == 10) << "sample " << s;
    }
}

TEST_F(Processing, BypassAutomationSnapsAtOneHalf) {
    for (auto [value, bypassed] : {std::pair{0.4, false}, std::pair{0.5, true}}) {
        // A new plug-in for the second value, so that neither the bypass state nor the engine's
        // contents carry over. The old one is terminated here because TearDown reaches only the
        // one the fixture holds at the end.
        plugin->terminate();
        plugin = owned(new Plugin);
        ASSERT_EQ(plugin->initialize(nullptr), kResultOk);
        start();
        constexpr int32 kFrames = 9600;  // 200 ms, far beyond the 15 ms crossfade
        AudioBus<double> in(2, kFrames), out(2, kFrames);
        for (int32 s = 0; s < kFrames; ++s) {
            in.channel(0)[s] = std::sin(0.05 * s);
            in.channel(1)[s] = std::cos(0.031 * s);
        }
        ParameterChanges changes;
        changes.queue(kBypassId).add(0, value);
        ASSERT_EQ(run(&in, &out, kFrames, &changes), kResultOk);
        // The stored value is snapped too, not just the sound: 0.4 reads back as 0.0 and 0.5 as
        // 1.0.
        EXPECT_DOUBLE_EQ(plugin->getParamNormalized(kBypassId), bypassed ? 1.0 : 0.0);
        // At Mix 100 % only the bypass crossfade brings the output to the delayed input.
        double deviation = 0.0;
        const int32 d = latency();
        // Looks at the last 10 ms only. At 48 kHz the crossfade takes 720 samples and this window
        // begins at 9120, so the fade is over and s - d cannot go below zero.
        for (int32 s = kFrames - 480; s < kFrames; ++s)
            for (int32 c = 0; c < 2; ++c) deviation = std::max(deviation, std::abs(out.channel(c)[s] - in.channel(c)[s - d]));
        if (bypassed)
            EXPECT_LT(deviation, 1e-3) << value;
        else
            EXPECT_GT(deviation, 0.05) << value;
    }
}

TEST_F(Processing, DryOutputIsTheDelayedInputForEveryBusCombination) {
    struct Case {
        Vst::SpeakerArrangement in, out;
        float left, right;       // input impulse per input channel
        float expectL, expectR;  // output per output channel
    };
    const Case cases[] = {
        {Arr::kStereo, Arr::kStereo, 1.0f, 0.5f, 1.0f, 0.5f},
        {Arr::kMono, Arr::kStereo, 0.75f, 0.0f, 0.75f, 0.75f},   // mono input feeds both sides
        {Arr::kStereo, Arr::kMono, 1.0f, 0.5f, 0.75f, 0.0f},     // mono output is the average
        {Arr::kMono, Arr::kMono, -0.5f, 0.0f, -0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(arrange(c.in, c.out));
        // Started anew for each case, because setActive(true) clears the engine and with it what
        // the previous case left in the delay.
        startDry();
        const int32 inChannels = Arr::getChannelCount(c.in), outChannels = Arr::getChannelCount(c.out);
        AudioBus<float> in(inChannels, 128), out(outChannels, 128);
        in.channel(0)[3] = c.left;
        if (inChannels == 2) in.channel(1)[3] = c.right;
        ASSERT_EQ(run(&in, &out, 128), kResultOk);
        // With 32 samples of latency the impulse comes out at 35, well inside the 128 frames. The
        // other samples must be zero, which also rules out a remainder of reverb.
        const int32 at = 3 + latency();
        for (int32 s = 0; s < 128; ++s) {
            EXPECT_FLOAT_EQ(out.channel(0)[s], s == at ? c.expectL : 0.0f) << s;
            if (outChannels == 2) {
                EXPECT_FLOAT_EQ(out.channel(1)[s], s == at ? c.expectR : 0.0f) << s;
            }
        }
    }
}

TEST_F(Processing, SilenceFlagsComeFromTheWrittenValues) {
    struct Case {
        const char* what;
        Vst::SpeakerArrangement out;
        float left, right;
        uint64 inputSilence;
        uint64 expected;
    };
    // Bit 0 stands for the first output channel and bit 1 for the second, so 3 means both are
    // silent. With only the right input sounding, stereo output gives 1, but mono output gives 0,
    // since the average 0.125 is not zero. An input flag of 2 mutes the right channel even though
    // its buffer holds 0.25.
    const Case cases[] = {
        {"stereo, all zero", Arr::kStereo, 0.0f, 0.0f, 0, 3},
        {"stereo, right only", Arr::kStereo, 0.0f, 0.25f, 0, 1},
        {"stereo, left only", Arr::kStereo, 0.25f, 0.0f, 0, 2},
        {"stereo, right flagged silent", Arr::kStereo, 0.0f, 0.25f, 2, 3},
        {"stereo, non-finite input is silence", Arr::kStereo, NAN, INFINITY, 0, 3},
        {"mono, all zero", Arr::kMono, 0.0f, 0.0f, 0, 1},
        {"mono, right only", Arr::kMono, 0.0f, 0.25f, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(arrange(Arr::kStereo, c.out));
        startDry();
        const int32 outChannels = Arr::getChannelCount(c.out);
        AudioBus<float> in(2, 64), out(outChannels, 64);
        // The impulse leaves after 32 samples, so a block of 64 contains it; a block no longer
        // than the latency would be silent in all cases.
        in.channel(0)[0] = c.left;
        in.channel(1)[0] = c.right;
        in.buffers().silenceFlags = c.inputSilence;
        out.buffers().silenceFlags = 0;
        ASSERT_EQ(run(&in, &out, 64), kResultOk);
        EXPECT_EQ(out.buffers().silenceFlags, c.expected) << c.what;
    }
}

TEST_F(Processing, MismatchingInputIsSilenceNotAnError) {
    startDry();
    AudioBus<float> monoIn(1, 64), out(2, 64);
    // Not zero, so that input used despite its wrong channel count would be heard and clear the
    // silence flags.
    monoIn.channel(0).assign(64, 0.5f);
    ASSERT_EQ(run(&monoIn, &out, 64), kResultOk);
    EXPECT_EQ(out.buffers().silenceFlags, 3u);
    ASSERT_EQ(run<float>(nullptr, &out, 64), kResultOk);
    EXPECT_EQ(out.buffers().silenceFlags, 3u);
}

TEST_F(Processing, InPlaceBuffersAreServed) {
    startDry();
    constexpr int32 kFrames = 256;
    AudioBus<double> shared(2, kFrames);
    std::vector<double> original(kFrames);
    // The source is kept separately, because processing overwrites the shared buffers that held
    // it.
    for (int32 s = 0; s < kFrames; ++s) original[s] = shared.channel(0)[s] = shared.channel(1)[s] = std::sin(0.1 * s);
    ASSERT_EQ(run(&shared, &shared, kFrames), kResultOk);
    const int32 d = latency();
    for (int32 s = 0; s < kFrames; ++s) {
        // The first d samples come from the empty delay and must be zero, not the input still
        // lying in the buffer.
        const double expected = s >= d ? original[s - d] : 0.0;
        ASSERT_NEAR(shared.channel(0)[s], expected, 1e-12) << s;
        ASSERT_NEAR(shared.channel(1)[s], expected, 1e-12) << s;
    }
}

TEST_F(Processing, ActivationClearsTheTailWhileDeactivationKeepsIt) {
    start();
    AudioBus<float> in(2, 4800), out(2, 4800);
    in.channel(0)[0] = 1.0f;
    ASSERT_EQ(run(&in, &out, 4800), kResultOk);
    AudioBus<float> silent(2, 512);
    EXPECT_EQ(plugin->setActive(false), kResultOk);
    // Blocks are still served after deactivation. The input is silent and the flags must be 0, so
    // both channels have to carry reverb left over from the impulse, which went into the left one
    // alone.
    ASSERT_EQ(run(&silent, &out, 512), kResultOk);
    EXPECT_EQ(out.buffers().silenceFlags, 0u) << "the tail resumes after setActive(false)";
    ASSERT_EQ(plugin->setActive(true), kResultOk);
    ASSERT_EQ(run(&silent, &out, 512), kResultOk);
    EXPECT_EQ(out.buffers().silenceFlags, 3u) << "setActive(true) clears the engine";
}

// The engine runs in stretches between automation points and in chunks within long blocks; the
// result must be the engine's own, sample by sample, with each point applied at its offset.
TEST_F(Processing, LongBlocksSplitAtAutomationPointsMatchTheEngineSampleBySample) {
    constexpr int32 kFrames = 1100;
    struct Point {
        Vst::ParamID id;
        int32 offset;
        double value;
    };
    // The offsets 255, 256 and 257 leave stretches of a single sample, and 1099 is the last sample
    // of the block. Offsets rise within the table, so the queues built from it are in time order.
    const Point points[] = {{kMixId, 0, 0.6},    {kDecayId, 100, 0.2}, {kMixId, 255, 0.3}, {kMixId, 256, 0.9},
                            {kMixId, 257, 0.1},  {kLowCutId, 500, 0.7}, {kMixId, 700, 0.5}, {kBypassId, 900, 1.0},
                            {kMixId, 1099, 0.8}};
    AudioBus<double> in(2, kFrames), out(2, kFrames);
    for (int32 s = 0; s < kFrames; ++s) {
        // The input stops at 600, so the later changes of mix at 700 and bypass at 900 act on the
        // reverb tail alone.
        in.channel(0)[s] = std::sin(0.05 * s) * (s < 600 ? 0.8 : 0.0);
        in.channel(1)[s] = std::cos(0.031 * s) * (s < 600 ? 0.5 : 0.0);
    }
    start();
    // One queue per parameter: a second queue for the same id would replace the first.
    ParameterChanges all;
    lumeokit::host::ParamValueQueue* queues[kParamCount] = {};
    for (const Point& p : points) {
        // The pointer is kept while more queues are added, so this relies on queue() leaving
        // earlier queues where they are.
        if (!queues[p.id]) queues[p.id] = &all.queue(p.id);
        queues[p.id]->add(p.offset, p.value);
    }
    ASSERT_EQ(run(&in, &out, kFrames, &all), kResultOk);

    // The engine with the targets the plug-in derives from normalized values (decay: ln 24 / ln 128).
    ReverbEngine engine;
    auto setTarget = [&engine](Vst::ParamID id, double v) {
        if (id == kMixId) engine.mixTarget = v;
        // Multiplies before dividing: the results are compared exactly, and another order could
        // round differently in the last bit. A normalized 1.0 becomes about 0.655 here.
        if (id == kDecayId) engine.decayTarget = v * kLn24 / 4.852030263919617;
        if (id == kLowCutId) engine.lowCutTarget = v;
        if (id == kBypassId) engine.bypassTarget = v >= 0.5 ? 1.0 : 0.0;
    };
    // Defaults go in before prepare(), so the engine starts from the same targets as the freshly
    // activated plug-in.
    for (Vst::ParamID id : {kMixId, kDecayId, kLowCutId, kBypassId}) setTarget(id, kDefaultNormalized[id]);
    engine.prepare(48000.0);
    // Points are applied before the sample at their offset is computed, so a point at 255 already
    // shapes sample 255.
    for (int32 s = 0; s < kFrames; ++s) {
        for (const Point& p : points)
            if (p.offset == s) setTarget(p.id, p.value);
        double left, right;
        engine.processSample(in.channel(0)[s], in.channel(1)[s], left, right);
        // No tolerance: splitting the block into stretches may not change even the last bit.
        ASSERT_EQ(out.channel(0)[s], left) << s;
        ASSERT_EQ(out.channel(1)[s], right) << s;
    }
}

}  // namespace

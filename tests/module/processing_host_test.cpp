// Audio through the real built module, driven as a host drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "host/host.h"

namespace {

using namespace lumeokit::host;

// Feeds short test signals through the built plug-in and compares the output with an exact
// expectation or with a second instance given the same input. The fixture loads the module and
// obtains its factory for each test; the test creates instances, sets values by controller, state
// or automation, and calls render to play the signal in blocks. An instance must be set up and
// active before render, and it keeps its audio history between render calls, so a test can change
// something in between.
constexpr Vst::ParamID kBypassId = 0;
constexpr Vst::ParamID kMixId = 1;
constexpr Vst::ParamID kDecayId = 2;
constexpr int32 kBlock = 256;

// A deterministic test signal that single precision holds exactly: an impulse, then a noise burst.
std::vector<float> impulseAndNoise(int32 frames, uint32_t seed) {
    std::vector<float> signal(frames, 0.0f);
    signal[0] = 1.0f;
    // Noise fills the second quarter and the rest stays silent: with 2048 frames it covers samples
    // 512 to 1023, and the second half leaves room for the effect to ring on.
    for (int32 s = frames / 4; s < frames / 2; ++s) {
        seed = seed * 1664525u + 1013904223u;
        // The upper 16 bits give 0 to 65535, so the result runs from -0.5 to just under 0.5; a raw
        // 49152 becomes 16384 / 65536 = 0.25. Steps of 1/65536 need no rounding in a float, so
        // 32-bit and 64-bit runs start from identical input.
        signal[s] = static_cast<float>(static_cast<int32>(seed >> 16) - 32768) / 65536.0f;
    }
    return signal;
}

struct ProcessingHost : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(module.loaded()) << module.error();
        ASSERT_TRUE(module.enter());
        factory = module.factory();
        ASSERT_NE(factory, nullptr);
    }
    // Runs even when SetUp stopped at a failed assertion, hence the null check. The factory is
    // released before the module is exited; instances are locals of the test body and are already
    // gone by then.
    void TearDown() override {
        if (factory) factory->release();
        module.exit();
    }

    // Runs both channels of the input through the instance in blocks; returns the output channels.
    template <typename Sample>
    std::vector<std::vector<Sample>> render(Instance& instance, const std::vector<float>& left,
                                            const std::vector<float>& right,
                                            ParameterChanges* firstBlockChanges = nullptr) {
        // Both inputs need the same length, a multiple of kBlock: each pass reads kBlock samples
        // from start, with no shorter last block.
        const int32 frames = static_cast<int32>(left.size());
        std::vector<std::vector<Sample>> result(2, std::vector<Sample>(frames));
        AudioBus<Sample> in(2, kBlock), out(2, kBlock);
        for (int32 start = 0; start < frames; start += kBlock) {
            for (int32 s = 0; s < kBlock; ++s) {
                in.channel(0)[s] = left[start + s];
                in.channel(1)[s] = right[start + s];
            }
            // The changes go in with the first block alone, so their offsets count from the start
            // of the signal. EXPECT is used because a fatal ASSERT cannot stand in a function that
            // returns a value.
            EXPECT_EQ(instance.process(&in, &out, kBlock, start == 0 ? firstBlockChanges : nullptr), kResultOk);
            for (int32 c = 0; c < 2; ++c)
                for (int32 s = 0; s < kBlock; ++s) result[c][start + s] = out.channel(c)[s];
        }
        return result;
    }

    Module module{builtModulePath()};
    IPluginFactory* factory = nullptr;
};

// Checks the reported latency against the real one on both paths: Mix 0 passes the dry signal, Mix
// 1 the effect, and each must first sound at sample 32. A silent output leaves first at -1 and
// fails too.
TEST_F(ProcessingHost, AnImpulseComesOutThirtyTwoSamplesLate) {
    for (double mix : {0.0, 1.0}) {
        Instance instance(factory);
        ASSERT_TRUE(instance.ok());
        ASSERT_EQ(instance.controller->setParamNormalized(kMixId, mix), kResultOk);
        ASSERT_EQ(instance.start(48000.0), kResultOk);
        EXPECT_EQ(instance.processor->getLatencySamples(), 32u);

        std::vector<float> impulse(4 * kBlock, 0.0f), silence(4 * kBlock, 0.0f);
        impulse[0] = 1.0f;
        const auto out = render<float>(instance, impulse, silence);
        int32 first = -1;
        for (int32 s = 0; s < static_cast<int32>(out[0].size()) && first < 0; ++s)
            if (out[0][s] != 0.0f || out[1][s] != 0.0f) first = s;
        EXPECT_EQ(first, 32) << "Mix " << mix;
        if (mix == 0.0) {
            // Dry only: the impulse itself, at full amplitude, and nothing else.
            for (int32 s = 0; s < static_cast<int32>(out[0].size()); ++s) {
                ASSERT_EQ(out[0][s], s == 32 ? 1.0f : 0.0f) << s;
                ASSERT_EQ(out[1][s], 0.0f) << s;
            }
        }
    }
}

TEST_F(ProcessingHost, SinglePrecisionAgreesWithDoublePrecision) {
    const auto left = impulseAndNoise(64 * kBlock, 1);
    const auto right = impulseAndNoise(64 * kBlock, 2);
    // Called twice so that each instance gets its own queues. Offsets 17 and 100 lie inside the
    // first block of 256, so both values change in mid-block.
    auto automation = [] {
        ParameterChanges changes;
        changes.queue(kDecayId).add(17, 0.2);
        changes.queue(kMixId).add(100, 0.6);
        return changes;
    };
    Instance single(factory), dual(factory);
    ASSERT_TRUE(single.ok() && dual.ok());
    ASSERT_EQ(single.start(44100.0, kBlock, Vst::kSample32), kResultOk);
    ASSERT_EQ(dual.start(44100.0, kBlock, Vst::kSample64), kResultOk);
    ParameterChanges changes32 = automation(), changes64 = automation();
    const auto out32 = render<float>(single, left, right, &changes32);
    const auto out64 = render<double>(dual, left, right, &changes64);
    double energy = 0.0;
    for (int32 c = 0; c < 2; ++c)
        for (size_t s = 0; s < out32[c].size(); ++s) {
            energy += out64[c][s] * out64[c][s];
            // The engine runs in double precision either way; only the final narrowing differs.
            ASSERT_EQ(out32[c][s], static_cast<float>(out64[c][s])) << c << " " << s;
        }
    // Two silent outputs would agree as well; this rules that out.
    EXPECT_GT(energy, 1.0);
}

// One of two identically fed instances is changed between the blocks, so a difference afterwards
// comes from that change. The noise sits at samples 128 to 255 of the 512, which makes the second
// block's input silent: its first output sample rests on what the instance still holds, such as
// input sample 224 (256 - 32) on the dry path.
TEST_F(ProcessingHost, ControllerChangeTakesEffectAtTheNextBlock) {
    const auto left = impulseAndNoise(2 * kBlock, 3);
    const auto right = impulseAndNoise(2 * kBlock, 4);
    std::vector<float> firstLeft(left.begin(), left.begin() + kBlock), firstRight(right.begin(), right.begin() + kBlock);
    std::vector<float> secondLeft(left.begin() + kBlock, left.end()), secondRight(right.begin() + kBlock, right.end());

    for (Vst::ParamID id : {kMixId, kBypassId}) {
        const double target = id == kMixId ? 0.0 : 1.0;
        Instance reference(factory), changed(factory);
        ASSERT_TRUE(reference.ok() && changed.ok());
        ASSERT_EQ(reference.start(48000.0), kResultOk);
        ASSERT_EQ(changed.start(48000.0), kResultOk);
        const auto refFirst = render<double>(reference, firstLeft, firstRight);
        const auto chgFirst = render<double>(changed, firstLeft, firstRight);
        // Equality here shows that two instances repeat each other sample for sample; without it
        // the inequality below would prove nothing.
        EXPECT_EQ(refFirst, chgFirst);

        ASSERT_EQ(changed.controller->setParamNormalized(id, target), kResultOk);
        const auto refSecond = render<double>(reference, secondLeft, secondRight);
        const auto chgSecond = render<double>(changed, secondLeft, secondRight);
        EXPECT_NE(refSecond[0][0], chgSecond[0][0]) << "parameter " << id << " from the first sample on";
        EXPECT_DOUBLE_EQ(changed.controller->getParamNormalized(id), target);
    }
}

// Whatever the host set before activating (a state, a parameter, Bypass switched while inactive)
// holds from the first sample after setActive(true): with Bypass on, or with Mix at 0, the output
// is the input delayed by the latency, with no glide from the values of an earlier setup.
TEST_F(ProcessingHost, ValuesKnownAtActivationHoldFromTheFirstSample) {
    // The points at which values arrive, relative to setupProcessing and setActive. They are
    // called separately below, not through start, so that loadState can fall between them.
    enum class Order { StateBeforeSetup, StateBetweenSetupAndActivation, StateWhileInactive, ParametersWhileInactive };
    struct Settings {
        double bypass, mix;
    };
    const auto left = impulseAndNoise(8 * kBlock, 5);
    const auto right = impulseAndNoise(8 * kBlock, 6);
    // Each pair leaves one cause for a dry output: the first has Mix fully wet, so it must come
    // from Bypass, and the second has Bypass off, so it must come from Mix.
    for (const Settings settings : {Settings{1.0, 1.0}, Settings{0.0, 0.0}}) {
        std::vector<char> state;
        {
            Instance source(factory);
            ASSERT_TRUE(source.ok());
            source.controller->setParamNormalized(kBypassId, settings.bypass);
            source.controller->setParamNormalized(kMixId, settings.mix);
            state = source.saveState();
        }
        for (const Order order : {Order::StateBeforeSetup, Order::StateBetweenSetupAndActivation,
                                  Order::StateWhileInactive, Order::ParametersWhileInactive}) {
            Instance instance(factory);
            ASSERT_TRUE(instance.ok());
            Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample64, kBlock, 48000.0};
            if (order == Order::StateBeforeSetup) {
                ASSERT_EQ(instance.loadState(state), kResultOk);
            }
            ASSERT_EQ(instance.processor->setupProcessing(setup), kResultOk);
            if (order == Order::StateBetweenSetupAndActivation) {
                ASSERT_EQ(instance.loadState(state), kResultOk);
            }
            if (order == Order::StateWhileInactive || order == Order::ParametersWhileInactive) {
                // Played at the defaults first, then deactivated and changed.
                ASSERT_EQ(instance.component->setActive(true), kResultOk);
                render<double>(instance, left, right);
                ASSERT_EQ(instance.component->setActive(false), kResultOk);
                if (order == Order::StateWhileInactive) {
                    ASSERT_EQ(instance.loadState(state), kResultOk);
                } else {
                    instance.controller->setParamNormalized(kBypassId, settings.bypass);
                    instance.controller->setParamNormalized(kMixId, settings.mix);
                }
            }
            ASSERT_EQ(instance.component->setActive(true), kResultOk);

            const auto out = render<double>(instance, left, right);
            const int32 latency = static_cast<int32>(instance.processor->getLatencySamples());
            for (int32 s = 0; s < static_cast<int32>(left.size()); ++s) {
                // With a latency of 32, output sample 31 must be 0 and sample 32 must be input
                // sample 0, the impulse of 1.0.
                const double expectedLeft = s < latency ? 0.0 : left[s - latency];
                const double expectedRight = s < latency ? 0.0 : right[s - latency];
                ASSERT_NEAR(out[0][s], expectedLeft, 1e-9)
                    << "order " << int(order) << ", Bypass " << settings.bypass << ", sample " << s;
                ASSERT_NEAR(out[1][s], expectedRight, 1e-9)
                    << "order " << int(order) << ", Bypass " << settings.bypass << ", sample " << s;
            }
        }
    }
}

}  // namespace

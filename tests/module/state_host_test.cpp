// Saving and loading settings as a host does it, against the real built module.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "public.sdk/source/common/memorystream.h"

namespace {

using namespace lumeokit::host;
using Bytes = std::vector<char>;

// Compares saved settings byte for byte with streams built by hand, and loads good, older and
// damaged streams into fresh instances. The helper stream defines the expected layout, saveState
// and loadState move bytes out of and into an instance, and loadAsController takes the
// controller's way in. Values are then read back through the controller or by saving again.
constexpr double kDecayDefault = 0.5637914160289369;

// Layout: four tag bytes, a 4-byte version, then 8 bytes per value, so four values give 8 + 32 =
// 40 bytes. Shifting puts the lowest byte first whatever the machine's own byte order.
Bytes stream(uint32_t version, std::initializer_list<double> values) {
    Bytes b{'O', 'L', 'K', '1'};
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(version >> (8 * i)));
    for (double d : values) {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
    }
    return b;
}

// Comparing bit patterns also tells 0.0 from -0.0, which == on doubles treats as equal.
uint64_t bits(double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    return v;
}

tresult loadAsController(Instance& instance, const Bytes& bytes) {
    MemoryStream s(const_cast<char*>(bytes.data()), static_cast<TSize>(bytes.size()));
    return instance.controller->setComponentState(&s);
}

struct StateHostFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(module.loaded()) << module.error();
        factory = module.factory();
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override {
        if (factory) factory->release();
    }
    Module module{builtModulePath()};
    IPluginFactory* factory = nullptr;
};

TEST_F(StateHostFixture, FreshInstanceSavesTheFortyByteStream) {
    Instance instance(factory);
    ASSERT_TRUE(instance.ok());
    EXPECT_EQ(instance.saveState(), stream(2, {0.0, 1.0, kDecayDefault, 0.0}));
}

TEST_F(StateHostFixture, RoundTripBetweenInstancesIsBitExact) {
    Instance source(factory);
    ASSERT_TRUE(source.ok());
    // Values such as 0.1 + 0.2 (0.30000000000000004) need full double precision, so a detour
    // through float would show.
    const double set[] = {1.0, 0.1 + 0.2, 1.0 / 3.0, 0.7071067811865476};
    for (Vst::ParamID id = 0; id < 4; ++id) ASSERT_EQ(source.controller->setParamNormalized(id, set[id]), kResultOk);
    const Bytes saved = source.saveState();
    ASSERT_EQ(saved.size(), 40u);

    // A host may hand the bytes to the component, to the controller, or to both.
    for (int road = 0; road < 3; ++road) {
        SCOPED_TRACE(road);
        Instance target(factory);
        ASSERT_TRUE(target.ok());
        // Road 0 loads through loadState, road 1 through the controller, road 2 through both in
        // that order.
        if (road != 1) {
            ASSERT_EQ(target.loadState(saved), kResultOk);
        }
        if (road != 0) {
            ASSERT_EQ(loadAsController(target, saved), kResultOk);
        }
        for (Vst::ParamID id = 0; id < 4; ++id)
            EXPECT_EQ(bits(target.controller->getParamNormalized(id)), bits(set[id])) << "id " << id;
        EXPECT_EQ(target.saveState(), saved);
    }
}

TEST_F(StateHostFixture, Version1StreamIsConverted) {
    Instance instance(factory);
    ASSERT_TRUE(instance.ok());
    // Version 1 carries five values. The third, 0.5, is converted to another number, the fifth has
    // no place in the version 2 stream, and saving writes version 2.
    ASSERT_EQ(instance.loadState(stream(1, {0.0, 1.0, 0.5, 0.0, 0.25})), kResultOk);
    EXPECT_EQ(bits(instance.controller->getParamNormalized(2)), bits(0.7633650219493604));
    EXPECT_EQ(instance.saveState(), stream(2, {0.0, 1.0, 0.7633650219493604, 0.0}));
}

TEST_F(StateHostFixture, BadStreamChangesNothing) {
    Instance instance(factory);
    ASSERT_TRUE(instance.ok());
    ASSERT_EQ(instance.controller->setParamNormalized(1, 0.4), kResultOk);
    const Bytes before = instance.saveState();
    // An unknown version, a third value just above 1, and a stream cut to 39 bytes. The second
    // begins with a valid 1.0, so a loader that applied values while still reading would leave
    // parameter 0 changed.
    const Bytes bad[] = {stream(3, {0.0, 0.5, 0.5, 0.5}), stream(2, {1.0, 0.5, 1.0000001, 0.5}),
                         Bytes(before.begin(), before.end() - 1)};
    for (const Bytes& b : bad) {
        EXPECT_EQ(instance.loadState(b), kResultFalse);
        EXPECT_EQ(loadAsController(instance, b), kResultFalse);
    }
    EXPECT_EQ(instance.saveState(), before);
    EXPECT_EQ(instance.controller->getParamNormalized(0), 0.0) << "a valid Bypass field before the bad one";
}

TEST_F(StateHostFixture, ControllerStateIsNotImplemented) {
    Instance instance(factory);
    ASSERT_TRUE(instance.ok());
    MemoryStream s;
    EXPECT_EQ(instance.controller->getState(&s), kNotImplemented);
    EXPECT_EQ(instance.controller->setState(&s), kNotImplemented);
}

TEST_F(StateHostFixture, AutomationMirroredIntoShownIsWhatGetsSaved) {
    Instance instance(factory);
    ASSERT_TRUE(instance.ok());
    ASSERT_EQ(instance.start(48000.0, 64), kResultOk);
    AudioBus<float> in(2, 64), out(2, 64);
    ParameterChanges changes;
    changes.queue(1).add(0, 0.25);
    ParamValueQueue& lowCut = changes.queue(3);
    // Two points in one block: the later one, at the last sample (63), decides, so 0.75 is saved
    // and not 0.5. No controller call is made here, so the saved values come from the automation.
    lowCut.add(10, 0.5);
    lowCut.add(63, 0.75);
    ASSERT_EQ(instance.process(&in, &out, 64, &changes), kResultOk);
    EXPECT_EQ(instance.saveState(), stream(2, {0.0, 0.25, kDecayDefault, 0.75}));
}

}  // namespace

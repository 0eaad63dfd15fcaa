/*
 * Checks how the plug-in's state is written to and read from a byte stream, and what a load does
 * to parameters and undo history. Small builders put streams together byte by byte, MemoryStream
 * carries them into the plug-in, and results are read back through parameter values, parameter
 * objects or a second save. A stream holds a magic, a version and the values in parameter id
 * order. It can enter through the component's setState or through setComponentState, and both have
 * to behave alike. LimitedStream covers the opposite direction, a target that runs full while
 * saving.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "plugin/plugin.h"
#include "plugin/state_stream.h"
#include "public.sdk/source/common/memorystream.h"

namespace lumeokit {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Equals ln 6 / ln 24. On a scale of 0.5 s times 24 to the power of the value, this is 0.5 * 6 = 3
// s.
constexpr double kDecayDefault = 0.5637914160289369;

// Little-endian fields, written out byte by byte so the fixtures do not depend on the machine.
struct Fields {
    Bytes bytes;
    // The lowest byte goes first whatever the machine's own order: 2 becomes 02 00 00 00. Each
    // method returns the object, so fields can be chained in stream order.
    Fields& i32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Fields& f64(double d) {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Fields& magic() {
        for (char c : std::string("OLK1")) bytes.push_back(static_cast<uint8_t>(c));
        return *this;
    }
};

// The values are written unchecked, which allows invalid streams. The size is 4 + 4 bytes plus 8
// per value, so four values give 40 bytes and five, as in version 1, give 48.
Bytes stream(uint32_t version, std::initializer_list<double> values) {
    Fields f;
    f.magic().i32(version);
    for (double v : values) f.f64(v);
    return f.bytes;
}

Bytes truncated(Bytes b, size_t size) {
    b.resize(size);
    return b;
}

uint64_t bits(double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    return v;
}

// An IBStream over memory that accepts at most `capacity` bytes in all.
class LimitedStream : public Steinberg::IBStream {
public:
    explicit LimitedStream(size_t capacity) : capacity_(capacity) {}
    Bytes written;

    tresult PLUGIN_API read(void*, int32, int32* numBytesRead) override {
        if (numBytesRead) *numBytesRead = 0;
        return kResultFalse;
    }
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override {
        // The room left cannot wrap below zero, as written does not grow past capacity_. With a
        // capacity of 3, a first write of 4 bytes keeps 3, reports 3 and returns kResultFalse.
        const size_t n = std::min(static_cast<size_t>(numBytes), capacity_ - written.size());
        const auto* p = static_cast<const uint8_t*>(buffer);
        written.insert(written.end(), p, p + n);
        if (numBytesWritten) *numBytesWritten = static_cast<int32>(n);
        return n == static_cast<size_t>(numBytes) ? kResultOk : kResultFalse;
    }
    tresult PLUGIN_API seek(int64, int32, int64*) override { return kNotImplemented; }
    tresult PLUGIN_API tell(int64*) override { return kNotImplemented; }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // Reference counting does nothing because the tests keep this object on the stack, where a
    // release must not delete it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    size_t capacity_;
};

struct StateFixture : ::testing::Test {
    void SetUp() override { ASSERT_EQ(plugin->initialize(nullptr), kResultOk); }
    void TearDown() override {
        plugin->terminate();
        // The fixture holds a plain pointer with the single reference that came from new, and this
        // release gives it up, so terminate has to come first.
        plugin->release();
    }

    Bytes save() {
        Steinberg::MemoryStream s;
        EXPECT_EQ(component()->getState(&s), kResultOk);
        return Bytes(s.getData(), s.getData() + s.getSize());
    }
    static tresult load(Vst::IComponent* target, const Bytes& bytes) {
        // The stream works directly on the vector's memory, so bytes must stay alive during the
        // call. The cast is needed because the constructor takes a non-const pointer.
        Steinberg::MemoryStream s(const_cast<uint8_t*>(bytes.data()), static_cast<Steinberg::TSize>(bytes.size()));
        return target->setState(&s);
    }
    tresult load(const Bytes& bytes) { return load(component(), bytes); }
    tresult loadAsController(const Bytes& bytes) {
        Steinberg::MemoryStream s(const_cast<uint8_t*>(bytes.data()), static_cast<Steinberg::TSize>(bytes.size()));
        return plugin->setComponentState(&s);
    }
    // Component and controller both declare getState and setState, so the cast selects which pair
    // is meant.
    Vst::IComponent* component() { return static_cast<Vst::IComponent*>(plugin); }
    std::vector<double> values() {
        std::vector<double> v;
        for (ParamId id = 0; id < kParamCount; ++id) v.push_back(plugin->getParamNormalized(id));
        return v;
    }

    Plugin* plugin = new Plugin;
};

TEST_F(StateFixture, FreshInstanceWritesTheFortyByteStream) {
    const Bytes expected = stream(2, {0.0, 1.0, kDecayDefault, 0.0});
    ASSERT_EQ(expected.size(), 40u);
    EXPECT_EQ(save(), expected);
}

TEST_F(StateFixture, ValidStreamsLoad) {
    // Decay from version 1 is rescaled so that the time is kept: 0.5 meant 0.5 * 128^0.5 = 5.66 s,
    // and 0.5 * ln 128 / ln 24 = 0.7634 gives the same time on the scale of version 2. The 64 s of
    // a value of 1.0 lie above the 12 s maximum and end at 1.0. The fifth value is dropped.
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<double> loaded;
    } cases[] = {
        {"fresh", stream(2, {0.0, 1.0, kDecayDefault, 0.0}), {0.0, 1.0, kDecayDefault, 0.0}},
        {"version 2", stream(2, {1.0, 0.25, 0.75, 0.5}), {1.0, 0.25, 0.75, 0.5}},
        {"bypass 0.6 snaps on", stream(2, {0.6, 0.5, 0.5, 0.5}), {1.0, 0.5, 0.5, 0.5}},
        {"bypass 0.4 snaps off", stream(2, {0.4, 0.5, 0.5, 0.5}), {0.0, 0.5, 0.5, 0.5}},
        {"extra bytes after version 2", Fields{stream(2, {0.0, 0.2, 0.3, 0.4})}.f64(kNaN).i32(7).bytes,
         {0.0, 0.2, 0.3, 0.4}},
        {"version 1 decay 0.5 (5.66 s)", stream(1, {0.0, 1.0, 0.5, 0.0, 0.9}), {0.0, 1.0, 0.7633650219493604, 0.0}},
        {"version 1 decay 0.2 (1.32 s)", stream(1, {0.0, 1.0, 0.2, 0.0, 0.0}), {0.0, 1.0, 0.3053460087797442, 0.0}},
        {"version 1 decay 1.0 (64 s)", stream(1, {1.0, 0.3, 1.0, 0.7, 1.0}), {1.0, 0.3, 1.0, 0.7}},
        {"version 1 decay 0.0", stream(1, {0.0, 1.0, 0.0, 0.0, 0.5}), {0.0, 1.0, 0.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool asController : {false, true}) {
            Plugin* fresh = new Plugin;
            ASSERT_EQ(fresh->initialize(nullptr), kResultOk);
            Steinberg::MemoryStream s(const_cast<uint8_t*>(c.bytes.data()),
                                      static_cast<Steinberg::TSize>(c.bytes.size()));
            const tresult result = asController ? fresh->setComponentState(&s)
                                                : static_cast<Vst::IComponent*>(fresh)->setState(&s);
            EXPECT_EQ(result, kResultOk);
            for (ParamId id = 0; id < kParamCount; ++id) {
                EXPECT_EQ(bits(fresh->getParamNormalized(id)), bits(c.loaded[id])) << "id " << id;
                EXPECT_EQ(fresh->getParameterObject(id)->getNormalized(), c.loaded[id]) << "id " << id;
            }
            fresh->terminate();
            fresh->release();
        }
    }
}

TEST_F(StateFixture, SuccessfulLoadEmptiesHistoryEvenWithUnchangedValues) {
    const Bytes current = save();
    // Two gestures and one undo leave one step in each direction, so both flags are true before
    // the load.
    plugin->beginChange(kMixId);
    plugin->changeValue(kMixId, 0.4);
    plugin->endChange(kMixId);
    plugin->beginChange(kMixId);
    plugin->changeValue(kMixId, 0.2);
    plugin->endChange(kMixId);
    plugin->undo();
    ASSERT_TRUE(plugin->canUndo() && plugin->canRedo());

    ASSERT_EQ(load(save()), kResultOk);  // exactly the values it already holds
    EXPECT_FALSE(plugin->canUndo());
    EXPECT_FALSE(plugin->canRedo());

    // A gesture open across a load is not recorded either.
    plugin->beginChange(kDecayId);
    plugin->changeValue(kDecayId, 0.9);
    ASSERT_EQ(loadAsController(current), kResultOk);
    // The gesture began before the load, so ending it must not create an undo step that leads back
    // behind the loaded state.
    plugin->changeValue(kDecayId, 0.8);
    plugin->endChange(kDecayId);
    EXPECT_FALSE(plugin->canUndo());
}

TEST_F(StateFixture, BadStreamsChangeNothing) {
    const Bytes valid = stream(2, {0.0, 0.5, 0.5, 0.5});
    Bytes wrongMagic = valid;
    wrongMagic[3] = '2';
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"39 bytes", truncated(valid, 39)},
        {"magic only", truncated(valid, 4)},
        {"wrong magic", wrongMagic},
        {"version 3", stream(3, {0.0, 0.5, 0.5, 0.5})},
        {"version 0", stream(0, {0.0, 0.5, 0.5, 0.5})},
        {"mix 1.0000001", stream(2, {0.0, 1.0000001, 0.5, 0.5})},
        {"negative low cut", stream(2, {0.0, 0.5, 0.5, -0.0001})},
        {"NaN bypass", stream(2, {kNaN, 0.5, 0.5, 0.5})},
        {"NaN mix", stream(2, {1.0, kNaN, 0.5, 0.5})},
        {"NaN decay", stream(2, {1.0, 0.5, kNaN, 0.5})},
        {"NaN low cut", stream(2, {1.0, 0.5, 0.5, kNaN})},
        {"infinite decay", stream(2, {1.0, 0.5, std::numeric_limits<double>::infinity(), 0.5})},
        {"version 1 with 40 bytes", stream(1, {1.0, 0.5, 0.5, 0.5})},
        {"version 1 NaN fifth value", stream(1, {1.0, 0.5, 0.5, 0.5, kNaN})},
        {"version 1 fifth value 2.0", stream(1, {1.0, 0.5, 0.5, 0.5, 2.0})},
    };

    // A state with history in both directions, so that a reset would show.
    plugin->beginChange(kLowCutId);
    plugin->changeValue(kLowCutId, 0.3);
    plugin->endChange(kLowCutId);
    plugin->beginChange(kLowCutId);
    plugin->changeValue(kLowCutId, 0.6);
    plugin->endChange(kLowCutId);
    plugin->undo();

    struct Observed {
        std::vector<double> value, shown, object;
        // The sequence numbers are compared as well, so a refused load that changed one of them
        // fails even if the values match.
        std::vector<uint64_t> sequence;
        bool canUndo, canRedo;
        bool operator==(const Observed&) const = default;
    };
    auto observe = [&] {
        Observed o;
        for (ParamId id = 0; id < kParamCount; ++id) {
            o.value.push_back(plugin->store().value(id));
            o.shown.push_back(plugin->store().shown(id));
            o.sequence.push_back(plugin->store().sequence(id));
            o.object.push_back(plugin->getParameterObject(id)->getNormalized());
        }
        o.canUndo = plugin->canUndo();
        o.canRedo = plugin->canRedo();
        return o;
    };
    const Observed before = observe();
    ASSERT_TRUE(before.canUndo && before.canRedo);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both entries have to validate the whole stream before storing anything. A bad last
        // value, such as the NaN low cut, would otherwise leave the bypass of 1.0 behind.
        EXPECT_EQ(load(c.bytes), kResultFalse);
        EXPECT_EQ(loadAsController(c.bytes), kResultFalse);
        EXPECT_TRUE(observe() == before);
    }
    EXPECT_EQ(component()->setState(nullptr), kInvalidArgument);
    EXPECT_EQ(plugin->setComponentState(nullptr), kInvalidArgument);
    EXPECT_TRUE(observe() == before);

    // The history is the one from before, not merely non-empty.
    plugin->undo();
    // The undo before the loop went from 0.6 to 0.3, so this one reaches 0.0 and two redos lead
    // back to 0.6.
    EXPECT_EQ(plugin->getParamNormalized(kLowCutId), 0.0);
    plugin->redo();
    plugin->redo();
    EXPECT_EQ(plugin->getParamNormalized(kLowCutId), 0.6);
}

TEST_F(StateFixture, ShortWriteStopsWithWhatWasWrittenKept) {
    const Bytes full = save();
    // Fields begin at 0, 4, 8, 16, 24 and 32. Some capacities end at such a border, like 4, 8 and
    // 16, and others inside a field, like 3, 7, 12 and 39, so both a refused and a partly accepted
    // write have to end in kResultFalse.
    for (size_t capacity : {0, 3, 4, 7, 8, 12, 16, 20, 39}) {
        SCOPED_TRACE(capacity);
        LimitedStream s(capacity);
        EXPECT_EQ(component()->getState(&s), kResultFalse);
        EXPECT_EQ(s.written, truncated(full, capacity));
    }
    LimitedStream exact(40);
    EXPECT_EQ(component()->getState(&exact), kResultOk);
    EXPECT_EQ(exact.written, full);
    EXPECT_EQ(component()->getState(nullptr), kInvalidArgument);
}

TEST_F(StateFixture, ControllerStateIsNotUsed) {
    auto* controller = static_cast<Vst::IEditController*>(plugin);
    Steinberg::MemoryStream s;
    EXPECT_EQ(controller->getState(&s), kNotImplemented);
    EXPECT_EQ(s.getSize(), 0);
    const Bytes bytes = stream(2, {1.0, 0.1, 0.1, 0.1});
    Steinberg::MemoryStream in(const_cast<uint8_t*>(bytes.data()), static_cast<Steinberg::TSize>(bytes.size()));
    EXPECT_EQ(controller->setState(&in), kNotImplemented);
    // The same bytes would load through the component, so unchanged defaults show that the
    // controller's setState did not apply them.
    EXPECT_EQ(values(), (std::vector<double>{0.0, 1.0, kDecayDefault, 0.0}));
}

TEST_F(StateFixture, RoundTripBetweenInstancesIsBitExact) {
    plugin->setParamNormalized(kBypassId, 1.0);
    plugin->setParamNormalized(kMixId, 0.1 + 0.2);  // not a short binary fraction
    plugin->setParamNormalized(kDecayId, 1.0 / 3.0);
    plugin->setParamNormalized(kLowCutId, 0.7071067811865476);
    const Bytes saved = save();

    Plugin* other = new Plugin;
    ASSERT_EQ(other->initialize(nullptr), kResultOk);
    ASSERT_EQ(load(static_cast<Vst::IComponent*>(other), saved), kResultOk);
    for (ParamId id = 0; id < kParamCount; ++id)
        EXPECT_EQ(bits(other->getParamNormalized(id)), bits(plugin->getParamNormalized(id))) << "id " << id;
    Steinberg::MemoryStream again;
    ASSERT_EQ(static_cast<Vst::IComponent*>(other)->getState(&again), kResultOk);
    // Saving the loaded values again gives the same bytes, so repeated saves and loads do not
    // drift.
    EXPECT_EQ(Bytes(again.getData(), again.getData() + again.getSize()), saved);
    other->terminate();
    other->release();
}

TEST_F(StateFixture, AutomationMirroredIntoShownIsWhatGetsSaved) {
    ProcessorParams audio;
    plugin->store().pull(audio);
    plugin->store().mirrorAutomation(kMixId, 0.25, audio);
    plugin->store().mirrorAutomation(kLowCutId, 0.75, audio);
    // No controller call and no audio block is involved: the mirrored 0.25 and 0.75 must reach the
    // stream by themselves, while the untouched bypass and decay keep their defaults.
    EXPECT_EQ(save(), stream(2, {0.0, 0.25, kDecayDefault, 0.75}));
}

}  // namespace
}  // namespace lumeokit

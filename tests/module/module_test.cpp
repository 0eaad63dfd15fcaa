// The shipped module as a host sees it: entry points, factory, class information, buses and
// parameters, driven only through the exported functions and the VST 3 interfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "support/decimal_comma_locale.h"
#include "host/host.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "pluginterfaces/vst/vstspeaker.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using namespace lumeokit::host;

// Each test gets its own Module object; the path is resolved and the module loaded while the
// fixture is constructed, so SetUp only has to check the outcome.
struct ModuleFixture : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(module.loaded()) << module.error(); }
    Module module{builtModulePath()};
};

// The expected answers follow a counter that starts at zero and may go negative: two entries take
// it to 2, two exits back to 0, and the third exit to -1, which is reported as false.
TEST_F(ModuleFixture, EntryAndExitCount) {
    EXPECT_TRUE(module.enter());
    EXPECT_TRUE(module.enter());
    EXPECT_TRUE(module.exit());
    EXPECT_TRUE(module.exit());
    EXPECT_FALSE(module.exit()) << "a third exit has nothing to undo";
    // That exit still counted: the next entry only makes up for it, so the exit after it has
    // nothing to undo either.
    EXPECT_TRUE(module.enter());
    EXPECT_FALSE(module.exit());
    EXPECT_TRUE(module.enter());  // back to zero for the tests after this one
}

// Each call of factory() hands out a reference of its own, even when the pointer is the same, so
// each needs its own release. Two calls and two releases bring the count to 0; the next call must
// then build a complete factory again, with its one class.
TEST_F(ModuleFixture, FactoryIsSharedWhileItLivesAndRebuiltAfter) {
    IPluginFactory* first = module.factory();
    IPluginFactory* second = module.factory();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->countClasses(), 1) << "no class is registered twice";
    second->release();
    // The returned count proves that nobody else still holds the factory; otherwise the next call
    // would only hand out the old object and the rebuilding would go untested.
    EXPECT_EQ(first->release(), 0u);

    IPluginFactory* again = module.factory();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->countClasses(), 1);
    PClassInfo info{};
    ASSERT_EQ(again->getClassInfo(0, &info), kResultOk);
    EXPECT_STREQ(info.name, "Orvex Lumeo");
    Instance instance(again);
    EXPECT_TRUE(instance.ok()) << "the rebuilt factory creates instances";
    again->release();
}

TEST_F(ModuleFixture, FactoryAndClassInformation) {
    IPluginFactory* factory = module.factory();
    ASSERT_NE(factory, nullptr);
    PFactoryInfo fi{};
    ASSERT_EQ(factory->getFactoryInfo(&fi), kResultOk);
    EXPECT_STREQ(fi.vendor, "Orvex");
    EXPECT_EQ(std::strncmp(fi.url, "https://", 8), 0);
    EXPECT_STREQ(fi.email, "");
    // 16 is PFactoryInfo::kUnicode on its own, so the classes are not marked as discardable.
    EXPECT_EQ(fi.flags, 16);

    IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ(factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)), kResultOk);
    PClassInfo2 ci{};
    ASSERT_EQ(factory2->getClassInfo2(0, &ci), kResultOk);
    // The SDK's kManyInstances: a host may create as many instances as it likes.
    EXPECT_EQ(ci.cardinality, 0x7fffffff);
    EXPECT_STREQ(ci.category, "Audio Module Class");
    EXPECT_STREQ(ci.name, "Orvex Lumeo");
    // The value of Vst::kDistributable, the only class flag set.
    EXPECT_EQ(ci.classFlags, 1u);
    EXPECT_STREQ(ci.subCategories, "Fx|Reverb");
    // Empty on purpose: hosts then use the factory's vendor, checked above.
    EXPECT_STREQ(ci.vendor, "");
    EXPECT_STREQ(ci.version, "2.0.0");
    EXPECT_STREQ(ci.sdkVersion, "VST 3.8.1");
    // The factory has one class, so index 1 is the first one out of range.
    EXPECT_EQ(factory2->getClassInfo2(1, &ci), kInvalidArgument);

    IPluginFactory3* factory3 = nullptr;
    ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3)), kResultOk);
    PClassInfoW wi{};
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &wi), kResultOk);
    // This interface returns the texts as UTF-16, so they are converted before they are compared;
    // the class ID must be the same one that the narrow interface gives.
    EXPECT_EQ(toUtf8(wi.name), "Orvex Lumeo");
    EXPECT_EQ(toUtf8(wi.version), "2.0.0");
    EXPECT_EQ(std::memcmp(wi.cid, ci.cid, sizeof(TUID)), 0);
    factory3->release();
    factory2->release();
    factory->release();
}

TEST_F(ModuleFixture, CreateInstanceRefusesOtherClassesAndInterfaces) {
    IPluginFactory* factory = module.factory();
    PClassInfo info{};
    factory->getClassInfo(0, &info);
    TUID other;
    std::memcpy(other, info.cid, sizeof(TUID));
    // Only the last byte differs from the real ID, so a comparison that stopped short of all 16
    // bytes would wrongly accept it.
    other[15] ^= 0x5a;
    // A non-null start value shows that a refused call clears the pointer itself; starting from
    // null would prove nothing. It is set again before the second call for the same reason.
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->createInstance(other, Vst::IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    obj = reinterpret_cast<void*>(1);
    // Here the class is right and the interface is one that the plug-in object does not offer.
    EXPECT_EQ(factory->createInstance(info.cid, IPluginFactory::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    factory->release();
}

// Adds a created instance to the loaded module. Tests that work on a running plug-in use this
// fixture; those that only need the entry points or the factory use its base.
struct InstanceFixture : ModuleFixture {
    void SetUp() override {
        ModuleFixture::SetUp();
        factory = module.factory();
        instance = std::make_unique<Instance>(factory);
        ASSERT_TRUE(instance->ok());
    }
    void TearDown() override {
        // The instance goes before the factory that made it, and both before the module, which the
        // base fixture holds as a member.
        instance.reset();
        if (factory) factory->release();
    }
    IPluginFactory* factory = nullptr;
    std::unique_ptr<Instance> instance;
};

TEST_F(InstanceFixture, OneObjectServesComponentProcessorAndController) {
    void* obj = nullptr;
    // All of these are asked of the component pointer, so the controller and unit interfaces must
    // be reachable from the same object that serves as the component.
    for (const FUID* iid : {&Vst::IEditController2::iid, &Vst::IProcessContextRequirements::iid,
                            &Vst::IUnitInfo::iid, &IPluginBase::iid}) {
        ASSERT_EQ(instance->component->queryInterface(*iid, &obj), kResultOk);
        // A successful query adds a reference, so each one is released at once.
        static_cast<FUnknown*>(obj)->release();
    }
    TUID cid;
    // A component with a separate controller would return that class's ID here; the refusal tells
    // the host to query the component itself for the controller.
    EXPECT_EQ(instance->component->getControllerClassId(cid), kNotImplemented);

    Vst::IProcessContextRequirements* requirements = nullptr;
    instance->component->queryInterface(Vst::IProcessContextRequirements::iid,
                                        reinterpret_cast<void**>(&requirements));
    // Zero asks the host for no tempo, position or other transport data.
    EXPECT_EQ(requirements->getProcessContextRequirements(), 0u);
    requirements->release();

    // The calls go through the controller pointer because the component has functions with the
    // same names, which do save and load state.
    EXPECT_EQ(instance->controller->setState(nullptr), kNotImplemented);
    EXPECT_EQ(instance->controller->getState(nullptr), kNotImplemented);
}

TEST_F(InstanceFixture, BusesAreOneStereoMainInputAndOutput) {
    Vst::IComponent* c = instance->component;
    EXPECT_EQ(c->getBusCount(Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ(c->getBusCount(Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ(c->getBusCount(Vst::kEvent, Vst::kInput), 0);
    // Indexed by bus direction, where kInput is 0 and kOutput is 1.
    const char* names[] = {"Input", "Output"};
    for (Vst::BusDirection dir : {Vst::kInput, Vst::kOutput}) {
        Vst::BusInfo info{};
        ASSERT_EQ(c->getBusInfo(Vst::kAudio, dir, 0, info), kResultOk);
        EXPECT_EQ(toUtf8(info.name), names[dir]);
        EXPECT_EQ(info.channelCount, 2);
        EXPECT_EQ(info.busType, Vst::kMain);
        EXPECT_EQ(info.flags, static_cast<uint32>(Vst::BusInfo::kDefaultActive));
        Vst::SpeakerArrangement arr = 0;
        ASSERT_EQ(instance->processor->getBusArrangement(dir, 0, arr), kResultOk);
        EXPECT_EQ(arr, Vst::SpeakerArr::kStereo);
        // Each direction has a single bus, so index 1 must be refused.
        EXPECT_EQ(c->getBusInfo(Vst::kAudio, dir, 1, info), kInvalidArgument);
        EXPECT_EQ(c->activateBus(Vst::kAudio, dir, 0, true), kResultOk);
    }
}

TEST_F(InstanceFixture, ParameterInformation) {
    // One row per parameter, in the order of their IDs. A step count of 1 is a two-state switch
    // and 0 is continuous. Flags 0x10001 combine kCanAutomate (1) with kIsBypass (0x10000). Decay
    // runs as 0.5 s * 24^n, so its default of 3 s is n = ln 6 / ln 24, about 0.5638.
    struct Expected {
        const char* title;
        const char* units;
        int32 steps;
        int32 flags;
        double defaultValue;
        const char* defaultText;
    } expected[] = {{"Bypass", "", 1, 0x10001, 0.0, "Off"},
                    {"Mix", "%", 0, 1, 1.0, "100.0"},
                    {"Decay", "s", 0, 1, 0.5637914160289369, "3.00"},
                    {"Low Cut", "Hz", 0, 1, 0.0, "20"}};
    Vst::IEditController* ec = instance->controller;
    ASSERT_EQ(ec->getParameterCount(), 4);
    int bypassCount = 0;
    for (int32 i = 0; i < 4; ++i) {
        Vst::ParameterInfo info{};
        ASSERT_EQ(ec->getParameterInfo(i, info), kResultOk);
        EXPECT_EQ(info.id, static_cast<Vst::ParamID>(i)) << "index and id coincide";
        EXPECT_EQ(toUtf8(info.title), expected[i].title);
        EXPECT_EQ(toUtf8(info.shortTitle), "");
        EXPECT_EQ(toUtf8(info.units), expected[i].units);
        EXPECT_EQ(info.stepCount, expected[i].steps);
        EXPECT_EQ(info.flags, expected[i].flags);
        EXPECT_EQ(info.defaultNormalizedValue, expected[i].defaultValue);
        EXPECT_EQ(info.unitId, Vst::kRootUnitId);
        // Counted over all parameters, because a host expects a single bypass and a second flag
        // would pass unnoticed in a loop that only looked for one.
        bypassCount += (info.flags & Vst::ParameterInfo::kIsBypass) ? 1 : 0;

        Vst::String128 text{};
        // Nothing has been written to this instance yet, so the current value is the default and
        // the text can be compared with the default's text.
        ASSERT_EQ(ec->getParamStringByValue(info.id, ec->getParamNormalized(info.id), text), kResultOk);
        EXPECT_EQ(toUtf8(text), expected[i].defaultText);
        Vst::ParamValue parsed = -1;
        ASSERT_EQ(ec->getParamValueByString(info.id, text, parsed), kResultOk);
        // The shown text is rounded, for example to two decimals for Decay, so reading it back
        // only comes close to the default.
        EXPECT_NEAR(parsed, expected[i].defaultValue, 1e-3) << "a shown text reads back";
    }
    EXPECT_EQ(bypassCount, 1);
    Vst::ParameterInfo info{};
    // IDs run from 0 to 3; both the index just past the end and a negative one are refused.
    EXPECT_EQ(ec->getParameterInfo(4, info), kInvalidArgument);
    EXPECT_EQ(ec->getParameterInfo(-1, info), kInvalidArgument);
}

TEST_F(InstanceFixture, ConversionsAndTypedText) {
    Vst::IEditController* ec = instance->controller;
    // The top of the Decay range: 0.5 s * 24^1 is 12 s.
    EXPECT_DOUBLE_EQ(ec->normalizedParamToPlain(2, 1.0), 12.0);
    // Low Cut is logarithmic from 20 to 1000 Hz, a ratio of 50, so the middle of the control is 20
    // * 50^0.5, about 141 Hz.
    EXPECT_DOUBLE_EQ(ec->normalizedParamToPlain(3, 0.5), 20.0 * std::sqrt(50.0));
    EXPECT_DOUBLE_EQ(ec->plainParamToNormalized(1, 50.0), 0.5);
    // An infinite plain value falls back to Decay's default and is not clamped to the end of the
    // range.
    EXPECT_DOUBLE_EQ(ec->plainParamToNormalized(2, std::numeric_limits<double>::infinity()),
                     0.5637914160289369);

    Vst::ParamValue v = -1;
    // The first text has an exponent and the right unit: 1e3 Hz is 1000 Hz, the top of Low Cut, so
    // it reads as 1.0. The second has a unit that Decay does not know and must fail, although it
    // begins with a valid number.
    String16 good = toString16("1e3 Hz"), bad = toString16("3 sec"), empty;
    EXPECT_EQ(ec->getParamValueByString(3, good.data(), v), kResultOk);
    EXPECT_EQ(v, 1.0);
    EXPECT_EQ(ec->getParamValueByString(2, bad.data(), v), kResultFalse);
    EXPECT_EQ(ec->getParamValueByString(2, empty.data(), v), kResultFalse);
    // There is no parameter 9. Any result but success is accepted, since the exact error code is
    // not part of what is checked.
    EXPECT_NE(ec->getParamValueByString(9, good.data(), v), kResultOk);
    Vst::String128 text{};
    EXPECT_NE(ec->getParamStringByValue(9, 0.5, text), kResultOk);
    EXPECT_EQ(ec->getParamStringByValue(1, 0.5, nullptr), kInvalidArgument);
}

TEST_F(InstanceFixture, NegativeZeroIsAnOrdinaryZero) {
    Vst::IEditController* ec = instance->controller;
    Vst::String128 text{};
    ASSERT_EQ(ec->getParamStringByValue(1, -0.0, text), kResultOk);
    EXPECT_EQ(toUtf8(text), "0.0");
    for (Vst::ParamID id = 0; id < 4; ++id) {
        // The sign bit is tested because -0.0 == 0.0 is true, so a plain comparison would let a
        // negative zero through to the host.
        EXPECT_FALSE(std::signbit(ec->normalizedParamToPlain(id, -0.0))) << id;
        EXPECT_FALSE(std::signbit(ec->plainParamToNormalized(id, -0.0))) << id;
    }
    // A written negative zero must already be stored as a positive one, not just shown that way.
    ASSERT_EQ(ec->setParamNormalized(1, -0.0), kResultOk);
    EXPECT_FALSE(std::signbit(ec->getParamNormalized(1)));
}

// Mix, Decay and Low Cut have no text for a value that is not finite: the host is told so and its
// string stays as it was. Bypass keeps reading the switch (a NaN is Off).
TEST_F(InstanceFixture, NonFiniteValuesHaveNoTextButBypassKeepsItsSwitch) {
    Vst::IEditController* ec = instance->controller;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const String16 kept = toString16("kept");
    for (Vst::ParamID id = 1; id < 4; ++id)
        for (double bad : {nan, inf, -inf}) {
            Vst::String128 text{};
            // The copy has no terminator; the zeroed buffer supplies it.
            std::copy(kept.begin(), kept.end(), text);
            EXPECT_EQ(ec->getParamStringByValue(id, bad, text), kInvalidArgument) << id << " " << bad;
            EXPECT_EQ(toUtf8(text), "kept") << id << " " << bad;
        }
    // These are the answers of a test such as value >= 0.5: NaN fails every ordered comparison and
    // reads as Off, and the infinities fall on their own sides.
    const struct {
        double value;
        const char* text;
    } bypass[] = {{nan, "Off"}, {inf, "On"}, {-inf, "Off"}};
    for (const auto& c : bypass) {
        Vst::String128 text{};
        ASSERT_EQ(ec->getParamStringByValue(0, c.value, text), kResultOk) << c.value;
        EXPECT_EQ(toUtf8(text), c.text) << c.value;
    }
}

// The host's process runs with a German locale: texts keep the point and typed text is read with it.
struct DecimalCommaInstance : DecimalCommaLocale {
    void SetUp() override {
        DecimalCommaLocale::SetUp();
        // A fatal failure in the base's SetUp only returns from that function, so it has to be
        // asked for here, before anything is built on a locale that was not set.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(module.loaded()) << module.error();
        factory = module.factory();
        instance = std::make_unique<Instance>(factory);
        ASSERT_TRUE(instance->ok());
    }
    void TearDown() override {
        // Taken down in reverse order of SetUp, with the base's TearDown last, so the instance and
        // the factory are let go before the base undoes its own part.
        instance.reset();
        if (factory) factory->release();
        DecimalCommaLocale::TearDown();
    }
    Module module{builtModulePath()};
    IPluginFactory* factory = nullptr;
    std::unique_ptr<Instance> instance;
};

TEST_F(DecimalCommaInstance, ParameterTextsKeepThePoint) {
    Vst::IEditController* ec = instance->controller;
    Vst::String128 text{};
    ASSERT_EQ(ec->getParamStringByValue(2, 0.5637914160289369, text), kResultOk);
    EXPECT_EQ(toUtf8(text), "3.00");
    // Mix is shown in percent with one decimal, so 0.123 becomes 12.3; under the German locale a
    // plain printf would write a comma here.
    ASSERT_EQ(ec->getParamStringByValue(1, 0.123, text), kResultOk);
    EXPECT_EQ(toUtf8(text), "12.3");

    Vst::ParamValue v = -1;
    String16 point = toString16("2.5"), comma = toString16("2,5");
    ASSERT_EQ(ec->getParamValueByString(2, point.data(), v), kResultOk);
    // Decay's mapping turned round: 0.5 * 24^n = 2.5 gives 24^n = 5, so n = ln 5 / ln 24.
    EXPECT_DOUBLE_EQ(v, std::log(5.0) / std::log(24.0));
    // A comma makes the whole text invalid. Reading just the 2 before it would silently set a
    // wrong decay time.
    EXPECT_EQ(ec->getParamValueByString(2, comma.data(), v), kResultFalse);
}

TEST_F(InstanceFixture, HostParameterWritesAndBadInput) {
    Vst::IEditController* ec = instance->controller;
    // Bypass has two states, so a value in the middle is stored as 1.0 and not as it was written.
    EXPECT_EQ(ec->setParamNormalized(0, 0.5), kResultOk);
    EXPECT_EQ(ec->getParamNormalized(0), 1.0);
    // A finite value outside the range is clamped and the call succeeds; NaN has no nearest value
    // and is refused, which leaves Mix at its default of 1.0.
    EXPECT_EQ(ec->setParamNormalized(2, 1.7), kResultOk);
    EXPECT_EQ(ec->getParamNormalized(2), 1.0);
    EXPECT_EQ(ec->setParamNormalized(1, std::nan("")), kInvalidArgument);
    EXPECT_EQ(ec->getParamNormalized(1), 1.0);
    // Writing to an unknown ID reports an error, while reading one can only return a number, and
    // that is 0.0.
    EXPECT_EQ(ec->setParamNormalized(4, 0.5), kInvalidArgument);
    EXPECT_EQ(ec->getParamNormalized(7), 0.0);
}

TEST_F(InstanceFixture, NoUnitsAndNoProgramLists) {
    Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ(instance->component->queryInterface(Vst::IUnitInfo::iid, reinterpret_cast<void**>(&units)),
              kResultOk);
    EXPECT_EQ(units->getUnitCount(), 0) << "every parameter sits in the implicit root unit";
    Vst::UnitInfo info{};
    // With no units at all, even index 0 is out of range.
    EXPECT_EQ(units->getUnitInfo(0, info), kInvalidArgument);
    EXPECT_EQ(units->getProgramListCount(), 0);
    Vst::ProgramListInfo list{};
    EXPECT_NE(units->getProgramListInfo(0, list), kResultOk);
    units->release();
}

TEST_F(InstanceFixture, HelpAndAboutAreNotOffered) {
    Vst::IEditController2* ec2 = nullptr;
    ASSERT_EQ(instance->component->queryInterface(Vst::IEditController2::iid, reinterpret_cast<void**>(&ec2)),
              kResultOk);
    // The argument false asks for the help to be opened, not just whether it exists; kResultFalse
    // says that there is none.
    EXPECT_EQ(ec2->openHelp(false), kResultFalse);
    EXPECT_EQ(ec2->openAboutBox(false), kResultFalse);
    EXPECT_EQ(ec2->setKnobMode(Vst::kLinearMode), kResultOk);
    ec2->release();
}

// What hosts and validators try on every plug-in: refused arrangements keep the old one, activation
// cycles, and blocks that carry no audio.
TEST_F(InstanceFixture, HostLifecycleChecks) {
    // The arrangements are changed before start, since VST 3 lets a host do so only while the
    // component is inactive.
    Vst::SpeakerArrangement surround = Vst::SpeakerArr::k51, mono = Vst::SpeakerArr::kMono;
    EXPECT_EQ(instance->processor->setBusArrangements(&surround, 1, &surround, 1), kResultFalse);
    Vst::SpeakerArrangement arr = 0;
    // The refused call must leave the former stereo arrangement in place, not a half-applied one.
    instance->processor->getBusArrangement(Vst::kOutput, 0, arr);
    EXPECT_EQ(arr, Vst::SpeakerArr::kStereo);
    EXPECT_EQ(instance->processor->setBusArrangements(&mono, 1, &mono, 1), kResultOk);
    instance->processor->getBusArrangement(Vst::kInput, 0, arr);
    EXPECT_EQ(arr, Vst::SpeakerArr::kMono);
    Vst::BusInfo info{};
    instance->component->getBusInfo(Vst::kAudio, Vst::kInput, 0, info);
    EXPECT_EQ(info.channelCount, 1) << "bus info follows the arrangement";

    ASSERT_EQ(instance->start(48000.0), kResultOk);
    // The loop ends with the component active, as processing needs it afterwards.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(instance->component->setActive(false), kResultOk);
        EXPECT_EQ(instance->component->setActive(true), kResultOk);
    }
    EXPECT_EQ(instance->processor->setProcessing(true), kResultOk);
    EXPECT_EQ(instance->process<float>(nullptr, nullptr, 0), kResultOk) << "zero samples, no buffers";
    EXPECT_EQ(instance->process<float>(nullptr, nullptr, 64), kResultOk) << "a parameter flush";
    // One channel, to match the mono arrangement accepted above.
    AudioBus<float> out(1, 64);
    EXPECT_EQ(instance->process<float>(nullptr, &out, 64), kResultOk) << "no input is silence";
    EXPECT_EQ(instance->processor->setProcessing(false), kResultOk);
}

// terminate and initialize rebuild the buses stereo; processing must take the buffers the host
// is then told to send.
TEST_F(InstanceFixture, ProcessingFollowsTheBusesRebuiltByInitialize) {
    Vst::SpeakerArrangement mono = Vst::SpeakerArr::kMono;
    // Mono is set first so that the stereo found after initialize must come from the rebuilding
    // and cannot be a leftover.
    ASSERT_EQ(instance->processor->setBusArrangements(&mono, 1, &mono, 1), kResultOk);
    ASSERT_EQ(instance->component->terminate(), kResultOk);
    ASSERT_EQ(instance->component->initialize(&instance->context), kResultOk);

    Vst::SpeakerArrangement in = 0, out = 0;
    ASSERT_EQ(instance->processor->getBusArrangement(Vst::kInput, 0, in), kResultOk);
    ASSERT_EQ(instance->processor->getBusArrangement(Vst::kOutput, 0, out), kResultOk);
    ASSERT_EQ(in, Vst::SpeakerArr::kStereo);
    ASSERT_EQ(out, Vst::SpeakerArr::kStereo);
    ASSERT_EQ(instance->start(48000.0), kResultOk);
    AudioBus<float> input(2, 64), output(2, 64);
    // Only the second channel carries the impulse, so a processor still set up for mono would miss
    // it and leave the output silent.
    input.channel(1)[0] = 1.0f;
    EXPECT_EQ(instance->process<float>(&input, &output, 64), kResultOk);
    bool heard = false;
    for (int32 c = 0; c < 2; ++c)
        for (float sample : output.channel(c)) heard = heard || sample != 0.0f;
    EXPECT_TRUE(heard) << "the stereo input is taken, not replaced by silence";
}

#if defined(_WIN32)
TEST_F(ModuleFixture, VersionResource) {
    const std::string path = builtModulePath();
    // Each char becomes one wchar_t, so the path has to be plain ASCII.
    const std::wstring wide(path.begin(), path.end());
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(wide.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(wide.c_str(), 0, size, data.data()));
    // The query returns a pointer into data, so nothing is freed here, and data must live as long
    // as the pointers are used. The same holds for the strings read below.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each half holds two 16-bit numbers, so 0x00020000 is 2.0 and the zero below it adds .0.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00020000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00020000u);
    // The mask says which flag bits are meaningful; with all six set, the zero flags below are a
    // real statement and not merely undefined.
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u) << "a release is marked neither pre-release nor debug";
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    struct {
        const wchar_t* key;
        const wchar_t* value;
    } strings[] = {{L"CompanyName", L"Orvex"},          {L"FileDescription", L"Orvex Lumeo"},
                   {L"FileVersion", L"2.0.0"},          {L"InternalName", L"Orvex Lumeo"},
                   {L"LegalCopyright", L"Copyright \u00a9 2027 Orvex"},
                   {L"OriginalFilename", L"Orvex Lumeo.vst3"}, {L"ProductName", L"Orvex Lumeo"},
                   {L"ProductVersion", L"2.0.0"}};
    for (const auto& s : strings) {
        wchar_t* value = nullptr;
        // The table name is a language and a code page in hex: 0409 is US English and 04b0 is
        // 1200, Unicode. A resource compiled under another pair would not be found.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904b0\\") + s.key;
        ASSERT_TRUE(VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length)) << s.key;
        EXPECT_STREQ(value, s.value);
    }
}
#endif

}  // namespace

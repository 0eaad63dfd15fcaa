#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugin/lumeo_parameter.h"
#include "plugin/plugin.h"

namespace lumeokit {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct PluginFixture : ::testing::Test {
    void SetUp() override { ASSERT_EQ(plugin->initialize(nullptr), kResultOk); }
    void TearDown() override {
        plugin->terminate();
        plugin->release();
    }
    Plugin* plugin = new Plugin;
};

TEST_F(PluginFixture, FreshInstanceReportsDefaults) {
    EXPECT_EQ(plugin->getParamNormalized(kBypassId), 0.0);
    EXPECT_EQ(plugin->getParamNormalized(kMixId), 1.0);
    EXPECT_EQ(plugin->getParamNormalized(kDecayId), 0.5637914160289369);
    EXPECT_EQ(plugin->getParamNormalized(kLowCutId), 0.0);
    EXPECT_EQ(plugin->getParamNormalized(7), 0.0);
}

TEST_F(PluginFixture, SetParamNormalizedClampsSnapsAndPublishes) {
    struct Case {
        ParamId id;
        double value, stored;
    } cases[] = {{kBypassId, 0.5, 1.0}, {kBypassId, 0.49, 0.0}, {kDecayId, 1.7, 1.0},
                 {kMixId, -3.0, 0.0}, {kLowCutId, 0.25, 0.25}};
    for (const Case& c : cases) {
        const uint64_t before = plugin->store().sequence(c.id);
        EXPECT_EQ(plugin->setParamNormalized(c.id, c.value), kResultOk);
        EXPECT_EQ(plugin->getParamNormalized(c.id), c.stored) << c.id << " " << c.value;
        EXPECT_EQ(plugin->getParameterObject(c.id)->getNormalized(), c.stored);
        EXPECT_EQ(plugin->store().sequence(c.id), before + 2) << "every publish raises sequence by 2";
    }
}

TEST_F(PluginFixture, SetParamNormalizedRefusesBadInputAndChangesNothing) {
    ASSERT_EQ(plugin->setParamNormalized(kMixId, 0.3), kResultOk);
    for (double bad : {kNaN, kInf, -kInf}) {
        EXPECT_EQ(plugin->setParamNormalized(kMixId, bad), kInvalidArgument);
        EXPECT_EQ(plugin->getParamNormalized(kMixId), 0.3);
        EXPECT_EQ(plugin->store().sequence(kMixId), 2u);
        EXPECT_EQ(plugin->getParameterObject(kMixId)->getNormalized(), 0.3);
    }
    EXPECT_EQ(plugin->setParamNormalized(4, 0.5), kInvalidArgument);
}

TEST_F(PluginFixture, ValuesSurviveTerminateAndInitialize) {
    plugin->setParamNormalized(kDecayId, 0.25);
    plugin->terminate();
    ASSERT_EQ(plugin->initialize(nullptr), kResultOk);
    EXPECT_EQ(plugin->getParamNormalized(kDecayId), 0.25);
    EXPECT_EQ(plugin->getParameterCount(), 4);
}

TEST(ParameterTexts, DisplayTexts) {
    struct Case {
        ParamId id;
        double n;
        const wchar_t* text;
    } cases[] = {{kDecayId, kDefaultNormalized[kDecayId], L"3.00"},
                 {kDecayId, 0.5, L"2.45"},
                 {kDecayId, 1.0, L"12.00"},
                 {kMixId, 1.0, L"100.0"},
                 {kMixId, 0.123, L"12.3"},
                 {kLowCutId, 0.5, L"141"},
                 {kLowCutId, 1.0, L"1000"},
                 {kLowCutId, 0.0, L"20"},
                 {kLowCutId, -2.0, L"20"},
                 {kBypassId, 0.5, L"On"},
                 {kBypassId, 0.49, L"Off"},
                 {kBypassId, kNaN, L"Off"}};
    for (const Case& c : cases) EXPECT_EQ(displayText(c.id, c.n), c.text) << c.id << " " << c.n;
}

TEST(ParameterTexts, ToStringFillsTheSdkString) {
    LumeoParameter decay(STR16("Decay"), kDecayId, STR16("s"), kDefaultNormalized[kDecayId], 0, 1);
    Steinberg::Vst::String128 text{};
    decay.toString(kDefaultNormalized[kDecayId], text);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), u"3.00");
}

TEST(ParameterTexts, Parsing) {
    struct Case {
        ParamId id;
        const wchar_t* text;
        bool ok;
        double n;
    } cases[] = {
        {kDecayId, L"3 s", true, 0.5637914160289369},
        {kDecayId, L"12", true, 1.0},
        {kDecayId, L"0.1", true, 0.0},
        {kDecayId, L"  3S", true, 0.5637914160289369},
        {kLowCutId, L"5", true, 0.0},
        {kLowCutId, L"1e3 Hz", true, 1.0},
        {kLowCutId, L"1e3 hz", true, 1.0},
        {kMixId, L"50 Hz", true, 0.5},
        {kMixId, L"50%", true, 0.5},
        {kMixId, L"-5", true, 0.0},
        {kMixId, L"150", true, 1.0},
        {kBypassId, L"ON", true, 1.0},
        {kBypassId, L"off", true, 0.0},
        {kBypassId, L"0.7", true, 1.0},
        {kBypassId, L"0.3", true, 0.0},
        {kDecayId, L"3 sec", false, 0},
        {kDecayId, L"3 s ", false, 0},
        {kDecayId, L"3\ts", false, 0},
        {kBypassId, L" On", false, 0},
        {kMixId, L"", false, 0},
        {kMixId, L"   ", false, 0},
        {kMixId, L"abc", false, 0},
        {kMixId, L"inf", false, 0},
        {kMixId, L"nan", false, 0},
        {kMixId, L"1e999", false, 0},
    };
    for (const Case& c : cases) {
        const std::optional<double> parsed = parseText(c.id, c.text);
        ASSERT_EQ(parsed.has_value(), c.ok) << c.id << " '" << std::wstring(c.text).size() << "'";
        if (c.ok) {
            EXPECT_DOUBLE_EQ(*parsed, c.n);
        }
    }
    EXPECT_FALSE(parseText(kMixId, nullptr));
}

TEST(ParameterTexts, LongAndGarbageTextsNeverCrash) {
    LumeoParameter mix(STR16("Mix"), kMixId, STR16("%"), 1.0, 0, 1);
    const std::u16string longText = u"50" + std::u16string(100000, u' ');
    double n = -1;
    EXPECT_TRUE(mix.fromString(reinterpret_cast<const Steinberg::Vst::TChar*>(longText.c_str()), n));
    EXPECT_EQ(n, 0.5);
    const std::u16string hugeNumber(100000, u'9');
    EXPECT_FALSE(mix.fromString(reinterpret_cast<const Steinberg::Vst::TChar*>(hugeNumber.c_str()), n))
        << "a number too large for a double is not finite";
    std::u16string garbage = u"\xD800\xFFFF\x0001%%";
    n = -1;
    EXPECT_FALSE(mix.fromString(reinterpret_cast<const Steinberg::Vst::TChar*>(garbage.c_str()), n));
    EXPECT_EQ(n, -1) << "a failed parse leaves the output alone";
    EXPECT_FALSE(mix.fromString(nullptr, n));
}

TEST(ParameterMappings, PlainAndNormalized) {
    EXPECT_DOUBLE_EQ(toPlainValue(kDecayId, 0.0), 0.5);
    EXPECT_DOUBLE_EQ(toPlainValue(kDecayId, 1.0), 12.0);
    EXPECT_DOUBLE_EQ(toPlainValue(kLowCutId, 1.0), 1000.0);
    EXPECT_DOUBLE_EQ(toPlainValue(kMixId, 2.0), 100.0);
    EXPECT_EQ(toPlainValue(kBypassId, 0.3), 0.3) << "Bypass is clamped, not snapped";
    EXPECT_DOUBLE_EQ(toNormalizedValue(kDecayId, 3.0), kDefaultNormalized[kDecayId]);
    EXPECT_EQ(toNormalizedValue(kDecayId, 0.1), 0.0);
    EXPECT_EQ(toNormalizedValue(kLowCutId, 10.0), 0.0);
    EXPECT_EQ(toNormalizedValue(kBypassId, 0.6), 1.0);
    for (ParamId id = 0; id < kParamCount; ++id) {
        EXPECT_EQ(toNormalizedValue(id, kInf), kDefaultNormalized[id]);
        EXPECT_EQ(toNormalizedValue(id, kNaN), kDefaultNormalized[id]);
    }
}

TEST(ParameterStore, PullTakesOverPublishedValuesOnce) {
    ParameterStore store;
    ProcessorParams params;
    EXPECT_FALSE(store.pull(params)) << "nothing published yet";
    store.publish(kMixId, 0.25);
    EXPECT_TRUE(store.pull(params));
    EXPECT_EQ(params.current[kMixId], 0.25);
    EXPECT_EQ(params.seenSequence[kMixId], 2u);
    EXPECT_FALSE(store.pull(params)) << "an unchanged sequence is skipped";
}

TEST(ParameterStore, AutomationMirrorsIntoShownOnlyWithoutPendingWrite) {
    ParameterStore store;
    ProcessorParams params;
    store.mirrorAutomation(kDecayId, 0.75, params);
    EXPECT_EQ(params.current[kDecayId], 0.75);
    EXPECT_EQ(store.shown(kDecayId), 0.75);

    store.publish(kDecayId, 0.1);  // not yet taken over
    store.mirrorAutomation(kDecayId, 0.9, params);
    EXPECT_EQ(params.current[kDecayId], 0.9);
    EXPECT_EQ(store.shown(kDecayId), 0.1) << "the pending controller write stays visible";
    EXPECT_EQ(store.value(kDecayId), 0.1);
    EXPECT_EQ(store.sequence(kDecayId), 2u) << "the audio side never writes sequence";
    EXPECT_TRUE(store.pull(params));
    EXPECT_EQ(params.current[kDecayId], 0.1);
}

}  // namespace
}  // namespace lumeokit

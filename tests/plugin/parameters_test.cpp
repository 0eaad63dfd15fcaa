/*
 * Follows parameter values through their forms: normalized, plain, displayed text, typed text and
 * the store shared by controller and audio side. The first tests go through a whole plug-in and
 * check that setParamNormalized keeps the store and the SDK's parameter object equal. The next
 * ones call the text and mapping functions directly, with and without a decimal comma locale. The
 * last two work on a bare ParameterStore, where publish raises a sequence and pull compares it
 * with the one seen before.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "support/decimal_comma_locale.h"
#include "plugin/lumeo_parameter.h"
#include "plugin/plugin.h"

namespace lumeokit {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }
std::u16string widen(const char* text) { return std::u16string(text, text + std::strlen(text)); }

// A plug-in without a component handler, which is enough for calls that come from the host. It is
// released rather than deleted, as it is reference counted.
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
    // This is 3 s on the logarithmic Decay curve from 0.5 to 12 s: ln(3 / 0.5) / ln(24) = 0.5638.
    EXPECT_EQ(plugin->getParamNormalized(kDecayId), 0.5637914160289369);
    EXPECT_EQ(plugin->getParamNormalized(kLowCutId), 0.0);
    EXPECT_EQ(plugin->getParamNormalized(7), 0.0);
}

// Finite values out of range are clamped, so 1.7 is stored as 1.0 and -3.0 as 0.0. Bypass snaps at
// one half: 0.5 is on and 0.49 is off.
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
        // The SDK's object must hold the stored value, not the raw argument, or the host and the
        // processor would disagree.
        EXPECT_EQ(plugin->getParameterObject(c.id)->getNormalized(), c.stored);
        EXPECT_EQ(plugin->store().sequence(c.id), before + 2) << "every publish raises sequence by 2";
    }
}

TEST_F(PluginFixture, SetParamNormalizedRefusesBadInputAndChangesNothing) {
    ASSERT_EQ(plugin->setParamNormalized(kMixId, 0.3), kResultOk);
    // Infinity is refused like NaN, not clamped to the end of the range.
    for (double bad : {kNaN, kInf, -kInf}) {
        EXPECT_EQ(plugin->setParamNormalized(kMixId, bad), kInvalidArgument);
        EXPECT_EQ(plugin->getParamNormalized(kMixId), 0.3);
        // Still 2 from the single good write above, so a refused value has not been published at
        // all.
        EXPECT_EQ(plugin->store().sequence(kMixId), 2u);
        EXPECT_EQ(plugin->getParameterObject(kMixId)->getNormalized(), 0.3);
    }
    // 4 is the first id past the last parameter.
    EXPECT_EQ(plugin->setParamNormalized(4, 0.5), kInvalidArgument);
}

TEST_F(PluginFixture, ValuesSurviveTerminateAndInitialize) {
    plugin->setParamNormalized(kDecayId, 0.25);
    plugin->terminate();
    ASSERT_EQ(plugin->initialize(nullptr), kResultOk);
    EXPECT_EQ(plugin->getParamNormalized(kDecayId), 0.25);
    // A second initialize must not add the parameters again, which would make the count 8.
    EXPECT_EQ(plugin->getParameterCount(), 4);
}

// Texts carry no unit, and the decimals depend on the parameter. Low Cut at 0.5 is 20 * sqrt(50) =
// 141.42, shown as 141, and Decay at 0.5 is 0.5 * sqrt(24) = 2.449, shown as 2.45.
TEST(ParameterTexts, DisplayTexts) {
    struct Case {
        ParamId id;
        double n;
        const char16_t* text;
    } cases[] = {{kDecayId, kDefaultNormalized[kDecayId], u"3.00"},
                 {kDecayId, 0.5, u"2.45"},
                 {kDecayId, 1.0, u"12.00"},
                 {kMixId, 1.0, u"100.0"},
                 {kMixId, 0.123, u"12.3"},
                 {kLowCutId, 0.5, u"141"},
                 {kLowCutId, 1.0, u"1000"},
                 {kLowCutId, 0.0, u"20"},
                 {kLowCutId, -2.0, u"20"},
                 {kBypassId, 0.5, u"On"},
                 {kBypassId, 0.49, u"Off"},
                 {kBypassId, kNaN, u"Off"},
                 {kBypassId, kInf, u"On"},
                 {kBypassId, -kInf, u"Off"},
                 // No text at all rather than "nan", or a clamped value passed off as the real one.
                 {kMixId, kNaN, nullptr},
                 {kMixId, kInf, nullptr},
                 {kDecayId, -kInf, nullptr},
                 {kLowCutId, kNaN, nullptr},
                 {kLowCutId, kInf, nullptr}};
    for (const Case& c : cases) {
        // A null text in the table stands for no text at all, which is not the same as an empty
        // one.
        const std::optional<std::u16string> expected =
            c.text ? std::optional<std::u16string>(c.text) : std::nullopt;
        EXPECT_EQ(displayText(c.id, c.n), expected) << c.id << " " << c.n;
    }
}

TEST(ParameterTexts, ToStringFillsTheSdkString) {
    LumeoParameter decay(STR16("Decay"), kDecayId, STR16("s"), kDefaultNormalized[kDecayId], 0, 1);
    Steinberg::Vst::String128 text{};
    decay.toString(kDefaultNormalized[kDecayId], text);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), u"3.00");
}

TEST(ParameterTexts, ToStringLeavesTheSdkStringAloneForANonFiniteValue) {
    LumeoParameter lowCut(STR16("Low Cut"), kLowCutId, STR16("Hz"), 0.0, 0, 1);
    for (double bad : {kNaN, kInf, -kInf}) {
        Steinberg::Vst::String128 text{};
        // The marker shows whether toString wrote anything. The rest of the buffer is zero, so the
        // string reads as just "x".
        text[0] = u'x';
        lowCut.toString(bad, text);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), u"x") << bad;
    }
}

// A number may have leading spaces and may be followed by spaces and a unit in either case, with
// nothing after the unit. The unit is not tied to the parameter, so Mix takes "50 Hz" as 50. Plain
// values are clamped before mapping: 0.1 s lies below the Decay range and becomes 0.0. The words
// for Bypass must start the text, so " On" is refused.
TEST(ParameterTexts, Parsing) {
    struct Case {
        ParamId id;
        const char16_t* text;
        bool ok;
        double n;
    } cases[] = {
        {kDecayId, u"3 s", true, 0.5637914160289369},
        {kDecayId, u"12", true, 1.0},
        {kDecayId, u"0.1", true, 0.0},
        {kDecayId, u"  3S", true, 0.5637914160289369},
        {kLowCutId, u"5", true, 0.0},
        {kLowCutId, u"1e3 Hz", true, 1.0},
        {kLowCutId, u"1e3 hz", true, 1.0},
        {kMixId, u"50 Hz", true, 0.5},
        {kMixId, u"50%", true, 0.5},
        {kMixId, u"-5", true, 0.0},
        {kMixId, u"150", true, 1.0},
        {kBypassId, u"ON", true, 1.0},
        {kBypassId, u"off", true, 0.0},
        {kBypassId, u"0.7", true, 1.0},
        {kBypassId, u"0.3", true, 0.0},
        {kDecayId, u"3 sec", false, 0},
        {kDecayId, u"3 s ", false, 0},
        {kDecayId, u"3\ts", false, 0},
        {kBypassId, u" On", false, 0},
        {kMixId, u"", false, 0},
        {kMixId, u"   ", false, 0},
        {kMixId, u"abc", false, 0},
        {kMixId, u"inf", false, 0},
        {kMixId, u"nan", false, 0},
        {kMixId, u"1e999", false, 0},
        // Typed numbers are decimal: no hexadecimal, no words for infinity or NaN.
        {kMixId, u"0x10", false, 0},
        {kMixId, u"0X1p3", false, 0},
        {kMixId, u"-infinity", false, 0},
        {kMixId, u"nan(1)", false, 0},
        {kDecayId, u"2,5", false, 0},
    };
    for (const Case& c : cases) {
        const std::optional<double> parsed = parseText(c.id, c.text);
        // An ASSERT, because the comparison below dereferences the result.
        ASSERT_EQ(parsed.has_value(), c.ok) << c.id << " '" << narrow(c.text) << "'";
        if (c.ok) {
            // Allows a few units in the last place, since the logarithmic results come from the
            // platform's log.
            EXPECT_DOUBLE_EQ(*parsed, c.n);
        }
    }
}

// The digits are those of the C runtime's formatted print in the "C" locale, rounding included.
TEST(ParameterTexts, DisplayTextsHaveThePrintDigitsOfTheCLocale) {
    // The expected texts come from snprintf, which would print a comma under some other locales.
    ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    const struct {
        ParamId id;
        const char* format;
    } formats[] = {{kMixId, "%.1f"}, {kDecayId, "%.2f"}, {kLowCutId, "%.0f"}};
    for (const auto& f : formats)
        for (int i = 0; i <= 4000; ++i) {
            // 4001 evenly spaced positions, both ends included.
            const double n = i / 4000.0;
            char expected[128];
            // The expected text starts from toPlainValue as well, so a mismatch points to the
            // formatting and not to the curve.
            std::snprintf(expected, sizeof expected, f.format, toPlainValue(f.id, n));
            // Stops at the first mismatch instead of reporting thousands of them.
            ASSERT_EQ(displayText(f.id, n), widen(expected)) << f.id << " " << n;
        }
}

// A host (or a library in its process) that sets a German locale: texts keep the point, and typed
// text is read with the point, as everywhere else.
struct ParameterTextsUnderDecimalComma : lumeokit::host::DecimalCommaLocale {};

TEST_F(ParameterTextsUnderDecimalComma, ShowAndReadThePoint) {
    EXPECT_EQ(displayText(kDecayId, kDefaultNormalized[kDecayId]), u"3.00");
    EXPECT_EQ(displayText(kMixId, 0.123), u"12.3");
    EXPECT_EQ(displayText(kLowCutId, 0.5), u"141");
    const std::optional<double> decay = parseText(kDecayId, u"2.5 s");
    ASSERT_TRUE(decay.has_value());
    // 2.5 s is five times the lower end of 0.5 s, and the range spans a factor of 24, hence ln 5 /
    // ln 24.
    EXPECT_DOUBLE_EQ(*decay, std::log(5.0) / kLn24);
    EXPECT_EQ(parseText(kMixId, u"12.5"), 0.125);
    EXPECT_FALSE(parseText(kDecayId, u"2,5").has_value()) << "the comma is no decimal separator here";
}

TEST(ParameterTexts, LongAndGarbageTextsNeverCrash) {
    LumeoParameter mix(STR16("Mix"), kMixId, STR16("%"), 1.0, 0, 1);
    // Spaces after a number are fine even when no unit follows, so this must still read as 50
    // percent.
    const std::u16string longText = u"50" + std::u16string(100000, u' ');
    // -1 lies outside the normalized range, so it cannot be mistaken for a parsed result.
    double n = -1;
    EXPECT_TRUE(mix.fromString(reinterpret_cast<const Steinberg::Vst::TChar*>(longText.c_str()), n));
    EXPECT_EQ(n, 0.5);
    const std::u16string hugeNumber(100000, u'9');
    EXPECT_FALSE(mix.fromString(reinterpret_cast<const Steinberg::Vst::TChar*>(hugeNumber.c_str()), n))
        << "a number too large for a double is not finite";
    // Holds a lone surrogate, a noncharacter and a control character, none of which can begin a
    // number.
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
    // The normalized value is clamped before mapping, so 2.0 gives the upper end of 100.
    EXPECT_DOUBLE_EQ(toPlainValue(kMixId, 2.0), 100.0);
    EXPECT_EQ(toPlainValue(kBypassId, 0.3), 0.3) << "Bypass is clamped, not snapped";
    // 3 s is the Decay default, so the mapping back must meet the constant in the table.
    EXPECT_DOUBLE_EQ(toNormalizedValue(kDecayId, 3.0), kDefaultNormalized[kDecayId]);
    EXPECT_EQ(toNormalizedValue(kDecayId, 0.1), 0.0);
    EXPECT_EQ(toNormalizedValue(kLowCutId, 10.0), 0.0);
    // Snapping happens on the way in: 0.6 becomes 1.0 here, while toPlainValue above leaves 0.3 as
    // it is.
    EXPECT_EQ(toNormalizedValue(kBypassId, 0.6), 1.0);
    for (ParamId id = 0; id < kParamCount; ++id) {
        // A plain value that is not finite has no place on the curve, so the parameter's default
        // is used. A range end would pass for a real setting.
        EXPECT_EQ(toNormalizedValue(id, kInf), kDefaultNormalized[id]);
        EXPECT_EQ(toNormalizedValue(id, kNaN), kDefaultNormalized[id]);
    }
}

// The table writes each ln ratio out beside its range: with this platform's log too, every
// logarithmic curve must still start on exactly 0 and end on exactly 1.
TEST(ParameterMappings, LogarithmicCurvesEndOnTheirRange) {
    for (const ParameterRow& p : kParameters) {
        // The ratio matters only for logarithmic rows, as a linear range may start at 0 and have
        // no logarithm.
        if (p.curve != Curve::Logarithmic) continue;
        // Compared exactly: if the written constant were off by one step from log(high / low), the
        // top of the range could map to just under or over 1.
        EXPECT_EQ(std::log(p.high / p.low), p.lnRatio) << narrow(p.name);
        EXPECT_EQ(normalizedOf(p, p.low), 0.0) << narrow(p.name);
        EXPECT_EQ(normalizedOf(p, p.high), 1.0) << narrow(p.name);
    }
}

// A negative zero is an ordinary 0 on every road in and out: no "-0.0" on display, no -0.0 back.
TEST(ParameterMappings, NegativeZeroIsZero) {
    for (ParamId id = 0; id < kParamCount; ++id) {
        // signbit is needed because -0.0 == 0.0 is true, so an equality check would let a negative
        // zero pass.
        EXPECT_FALSE(std::signbit(toPlainValue(id, -0.0))) << id;
        EXPECT_FALSE(std::signbit(toNormalizedValue(id, -0.0))) << id;
        EXPECT_FALSE(std::signbit(clampNormalized(id, -0.0))) << id;
        EXPECT_EQ(displayText(id, -0.0), displayText(id, 0.0)) << id;
    }
    EXPECT_EQ(displayText(kMixId, -0.0), u"0.0");
    EXPECT_EQ(parseText(kMixId, u"-0"), 0.0);
    EXPECT_FALSE(std::signbit(*parseText(kMixId, u"-0")));
}

TEST(ParameterStore, PullTakesOverPublishedValuesOnce) {
    ParameterStore store;
    ProcessorParams params;
    // A fresh store and fresh params hold equal sequences, so there is nothing to take over.
    EXPECT_FALSE(store.pull(params)) << "nothing published yet";
    store.publish(kMixId, 0.25);
    EXPECT_TRUE(store.pull(params));
    EXPECT_EQ(params.current[kMixId], 0.25);
    // pull remembers the sequence it took over, and that is what makes the next call return false.
    EXPECT_EQ(params.seenSequence[kMixId], 2u);
    EXPECT_FALSE(store.pull(params)) << "an unchanged sequence is skipped";
}

// Decides who wins when host automation and a controller write meet. Automation reaches the audio
// copy at once, but it may not overwrite a shown value that the audio side has yet to pull.
TEST(ParameterStore, AutomationMirrorsIntoShownOnlyWithoutPendingWrite) {
    ParameterStore store;
    ProcessorParams params;
    // No write is pending here, so the value goes both to the audio copy and to what is shown.
    store.mirrorAutomation(kDecayId, 0.75, params);
    EXPECT_EQ(params.current[kDecayId], 0.75);
    EXPECT_EQ(store.shown(kDecayId), 0.75);

    store.publish(kDecayId, 0.1);  // not yet taken over
    store.mirrorAutomation(kDecayId, 0.9, params);
    EXPECT_EQ(params.current[kDecayId], 0.9);
    EXPECT_EQ(store.shown(kDecayId), 0.1) << "the pending controller write stays visible";
    EXPECT_EQ(store.value(kDecayId), 0.1);
    EXPECT_EQ(store.sequence(kDecayId), 2u) << "the audio side never writes sequence";
    // The pending write has not been lost: the next pull takes it over and 0.1 replaces the
    // automated 0.9.
    EXPECT_TRUE(store.pull(params));
    EXPECT_EQ(params.current[kDecayId], 0.1);
}

}  // namespace
}  // namespace lumeokit

/*
 * Tests how text typed for a knob becomes a normalized value from 0 to 1, which texts are refused
 * with nullopt, and which characters count as spaces. Readable numbers out of range are clamped;
 * refusal is for texts that are no finite decimal number in the knob's own unit. The last test
 * pins isWideSpace(), whose set is wider than the spaces allowed before the number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cwctype>
#include <optional>
#include <string>

#include "editor/knob_text_input.h"

namespace lumeokit {
namespace {

using namespace std::string_literals;

// Equals ln 6 / ln 24, which is where 3 s falls on a logarithmic scale from 0.5 s to 12 s.
constexpr double kDecayDefault = 0.5637914160289369;

struct TextCase {
    ControlIndex knob;
    std::u16string text;
    std::optional<double> expected;
};

// The unit is optional and ignores case, and the spaces around it may be wide ones. For the low
// cut, 141 Hz gives ln(141 / 20) / ln 50, about 0.499, while 10 and 20000 clamp to 0 and 1.
TEST(KnobTextInput, ReadsNumbersInTheKnobsOwnUnits) {
    const TextCase cases[] = {
        {kControlDecay, u" 3 s ", kDecayDefault},
        {kControlDecay, u"3s", kDecayDefault},
        {kControlDecay, u"\t\n\v\f\r 3 s\t", kDecayDefault},
        {kControlDecay, u"3\u00A0s\u3000", kDecayDefault},  // wide spaces between and after
        {kControlDecay, u"12.5S", 1.0},
        {kControlDecay, u"0.1", 0.0},
        {kControlDecay, u"12", 1.0},
        {kControlMix, u"50", 0.5},
        {kControlMix, u"50 %", 0.5},
        {kControlMix, u"+25%", 0.25},
        {kControlMix, u"2.5e1", 0.25},
        {kControlMix, u"150", 1.0},
        {kControlMix, u"-5", 0.0},
        {kControlMix, u"1e-999", 0.0},  // underflows to 0 as the runtime reads it
        {kControlLowCut, u"141 hz", std::log(7.05) / kLn50},
        {kControlLowCut, u"141HZ", std::log(7.05) / kLn50},
        {kControlLowCut, u"20000", 1.0},
        {kControlLowCut, u"10", 0.0},
        {kControlLowCut, u"1000 Hz", 1.0},
    };
    for (const TextCase& c : cases) {
        const std::optional<double> n = normalizedFromKnobText(c.knob, c.text);
        // Fatal on purpose, since the next line dereferences the optional, which is undefined when
        // it is empty.
        ASSERT_TRUE(n.has_value()) << "knob " << c.knob << " case " << (&c - cases);
        EXPECT_NEAR(*n, *c.expected, 1e-15) << "knob " << c.knob << " case " << (&c - cases);
    }
}

// A number too large to represent is refused, unlike 150 % which clamps, and a tiny one such as
// 1e-999 is accepted as 0. A no-break space is fine after the number but not before it.
TEST(KnobTextInput, RefusesUnreadableTexts) {
    // The s suffix keeps the embedded nulls. Without it, u"3\0s" would end at the null, leaving
    // "3", which is a valid text, and the row would test something else.
    const TextCase cases[] = {
        {kControlMix, u"50 Hz", {}},   // another knob's unit
        {kControlDecay, u"3 %", {}},
        {kControlDecay, u"3 ss", {}},
        {kControlDecay, u"3 s s", {}},
        {kControlDecay, u"abc", {}},
        {kControlDecay, u"", {}},
        {kControlDecay, u"   ", {}},
        {kControlDecay, u"\u3000\u00A0", {}},
        {kControlDecay, u"s", {}},
        {kControlDecay, u".", {}},
        {kControlDecay, u"--3", {}},
        {kControlDecay, u"\u00A03", {}},  // the number reader skips only 9 to 13 and 32
        {kControlDecay, u"3\0s"s, {}},
        {kControlDecay, u"3 s\0"s, {}},
        {kControlDecay, u"\0 3"s, {}},
        {kControlMix, u"inf", {}},
        {kControlMix, u"-Infinity %", {}},
        {kControlMix, u"nan", {}},
        {kControlMix, u"nan(1)", {}},
        {kControlMix, u"1e999", {}},
        {kControlMix, u"0x1p99999", {}},
        {kControlMix, u"0x10", {}},  // typed numbers are decimal
        {kControlDecay, u"2,5 s", {}},
        {kControlLowCut, u"141 h z", {}},
        {kControlLowCut, u"141 \u0397z", {}},  // Greek capital eta looks like H
        {kControlUndo, u"3", {}},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(normalizedFromKnobText(c.knob, c.text), std::nullopt) << "case " << (&c - cases);
}

// On Windows the loop compares all 65536 code units with iswspace and stops at the first
// difference. Its counter is unsigned because a char16_t would wrap from 0xFFFF to 0 and never end
// the loop.
TEST(KnobTextInput, WideSpacesAreTheRuntimesSpaceCharacters) {
    for (char16_t c : {u'\t', u'\n', u'\v', u'\f', u'\r', u' ', u'\u00A0', u'\u1680', u'\u2000', u'\u200A',
                       u'\u2028', u'\u2029', u'\u202F', u'\u205F', u'\u3000'})
        EXPECT_TRUE(isWideSpace(c)) << int(c);
    // Near misses: control characters next to the accepted range, zero-width characters that look
    // like spacing, and a lone surrogate, which is no character by itself.
    for (char16_t c : {u'\0', u'\b', u'\u001C', u'\u0085', u'\u180E', u'\u200B', u'\uFEFF', u'a', u'\xD800'})
        EXPECT_FALSE(isWideSpace(c)) << int(c);
#if defined(_WIN32)
    // Under the Windows runtime the table is exactly its iswspace.
    for (unsigned c = 0; c <= 0xFFFF; ++c)
        ASSERT_EQ(isWideSpace(static_cast<char16_t>(c)), iswspace(static_cast<wint_t>(c)) != 0) << c;
#endif
}

}  // namespace
}  // namespace lumeokit

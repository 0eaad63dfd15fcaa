/*
 * Checks the number reader and writer behind the parameter texts by comparing them with the C
 * runtime: readNumber against wcstod and fixedText against snprintf. The runtime follows the
 * process locale, so those comparisons first assert the "C" locale. Other tests pin down where the
 * reader differs on purpose, and that a decimal comma locale changes nothing.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "support/decimal_comma_locale.h"
#include "plugin/number_text.h"

namespace lumeokit {
namespace {

// Cuts each UTF-16 unit down to a char, which is good enough for the ASCII texts shown in failure
// messages.
std::string narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// Decimal numbers are read as the C runtime's wcstod reads them in the "C" locale: what is consumed
// and the value, rounding, overflow and underflow included.
TEST(NumberText, ReadsDecimalNumbersAsTheCRuntimeDoes) {
    // Passing nullptr only queries the locale. In another one wcstod could read "1,5" as a whole
    // number with decimals and the expected values would be wrong.
    ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    const char16_t* texts[] = {u"3",       u"  -2.5e+3x", u"5.",     u".5",         u".",      u"1e",
                               u"1e+",     u"-",          u"--5",    u"+-5",        u"1e999",  u"1e-999",
                               u"007",     u"1,5",        u"e5",     u"\t\n+7",     u"0.1",    u"2.675",
                               u"1e-320",  u"123456789012345678901234567890", u"4.9e-324", u"1.7976931348623157e308"};
    for (const char16_t* text : texts) {
        const std::u16string_view view(text);
        const std::wstring wide(view.begin(), view.end());
        wchar_t* end = nullptr;
        // For a text without a number, such as "-", wcstod leaves end at the start, so consumed
        // must be 0. Leading spaces do count: "  -2.5e+3x" consumes 9.
        const double expected = std::wcstod(wide.c_str(), &end);
        const ReadNumber read = readNumber(view);
        EXPECT_EQ(read.consumed, static_cast<size_t>(end - wide.c_str())) << narrow(view);
        // Exact equality, so a result that is one rounding step off fails. For 1e999 both sides
        // must be infinite.
        EXPECT_EQ(read.value, expected) << narrow(view);
    }
}

// Typed numbers are decimal: "0x10" is a 0 followed by text that is no unit, and words for infinity
// and NaN are no number at all.
TEST(NumberText, ReadsNoHexadecimalAndNoWords) {
    const struct {
        const char16_t* text;
        size_t consumed;
    } cases[] = {{u"0x10", 1}, {u"0X1F", 1}, {u"0x1p3", 1}, {u"0x", 1},  {u"inf", 0},
                 {u"-Infinity", 0}, {u"nan", 0},  {u"nan(1)", 0}, {u"1e5x", 3}};
    for (const auto& c : cases) {
        const ReadNumber read = readNumber(c.text);
        // Reading "1e5x" must still consume 3, so stopping at the x of "0x10" does not cost the
        // exponent.
        EXPECT_EQ(read.consumed, c.consumed) << narrow(c.text);
        EXPECT_TRUE(read.consumed == 0 || std::isfinite(read.value)) << narrow(c.text);
    }
}

// The digits of "%.*f" in the "C" locale, ties and large values included.
TEST(NumberText, FixedTextHasTheDigitsOfTheCRuntimesPrint) {
    ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    // 0.5, 2.5 and 0.125 are exact in binary and thus true ties at some precision. 2.675 only
    // looks like one, as its double lies just below.
    const double values[] = {0.0, 0.5, 1.5, 2.5, 0.125, 0.375, 2.675, 1.005, 99.95, 141.4213562373095,
                             1000.0, 12.0, -3.25, 1e20, 123456789.987654321, 0.045, 1e-7};
    for (double v : values)
        for (int decimals = 0; decimals <= 3; ++decimals) {
            char expected[400];
            std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
            EXPECT_EQ(narrow(fixedText(v, decimals)), expected) << v << " with " << decimals << " decimals";
        }
}

struct NumberTextUnderDecimalComma : lumeokit::host::DecimalCommaLocale {};

TEST_F(NumberTextUnderDecimalComma, KeepsThePoint) {
    EXPECT_EQ(fixedText(2.5, 2), u"2.50");
    EXPECT_EQ(fixedText(1234.5, 1), u"1234.5") << "no grouping either";
    // The reader stops before the space and leaves the unit to its caller, so 3 characters are
    // consumed.
    const ReadNumber point = readNumber(u"2.5 s");
    EXPECT_EQ(point.value, 2.5);
    EXPECT_EQ(point.consumed, 3u);
    // The comma ends the number: the value is 2 with 1 character consumed, and the caller can see
    // that ",5" is left over.
    const ReadNumber comma = readNumber(u"2,5");
    EXPECT_EQ(comma.value, 2.0);
    EXPECT_EQ(comma.consumed, 1u);
}

TEST(NumberText, AsciiCaseAndSpaces) {
    EXPECT_TRUE(equalsIgnoringAsciiCase(u"hZ", u"Hz"));
    EXPECT_FALSE(equalsIgnoringAsciiCase(u"H", u"Hz"));
    // The letter looks like an H but is U+0397, so folding must not reach beyond ASCII.
    EXPECT_FALSE(equalsIgnoringAsciiCase(u"\u0397z", u"Hz")) << "Greek capital eta is no H";
    for (char16_t c : {u'\t', u'\n', u'\v', u'\f', u'\r', u' '}) EXPECT_TRUE(isAsciiSpace(c)) << int(c);
    // No-break and ideographic spaces are not ASCII, so they do not count here.
    for (char16_t c : {u'\0', u'\b', u'\u00A0', u'\u3000', u'a'}) EXPECT_FALSE(isAsciiSpace(c)) << int(c);
}

}  // namespace
}  // namespace lumeokit

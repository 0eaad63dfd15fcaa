// The numbers users read and type, with "." as the decimal point whatever the process locale (a
// host may set a German one for its whole process): fixed-point texts with the digits of the C
// runtime's formatted print in the "C" locale, and the decimal reading of typed numbers. Parameter
// texts, the editor's value texts and text typed by assistive technology all go through here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumeokit {

// value with `decimals` digits after the point, rounded as "%.*f" rounds.
std::u16string fixedText(double value, int decimals);

// The decimal number at the start of text: leading 9 to 13 and 32, an optional sign, digits with an
// optional point and more digits, then an optional exponent that counts only when it has digits.
// No hexadecimal and no words ("inf", "nan"). consumed is 0 when no number starts there; an
// overflowing number reads as infinity, an underflowing one as 0.
struct ReadNumber {
    double value = 0.0;
    size_t consumed = 0;
};
ReadNumber readNumber(std::u16string_view text);

// Tab, line feed, vertical tab, form feed, carriage return and space.
bool isAsciiSpace(char16_t c);
// Units and words are ASCII: compared without regard to the locale's case rules.
bool equalsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

}  // namespace lumeokit

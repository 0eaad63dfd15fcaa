/*
 * Turns typed text into a knob's normalized value: it trims the text, reads a number at its start,
 * accepts nothing but the knob's own unit after it and converts the number through the parameter's
 * table entry. A text that fails on the way gives nullopt.
 */
#include "knob_text_input.h"

#include <cmath>

namespace lumeokit {

bool isWideSpace(char16_t c) {
    return isAsciiSpace(c) || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u16string_view knobUnit(ControlIndex knob) { return kParameters[kControlToParam[knob]].unit; }

std::optional<double> normalizedFromKnobText(ControlIndex knob, std::u16string_view text) {
    if (knob < kControlDecay || knob > kControlLowCut) return std::nullopt;
    size_t end = text.size();
    while (end > 0 && isWideSpace(text[end - 1])) --end;
    if (end == 0) return std::nullopt;
    size_t begin = 0;
    while (isAsciiSpace(text[begin])) ++begin;  // stops at the last character at the latest
    text = text.substr(begin, end - begin);
    if (text.find(u'\0') != std::u16string_view::npos) return std::nullopt;

    const ReadNumber number = readNumber(text);
    if (number.consumed == 0 || !std::isfinite(number.value)) return std::nullopt;
    // For a knob in Hz, "141 hz" reads 141, skips the space and matches the unit whatever its
    // case; "141" alone passes too, "141 %" does not.
    size_t unit = number.consumed;
    while (unit < text.size() && isWideSpace(text[unit])) ++unit;
    if (unit < text.size() && !equalsIgnoringAsciiCase(text.substr(unit), knobUnit(knob))) return std::nullopt;
    return normalizedOf(kParameters[kControlToParam[knob]], number.value);
}

}  // namespace lumeokit

// Text an accessibility client types into a knob: arbitrary UTF-16 units for each knob (and for
// indexes that are no knob). An accepted text gives a finite normalized value in range. The
// number reader is compared with the C library's wcstod in the "C" locale on every text of ASCII
// characters that wcstod cannot read as hexadecimal, infinity or NaN (typed numbers are decimal).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "editor/knob_text_input.h"

using namespace lumeokit;

namespace {

void require(bool condition, const char* what, const std::u16string& text) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s; text:", what);
    for (char16_t c : text) std::fprintf(stderr, " %04x", static_cast<unsigned>(c));
    std::fprintf(stderr, "\n");
    std::abort();
}

bool sameNumber(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

void compareWithWcstod(const std::u16string& text) {
    for (char16_t c : text)
        if (c == 0 || c >= 0x80 || std::strchr("xXiInN", static_cast<char>(c))) return;
    const std::wstring wide(text.begin(), text.end());
    wchar_t* end = nullptr;
    const double expected = std::wcstod(wide.c_str(), &end);
    const size_t consumed = static_cast<size_t>(end - wide.c_str());
    const ReadNumber read = readNumber(text);
    require(read.consumed == consumed, "readNumber stops elsewhere than wcstod", text);
    if (consumed > 0) require(sameNumber(read.value, expected), "readNumber reads another value than wcstod", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const ControlIndex knob = static_cast<ControlIndex>(data[0] % 5) - 1;  // -1 to 3: knobs are 0 to 2
    std::u16string text;
    for (size_t i = 1; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));

    compareWithWcstod(text);
    const std::optional<double> n = normalizedFromKnobText(knob, text);
    if (knob < kControlDecay || knob > kControlLowCut) {
        require(!n, "a value for a control that is no knob", text);
        return 0;
    }
    if (n) require(std::isfinite(*n) && *n >= 0.0 && *n <= 1.0, "a typed value outside [0, 1]", text);
    return 0;
}

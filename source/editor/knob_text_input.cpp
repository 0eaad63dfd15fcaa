#include "knob_text_input.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace lumeokit {

namespace {

bool isAsciiSpace(char16_t c) { return c == 32 || (c >= 9 && c <= 13); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isHexDigit(char16_t c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
char16_t lowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool equalsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

bool startsWithWord(std::u16string_view text, size_t at, std::u16string_view word) {
    return text.size() - at >= word.size() && equalsIgnoringAsciiCase(text.substr(at, word.size()), word);
}

// Digits, an optional point with more digits, then an optional exponent that counts only when it has
// digits. The mantissa's order of magnitude (in digits of its base) tells overflow from underflow.
struct Mantissa {
    size_t end = 0;
    bool hasDigits = false;
    long long order = 0;
    long long exponent = 0;
};

Mantissa scanMantissa(std::u16string_view text, size_t at, bool hex) {
    const auto digit = hex ? isHexDigit : isDigit;
    Mantissa m;
    size_t i = at;
    long long integerDigits = 0, zerosAfterPoint = 0;
    bool significant = false;
    for (; i < text.size() && digit(text[i]); ++i) {
        m.hasDigits = true;
        if (text[i] != u'0') significant = true;
        if (significant) ++integerDigits;
    }
    if (i < text.size() && text[i] == u'.') {
        size_t j = i + 1;
        for (; j < text.size() && digit(text[j]); ++j) {
            m.hasDigits = true;
            if (!significant && text[j] == u'0') ++zerosAfterPoint;
            else significant = true;
        }
        if (m.hasDigits) i = j;
    }
    if (!m.hasDigits) return m;
    m.order = integerDigits > 0 ? integerDigits : -zerosAfterPoint;
    const char16_t mark = hex ? u'p' : u'e';
    if (i < text.size() && lowerAscii(text[i]) == mark) {
        size_t j = i + 1;
        const bool negative = j < text.size() && text[j] == u'-';
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ++j;
        if (j < text.size() && isDigit(text[j])) {
            long long e = 0;
            for (; j < text.size() && isDigit(text[j]); ++j) e = e < 100000 ? e * 10 + (text[j] - u'0') : e;
            m.exponent = negative ? -e : e;
            i = j;
        }
    }
    m.end = i;
    return m;
}

// The scanned characters are all ASCII; from_chars reads them without regard to the locale.
double convert(std::u16string_view span, const Mantissa& m, bool hex) {
    const std::string ascii(span.begin(), span.end());
    double value = 0.0;
    const auto [ptr, error] =
        std::from_chars(ascii.data(), ascii.data() + ascii.size(), value,
                        hex ? std::chars_format::hex : std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        const long long magnitude = hex ? 4 * m.order + m.exponent : m.order + m.exponent;
        return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
}

}  // namespace

bool isWideSpace(char16_t c) {
    return isAsciiSpace(c) || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

ReadNumber readNumber(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && isAsciiSpace(text[i])) ++i;
    double sign = 1.0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') sign = -1.0;
        ++i;
    }
    if (i + 1 < text.size() && text[i] == u'0' && lowerAscii(text[i + 1]) == u'x') {
        const Mantissa m = scanMantissa(text, i + 2, true);
        if (m.hasDigits) return {sign * convert(text.substr(i + 2, m.end - i - 2), m, true), m.end};
    }
    const Mantissa m = scanMantissa(text, i, false);
    if (m.hasDigits) return {sign * convert(text.substr(i, m.end - i), m, false), m.end};
    if (startsWithWord(text, i, u"infinity")) return {sign * std::numeric_limits<double>::infinity(), i + 8};
    if (startsWithWord(text, i, u"inf")) return {sign * std::numeric_limits<double>::infinity(), i + 3};
    if (startsWithWord(text, i, u"nan")) {
        size_t end = i + 3;
        if (end < text.size() && text[end] == u'(') {
            size_t j = end + 1;
            while (j < text.size() && (isHexDigit(text[j]) || (text[j] >= u'g' && text[j] <= u'z') ||
                                       (text[j] >= u'G' && text[j] <= u'Z') || text[j] == u'_'))
                ++j;
            if (j < text.size() && text[j] == u')') end = j + 1;
        }
        return {std::numeric_limits<double>::quiet_NaN(), end};
    }
    return {};
}

std::u16string_view knobUnit(ControlIndex knob) {
    switch (knob) {
        case kControlDecay: return u"s";
        case kControlMix: return u"%";
        default: return u"Hz";
    }
}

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
    size_t unit = number.consumed;
    while (unit < text.size() && isWideSpace(text[unit])) ++unit;
    if (unit < text.size() && !equalsIgnoringAsciiCase(text.substr(unit), knobUnit(knob))) return std::nullopt;

    const double v = number.value;
    double n = 0.0;
    switch (knob) {
        case kControlDecay: n = std::log(2.0 * std::fmin(std::fmax(v, 0.5), 12.0)) / kLn24; break;
        case kControlMix: n = v / 100.0; break;
        default: n = std::log(std::fmin(std::fmax(v, 20.0), 1000.0) / 20.0) / kLn50; break;
    }
    return safeNormalized(n);
}

}  // namespace lumeokit

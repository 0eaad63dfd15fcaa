/*
 * Prints and reads decimal numbers as UTF-16 text around printFixed and readDecimal, which work on
 * plain chars. Reading takes three steps: readNumber skips spaces and the sign, scanMantissa finds
 * how far the number reaches, and convert hands on just that span. The scan settles the accepted
 * syntax first, so readDecimal is given no sign in front, no hexadecimal and no words.
 */
#include "number_text.h"

#include <limits>

#include "c_locale_conversion.h"

namespace lumeokit {

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
char16_t lowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Digits, an optional point with more digits, then an optional exponent. The order of magnitude of
// the digits tells overflow from underflow when the value does not fit a double.
struct Mantissa {
    size_t end = 0;
    bool hasDigits = false;
    long long order = 0;
    long long exponent = 0;
};

Mantissa scanMantissa(std::u16string_view text, size_t at) {
    Mantissa m;
    size_t i = at;
    long long integerDigits = 0, zerosAfterPoint = 0;
    bool significant = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        m.hasDigits = true;
        if (text[i] != u'0') significant = true;
        if (significant) ++integerDigits;
    }
    if (i < text.size() && text[i] == u'.') {
        size_t j = i + 1;
        for (; j < text.size() && isDigit(text[j]); ++j) {
            m.hasDigits = true;
            if (!significant && text[j] == u'0') ++zerosAfterPoint;
            else significant = true;
        }
        // A point counts with digits on either side, as in "5." or ".5"; alone it is not a number.
        if (m.hasDigits) i = j;
    }
    if (!m.hasDigits) return m;
    // Leading zeros do not raise the order: "007" has order 1, "0.0012" has order -2.
    m.order = integerDigits > 0 ? integerDigits : -zerosAfterPoint;
    if (i < text.size() && lowerAscii(text[i]) == u'e') {
        size_t j = i + 1;
        const bool negative = j < text.size() && text[j] == u'-';
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ++j;
        // Without a digit here i stays before the e, so "3e" ends after the 3 and the e is left to
        // the caller.
        if (j < text.size() && isDigit(text[j])) {
            long long e = 0;
            // e stops growing once it reaches 100000, so it stays below 1000000 and cannot
            // overflow, while the remaining digits are still consumed.
            for (; j < text.size() && isDigit(text[j]); ++j) e = e < 100000 ? e * 10 + (text[j] - u'0') : e;
            m.exponent = negative ? -e : e;
            i = j;
        }
    }
    m.end = i;
    return m;
}

// The scanned characters are all ASCII.
double convert(std::u16string_view span, const Mantissa& m) {
    const std::optional<double> value = readDecimal(std::string(span.begin(), span.end()));
    // 1e400 has order 1 and exponent 400, a positive sum, and becomes infinity; 0.001e-400 has -2
    // and -400 and becomes 0.
    if (!value) return m.order + m.exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return *value;
}

}  // namespace

std::u16string fixedText(double value, int decimals) {
    // The largest double has 309 digits before the point; the texts ask for a few after it.
    char digits[400];
    char* const end = printFixed(value, decimals, digits, digits + sizeof digits);
    if (!end) return {};
    return std::u16string(digits, end);
}

ReadNumber readNumber(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && isAsciiSpace(text[i])) ++i;
    double sign = 1.0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') sign = -1.0;
        ++i;
    }
    const Mantissa m = scanMantissa(text, i);
    if (!m.hasDigits) return {};
    // end counts from the start of text, so consumed includes the skipped spaces and the sign: "
    // -3 s" gives -3 with 3 consumed.
    return {sign * convert(text.substr(i, m.end - i), m), m.end};
}

bool isAsciiSpace(char16_t c) { return c == 32 || (c >= 9 && c <= 13); }

bool equalsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

}  // namespace lumeokit

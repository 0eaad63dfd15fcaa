// Windows: the C++ library's conversions, which know no locale and round correctly, as glibc's
// printf and strtod do; the system C runtime's printf rounds exact ties otherwise.
#include <charconv>

#include "plugin/c_locale_conversion.h"

namespace lumeokit {

char* printFixed(double value, int decimals, char* first, char* last) {
    const auto [end, error] = std::to_chars(first, last, value, std::chars_format::fixed, decimals);
    return error == std::errc() ? end : nullptr;
}

std::optional<double> readDecimal(const std::string& ascii) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error == std::errc::result_out_of_range) return std::nullopt;
    return value;
}

}  // namespace lumeokit

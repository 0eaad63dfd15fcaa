// Linux: glibc's printf and strtod in a "C" locale object; glibc's printf has no locale argument,
// so the calling thread takes that locale for the call.
#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "plugin/c_locale_conversion.h"

namespace lumeokit {
namespace {

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

}  // namespace

char* printFixed(double value, int decimals, char* first, char* last) {
    const locale_t previous = uselocale(cLocale());
    const int length = std::snprintf(first, static_cast<size_t>(last - first), "%.*f", decimals, value);
    uselocale(previous);
    if (length < 0 || length >= last - first) return nullptr;
    return first + length;
}

std::optional<double> readDecimal(const std::string& ascii) {
    errno = 0;
    const double value = strtod_l(ascii.c_str(), nullptr, cLocale());
    if (errno == ERANGE && (value == 0.0 || std::isinf(value))) return std::nullopt;
    return value;
}

}  // namespace lumeokit

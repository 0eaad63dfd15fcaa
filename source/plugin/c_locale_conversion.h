// The C runtime's conversions between doubles and ASCII decimal texts as they are in the "C"
// locale, whatever locale the process or the calling thread has set.
#pragma once

#include <optional>
#include <string>

namespace lumeokit {

// "%.*f" of value into [first, last); the end of the text, or nullptr when it does not fit.
char* printFixed(double value, int decimals, char* first, char* last);

// The nearest double to ascii (digits, an optional point and exponent, no sign), a subnormal one
// included; nothing when the number is beyond a double's range either way.
std::optional<double> readDecimal(const std::string& ascii);

}  // namespace lumeokit

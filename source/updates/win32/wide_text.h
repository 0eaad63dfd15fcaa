// The portable check's UTF-8 as the UTF-16 that WinHTTP speaks, and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvex::updates {

// An invalid sequence becomes U+FFFD.
std::wstring widen(std::string_view utf8);
// Nothing when the text holds a lone surrogate.
std::optional<std::string> narrow(std::wstring_view utf16);

}  // namespace orvex::updates

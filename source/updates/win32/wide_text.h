// ASCII byte strings as the UTF-16 text WinHTTP takes: each byte becomes one unit.
#pragma once

#include <string>
#include <string_view>

namespace orvex::updates {

inline std::wstring widenBytes(std::string_view bytes) {
  return std::wstring(bytes.begin(), bytes.end());
}

}  // namespace orvex::updates

// What an update response must declare before its body is read: JSON in UTF-8, no content
// encoding, and a length, if one is given, within the manifest limit.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "updates/platform.h"

namespace orvex::updates {

// Fixed header buffers, in bytes, terminator included.
inline constexpr size_t kContentTypeBufferBytes = 200;
inline constexpr size_t kContentEncodingBufferBytes = 64;
inline constexpr size_t kContentLengthBufferBytes = 48;

bool isJsonUtf8(const HeaderLookup& contentType);
bool isUnencoded(const HeaderLookup& contentEncoding);

struct DeclaredLength {
  bool acceptable = false;
  std::optional<size_t> bytes;  // none: the response gives no length
};
DeclaredLength declaredLength(const HeaderLookup& contentLength);

}  // namespace orvex::updates

// What an update response must declare before its body is read: JSON in UTF-8, no content
// encoding, a length, if one is given, within the manifest limit, and framing HTTP/1.1 accepts.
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
inline constexpr size_t kTransferEncodingBufferBytes = 64;

bool isJsonUtf8(const HeaderLookup& contentType);
bool isUnencoded(const HeaderLookup& contentEncoding);

struct DeclaredLength {
    bool acceptable = false;
    std::optional<size_t> bytes;  // none: the response gives no length
};
DeclaredLength declaredLength(const HeaderLookup& contentLength);

// No transfer coding but chunked, and none beside a Content-Length: RFC 9112 calls both together an
// error, the mark of a smuggled or split response.
bool isFramedSoundly(const HeaderLookup& contentLength, const HeaderLookup& transferEncoding);

}  // namespace orvex::updates

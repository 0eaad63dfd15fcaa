// Hard limits on a release manifest, enforced before any document is built from it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvex::updates {

inline constexpr size_t kMaxManifestBytes = 16384;
inline constexpr size_t kMaxDepth = 8;        // containers open at once, the outer object included
inline constexpr uint64_t kMaxMembers = 16;   // per object
inline constexpr uint64_t kMaxElements = 64;  // per array, scalars and containers alike
inline constexpr size_t kMaxTextBytes = 64;   // string values and member names, after unescaping
inline constexpr uint32_t kMaxVersionComponent = 999999999;

}  // namespace orvex::updates

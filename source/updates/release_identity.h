// The running release as the update check sees it, and the constant this build carries.
#pragma once

#include <compare>
#include <cstdint>
#include <string_view>

#include "product/product.h"

namespace orvex::updates {

// A release version (major, minor, patch) or an operating-system version (major, minor, build);
// compared lexicographically.
struct VersionTriple {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;

    friend constexpr auto operator<=>(const VersionTriple&, const VersionTriple&) = default;
};

struct ReleaseIdentity {
    std::string_view productId;
    VersionTriple version;
    uint32_t releaseSequence = 0;  // grows with every release; never 0
    bool isBeta = false;
};

inline constexpr ReleaseIdentity kThisRelease{lumeokit::product::kProductId,
                                              {LUMEO_VERSION_MAJOR, LUMEO_VERSION_MINOR, LUMEO_VERSION_PATCH},
                                              lumeokit::product::kReleaseSequence,
                                              false};

}  // namespace orvex::updates

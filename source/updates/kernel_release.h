// The running Linux kernel's version, read from its release text ("6.1.0-18-amd64"), as the
// operating-system version that a manifest's "min_os" is compared with.
#pragma once

#include <optional>
#include <string_view>

#include "updates/release_identity.h"

namespace orvex::updates {

// The leading "major[.minor[.patch]]" in decimal, missing parts 0; whatever follows (a
// distribution's suffix) is ignored. Nothing without a leading number or when a part exceeds
// 32 bits.
std::optional<VersionTriple> parseKernelRelease(std::string_view release);

}  // namespace orvex::updates

// The verdict on a downloaded release manifest: a pure function of the body, the running release
// and the platform it runs on.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "updates/release_identity.h"
#include "updates/update_status.h"

namespace orvex::updates {

struct PlatformIdentity {
    std::string_view osName;
    std::string_view formatName;
    std::string_view archName;
    VersionTriple osVersion;
};

// UpdateAvailable, UpToDate or Failed; any fault in the manifest, anywhere, and any exception
// inside give Failed.
UpdateStatus evaluateManifest(std::span<const uint8_t> body, const ReleaseIdentity& running,
                              const PlatformIdentity& platform) noexcept;

}  // namespace orvex::updates

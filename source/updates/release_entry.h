// One element of a manifest's "releases", checked against the release rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "updates/release_identity.h"

namespace orvex::updates {

struct ReleaseEntry {
    std::string os;
    std::string format;
    std::string arch;
    bool isBeta = false;
    uint32_t sequence = 0;
    VersionTriple version;
    VersionTriple minOs;
};

// Nothing when the element breaks any rule of a single release.
std::optional<ReleaseEntry> readReleaseEntry(const nlohmann::json& element);

}  // namespace orvex::updates

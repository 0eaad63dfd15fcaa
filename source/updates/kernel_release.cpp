#include "updates/kernel_release.h"

#include <array>
#include <cstdint>
#include <limits>

namespace orvex::updates {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Consumes the digits at the front of `text`; nothing when there are none or they exceed 32 bits.
std::optional<uint32_t> takeNumber(std::string_view& text) {
    if (text.empty() || !isDigit(text.front())) return std::nullopt;
    uint64_t value = 0;
    while (!text.empty() && isDigit(text.front())) {
        value = value * 10 + static_cast<uint64_t>(text.front() - '0');
        if (value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
        text.remove_prefix(1);
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

std::optional<VersionTriple> parseKernelRelease(std::string_view release) {
    std::array<uint32_t, 3> parts{};
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            // A part counts only as "." followed by a digit; anything else ends the version.
            if (release.size() < 2 || release[0] != '.' || !isDigit(release[1])) break;
            release.remove_prefix(1);
        }
        const std::optional<uint32_t> part = takeNumber(release);
        if (!part) return std::nullopt;
        parts[i] = *part;
    }
    return VersionTriple{parts[0], parts[1], parts[2]};
}

}  // namespace orvex::updates

/*
 * Turns one JSON element into a typed release entry, or into nothing at the first rule it breaks.
 * The exact member set is checked first, then each value's type and range, and last the rules that
 * tie values together: platform, channel and version. The small readers return an empty optional
 * instead of throwing, so a malformed value ends as a plain refusal.
 */
#include "updates/release_entry.h"

#include <array>
#include <limits>
#include <string_view>

#include "updates/manifest_limits.h"

namespace orvex::updates {

namespace {

constexpr std::array<std::string_view, 7> kReleaseMembers{"os",       "format",  "arch",  "channel",
                                                          "sequence", "version", "min_os"};
constexpr uint32_t kMaxU32 = std::numeric_limits<uint32_t>::max();

// Equal size plus the presence of all seven distinct names leaves no room for an extra member. It
// must run before the at() calls in readReleaseEntry, which throw on a missing name.
bool hasExactlyMembers(const nlohmann::json& object) {
    if (!object.is_object() || object.size() != kReleaseMembers.size()) return false;
    for (std::string_view name : kReleaseMembers) {
        if (!object.contains(name)) return false;
    }
    return true;
}

std::optional<std::string> readString(const nlohmann::json& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get_ref<const std::string&>();
}

std::optional<uint32_t> readUnsigned(const nlohmann::json& value, uint32_t highest) {
    // The parser stores only non-negative integers as unsigned, so -1, 1.0 and "1" all stop here.
    // Reading 64 bits before comparing keeps 4294967296 from wrapping to 0.
    if (!value.is_number_unsigned()) return std::nullopt;
    const uint64_t number = value.get<uint64_t>();
    if (number > highest) return std::nullopt;
    return static_cast<uint32_t>(number);
}

std::optional<VersionTriple> readTriple(const nlohmann::json& value, uint32_t highest) {
    // The length is settled before indexing, since operator[] on a const array does not check its
    // bounds.
    if (!value.is_array() || value.size() != 3) return std::nullopt;
    const auto first = readUnsigned(value[0], highest);
    const auto second = readUnsigned(value[1], highest);
    const auto third = readUnsigned(value[2], highest);
    if (!first || !second || !third) return std::nullopt;
    return VersionTriple{*first, *second, *third};
}

// Linux builds are VST 3 on x86_64 only, like the Windows ones.
bool isAllowedPlatform(const std::string& os, const std::string& format, const std::string& arch) {
    const bool macos = os == "macos";
    if (os != "windows" && os != "linux" && !macos) return false;
    if (format != "vst3" && !(format == "au" && macos)) return false;
    return arch == "x86_64" || (arch == "arm64" && macos);
}

}  // namespace

std::optional<ReleaseEntry> readReleaseEntry(const nlohmann::json& element) {
    if (!hasExactlyMembers(element)) return std::nullopt;
    const auto os = readString(element.at("os"));
    const auto format = readString(element.at("format"));
    const auto arch = readString(element.at("arch"));
    const auto channel = readString(element.at("channel"));
    const auto sequence = readUnsigned(element.at("sequence"), kMaxU32);
    const auto version = readTriple(element.at("version"), kMaxVersionComponent);
    const auto minOs = readTriple(element.at("min_os"), kMaxU32);
    if (!os || !format || !arch || !channel || !sequence || !version || !minOs) return std::nullopt;
    if (!isAllowedPlatform(*os, *format, *arch) || *sequence == 0) return std::nullopt;
    if (*channel != "stable" && *channel != "beta") return std::nullopt;
    // The two sides must agree: beta 1.2.0 gives true against false and is refused, as is stable
    // 0.9.0 with false against true.
    const bool isBeta = *channel == "beta";
    // Beta releases are numbered 0.x.y, stable ones from 1.0.0 on.
    if (isBeta != (version->major == 0)) return std::nullopt;
    return ReleaseEntry{*os, *format, *arch, isBeta, *sequence, *version, *minOs};
}

}  // namespace orvex::updates

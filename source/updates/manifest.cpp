/*
 * Judges a manifest in stages, each a gate for the next: checks on the raw bytes, a streaming pass
 * through Guard that builds no document, the full parse, the top-level members, then the releases
 * one by one. Selection gathers what the releases say about the running build, and its verdict is
 * asked for only once all of them are accepted, since one bad entry fails the whole manifest. No
 * state outlives a call, and an exception ends as Failed.
 */
#include "updates/manifest.h"

#include <algorithm>
#include <set>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "updates/guard.h"
#include "updates/manifest_limits.h"
#include "updates/product_id.h"
#include "updates/release_entry.h"

namespace orvex::updates {

namespace {

constexpr uint8_t kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};

bool passesEnvelope(std::span<const uint8_t> body, const ReleaseIdentity& running) {
    if (body.empty() || body.size() > kMaxManifestBytes) return false;
    // The parser takes a zero byte for the end of input, so anything after one would go unread.
    if (std::find(body.begin(), body.end(), uint8_t{0}) != body.end()) return false;
    // The parser would silently skip this mark, so it has to be refused here.
    if (body.size() >= 3 && std::equal(body.begin(), body.begin() + 3, kByteOrderMark)) return false;
    return isValidProductId(running.productId) && running.releaseSequence != 0;
}

bool passesStructure(std::span<const uint8_t> body) {
    Guard guard;
    return nlohmann::json::sax_parse(body.begin(), body.end(), &guard, nlohmann::json::input_format_t::json,
                                     /*strict=*/true, /*ignore_comments=*/false);
}

bool passesTopLevel(const nlohmann::json& document, const ReleaseIdentity& running) {
    // Exactly three members, so an extra one fails the manifest even beside the required three.
    if (!document.is_object() || document.size() != 3) return false;
    if (!document.contains("schema") || !document.contains("product") || !document.contains("releases")) {
        return false;
    }
    const nlohmann::json& schema = document.at("schema");
    const nlohmann::json& product = document.at("product");
    // The type is tested before the value is read: 1.0 and "1" both fail.
    return schema.is_number_unsigned() && schema.get<uint64_t>() == 1 && product.is_string() &&
           product.get_ref<const std::string&>() == running.productId && document.at("releases").is_array();
}

// What the releases listed for this platform and channel say about the running one.
class Selection {
public:
    Selection(const ReleaseIdentity& running, const PlatformIdentity& platform)
        : running_(running), platform_(platform) {}

    // False when the release is invalid, repeats another or contradicts the running build.
    bool take(const nlohmann::json& element) {
        const auto release = readReleaseEntry(element);
        // Comes before the platform filter, so a bad or repeated entry for another system fails
        // the manifest too.
        if (!release || !isFirstOfItsKind(*release)) return false;
        if (release->os != platform_.osName || release->format != platform_.formatName ||
            release->arch != platform_.archName) {
            return true;
        }
        // A stable build passes over betas; a beta build weighs both channels.
        if (release->isBeta && !running_.isBeta) return true;
        const bool runsHere = platform_.osVersion >= release->minOs;
        if (release->sequence == running_.releaseSequence) {
            // One sequence number must mean one release, so a different version or channel under
            // the running number is a contradiction.
            if (release->isBeta != running_.isBeta || release->version != running_.version) return false;
            currentSupported_ = runsHere;
        } else if (release->sequence > running_.releaseSequence) {
            if (runsHere) {
                newestSequence_ = std::max(newestSequence_, release->sequence);
            } else {
                newerNeedsNewerOs_ = true;
            }
        }
        return true;
    }

    // With 5 running, a usable 6 gives UpdateAvailable even if 7 needs a newer system; without
    // that 6, the 7 turns UpToDate into Failed.
    UpdateStatus verdict() const {
        if (newestSequence_ != 0) return UpdateStatus::UpdateAvailable;
        if (currentSupported_ && !newerNeedsNewerOs_) return UpdateStatus::UpToDate;
        return UpdateStatus::Failed;
    }

private:
    // Allows one release per platform and channel, and one per platform and sequence, so a beta
    // and a stable release cannot share a number.
    bool isFirstOfItsKind(const ReleaseEntry& release) {
        const bool newChannel = channelKeys_.emplace(release.os, release.format, release.arch, release.isBeta).second;
        const bool newSequence =
            sequenceKeys_.emplace(release.os, release.format, release.arch, release.sequence).second;
        return newChannel && newSequence;
    }

    const ReleaseIdentity& running_;
    const PlatformIdentity& platform_;
    // 0 means none found: a stored sequence exceeds the running one, which is never 0.
    uint32_t newestSequence_ = 0;
    bool currentSupported_ = false;
    bool newerNeedsNewerOs_ = false;
    std::set<std::tuple<std::string, std::string, std::string, bool>> channelKeys_;
    std::set<std::tuple<std::string, std::string, std::string, uint32_t>> sequenceKeys_;
};

UpdateStatus judge(std::span<const uint8_t> body, const ReleaseIdentity& running, const PlatformIdentity& platform) {
    if (!passesEnvelope(body, running) || !passesStructure(body)) return UpdateStatus::Failed;
    const nlohmann::json document = nlohmann::json::parse(body.begin(), body.end(), nullptr,
                                                          /*allow_exceptions=*/true, /*ignore_comments=*/false);
    if (!passesTopLevel(document, running)) return UpdateStatus::Failed;
    Selection selection(running, platform);
    for (const nlohmann::json& element : document.at("releases")) {
        if (!selection.take(element)) return UpdateStatus::Failed;
    }
    return selection.verdict();
}

}  // namespace

UpdateStatus evaluateManifest(std::span<const uint8_t> body, const ReleaseIdentity& running,
                              const PlatformIdentity& platform) noexcept {
    try {
        return judge(body, running, platform);
    } catch (...) {
        // Library and allocation failures alike leave no verdict.
        return UpdateStatus::Failed;
    }
}

}  // namespace orvex::updates

/*
 * Runs a check from request to verdict under one deadline. The constructor fixes the deadline and
 * makes the request; run() sends it, tests status and headers, reads the body and hands it to
 * evaluateManifest(), and a failure at any step before that ends in Failed. The job passes itself
 * to send() and readBody() as their budget, so a cancelled or late check shows up there as
 * remainingMs() of 0.
 */
#include "updates/job.h"

#include "updates/manifest.h"
#include "updates/response_body.h"
#include "updates/response_rules.h"

namespace orvex::updates {

namespace {

constexpr int64_t kNsPerMs = 1'000'000;
constexpr uint32_t kHttpOk = 200;

// Windows releases already installed read the shared manifest and fail all of it on any "os" they
// do not know, so every other system reads a manifest of its own, one path segment further down.
std::string manifestPath(std::string_view osName, std::string_view productId) {
    // For product lumeo this gives /updates/v1/lumeo.json on windows and
    // /updates/v1/linux/lumeo.json for an osName of linux.
    const std::string folder = osName == "windows" ? "" : std::string(osName) + "/";
    return "/updates/v1/" + folder + std::string(productId) + ".json";
}

}  // namespace

// Members initialise in the order the header declares them, and request_ reads productId, so
// productId must stay declared before it.
Session::Job::Job(const ReleaseIdentity& release, const Platform& platform)
    : productId(release.productId),
      version(release.version),
      releaseSequence(release.releaseSequence),
      isBeta(release.isBeta),
      deadline(platform.clock().nowNs() + kCheckBudget),
      platform_(platform),
      request_(platform.transport().request(manifestPath(platform.os().osName(), productId))) {}

void Session::Job::addRef() { references_.fetch_add(1, std::memory_order_relaxed); }

void Session::Job::release() {
    // Whoever deletes must first see the other owner's writes, hence acquire and release; addRef()
    // needs no ordering, as its caller already holds a reference.
    if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

int32_t Session::Job::remainingMs() const {
    if (cancelled.load(std::memory_order_relaxed)) return 0;
    const int64_t left = deadline - platform_.clock().nowNs();
    if (left <= 0) return 0;
    // Rounded up, so that 1 ns left is 1 ms and 0 is returned only when cancelled or out of time.
    return static_cast<int32_t>((left + kNsPerMs - 1) / kNsPerMs);
}

bool Session::Job::withinBudget() const { return remainingMs() > 0; }

UpdateStatus Session::Job::run() {
    if (!withinBudget() || !request_) return UpdateStatus::Failed;
    const OsInfo& os = platform_.os();
    const std::optional<VersionTriple> osVersion = os.osVersion();
    // Settled before sending, so that no request goes out without a version to compare.
    if (!osVersion) return UpdateStatus::Failed;
    const std::unique_ptr<Exchange> exchange = request_->send(*this);
    if (!exchange || remainingMs() <= 0) return UpdateStatus::Failed;
    if (exchange->statusCode() != kHttpOk) return UpdateStatus::Failed;
    if (!isJsonUtf8(exchange->header(HeaderField::ContentType))) return UpdateStatus::Failed;
    if (!isUnencoded(exchange->header(HeaderField::ContentEncoding))) return UpdateStatus::Failed;
    const HeaderLookup contentLength = exchange->header(HeaderField::ContentLength);
    if (!isFramedSoundly(contentLength, exchange->header(HeaderField::TransferEncoding))) return UpdateStatus::Failed;
    const DeclaredLength length = declaredLength(contentLength);
    if (!length.acceptable) return UpdateStatus::Failed;
    const std::optional<std::vector<uint8_t>> body = readBody(*exchange, *this, length.bytes);
    if (!body) return UpdateStatus::Failed;
    const ReleaseIdentity running{productId, version, releaseSequence, isBeta};
    return evaluateManifest(*body, running, PlatformIdentity{os.osName(), "vst3", "x86_64", *osVersion});
}

}  // namespace orvex::updates

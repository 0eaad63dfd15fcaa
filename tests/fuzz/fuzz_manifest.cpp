// The manifest judgement with arbitrary bodies, for a stable and a beta build on two operating
// system versions. Whatever the body, the verdict is one of the three a finished check can have,
// the same every time (checked for one of them), and Failed for everything the envelope refuses before parsing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "updates/manifest.h"
#include "updates/manifest_limits.h"

using namespace orvex::updates;

namespace {

constexpr ReleaseIdentity kBuilds[] = {kThisRelease, {"lumeo", {0, 9, 0}, 8, true}};
constexpr PlatformIdentity kPlatforms[] = {{"windows", "vst3", "x86_64", {10, 0, 19045}},
                                           {"windows", "vst3", "x86_64", {6, 1, 7601}}};

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> body(data, size);
    const bool refusedUnread = size == 0 || size > kMaxManifestBytes || std::find(data, data + size, 0) != data + size ||
                               (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF);
    const UpdateStatus first = evaluateManifest(body, kBuilds[0], kPlatforms[0]);
    require(evaluateManifest(body, kBuilds[0], kPlatforms[0]) == first, "the verdict is not repeatable");
    for (const ReleaseIdentity& build : kBuilds) {
        for (const PlatformIdentity& platform : kPlatforms) {
            const UpdateStatus status = evaluateManifest(body, build, platform);
            require(status == UpdateStatus::UpdateAvailable || status == UpdateStatus::UpToDate ||
                        status == UpdateStatus::Failed,
                    "a verdict other than available, up to date or failed");
            require(!refusedUnread || status == UpdateStatus::Failed, "the envelope must refuse this body");
        }
    }
    return 0;
}

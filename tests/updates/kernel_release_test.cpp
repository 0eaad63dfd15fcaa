/*
 * Runs parseKernelRelease over a table of release strings and compares each result with a version
 * triple, or with nullopt where the text must be refused.
 */
#include <gtest/gtest.h>

#include "updates/kernel_release.h"

namespace orvex::updates {
namespace {

struct ReleaseText {
    const char* text;
    std::optional<VersionTriple> expected;
};

TEST(KernelRelease, LeadingVersionIsTakenAndTheRestIgnored) {
    // Missing parts count as zero, and an empty part ends the version: "6..1" gives 6.0.0, its 1
    // unread. 4294967295 still fits a part; one more, in the first or third, refuses the whole
    // string instead of wrapping.
    const ReleaseText cases[] = {
        {"6.1.0-18-amd64", VersionTriple{6, 1, 0}},
        {"5.15.133.1-microsoft-standard-WSL2", VersionTriple{5, 15, 133}},
        {"6.8.0-rc3", VersionTriple{6, 8, 0}},
        {"6.8", VersionTriple{6, 8, 0}},
        {"6", VersionTriple{6, 0, 0}},
        {"4.19.0+", VersionTriple{4, 19, 0}},
        {"6.", VersionTriple{6, 0, 0}},
        {"6.1.", VersionTriple{6, 1, 0}},
        {"6..1", VersionTriple{6, 0, 0}},
        {"4294967295.0.0", VersionTriple{4294967295, 0, 0}},
        {"6.1.4294967295", VersionTriple{6, 1, 4294967295}},
        {"4294967296.0.0", std::nullopt},
        {"6.1.4294967296", std::nullopt},
        {"6.1.99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-6.1.0", std::nullopt},
        {".6.1", std::nullopt},
        {"Linux 6.1.0", std::nullopt},
    };
    for (const ReleaseText& c : cases) EXPECT_EQ(parseKernelRelease(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace orvex::updates

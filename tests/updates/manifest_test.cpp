/*
 * Feeds manifest files to evaluateManifest and compares its verdict with tables of expectations. A
 * table row names a fixture, the verdict, and optionally the build and platform that ask; one
 * parameterised test body runs the rows of all tables, which are grouped by the kind of rule they
 * exercise. Two plain tests at the end vary the running release instead of the manifest. Failed
 * stands for every kind of refusal, so a row shows that a manifest was refused but not which rule
 * refused it.
 */
#include <gtest/gtest.h>

#include <string>

#include "fixture_file.h"
#include "updates/manifest.h"

namespace orvex::updates {
namespace {

// The last member is the system version that a release's minimum is held against. A minimum equal
// to it is met, as the min_os_equal rows show.
constexpr PlatformIdentity kWindows10{"windows", "vst3", "x86_64", {10, 0, 19045}};
constexpr PlatformIdentity kLinux61{"linux", "vst3", "x86_64", {6, 1, 0}};
constexpr ReleaseIdentity kStableBuild{"lumeo", {2, 0, 0}, 8, false};
constexpr ReleaseIdentity kBetaBuild{"lumeo", {0, 9, 0}, 8, true};
// One below the 8 of the other two builds, which makes this the build that newer_beta.json has an
// update for; kStableBuild gets UpToDate from the same file.
constexpr ReleaseIdentity kOlderBetaBuild{"lumeo", {0, 2, 0}, 7, true};
// Parentheses matter here: with braces, 64 and 'a' would become a string of two characters instead
// of 64 times 'a'. It is declared above kLongIdBuild because objects in one file are initialised
// in order, and that build takes its id from here.
const std::string kLongId(64, 'a');
const ReleaseIdentity kLongIdBuild{kLongId, {2, 0, 0}, 8, false};

// A row with two values is judged as kStableBuild on kWindows10. The members are filled by
// position, so a row that changes the platform has to name the build as well. The pointers own
// nothing and must point at objects that outlive the tests, such as the constants above.
struct ManifestCase {
    const char* fixture;
    UpdateStatus expected;
    const ReleaseIdentity* running = &kStableBuild;
    const PlatformIdentity* platform = &kWindows10;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ManifestCase. The build is not printed: the two newer_beta.json rows read alike and differ only
// in their index.
void PrintTo(const ManifestCase& c, std::ostream* os) { *os << c.fixture << " on " << c.platform->osName; }

class ManifestVerdict : public testing::TestWithParam<ManifestCase> {};

// Since Failed carries no reason, a new fixture should differ from an accepted one in a single
// point; otherwise its row can pass because of some other rule.
TEST_P(ManifestVerdict, MatchesExpectation) {
    const ManifestCase& c = GetParam();
    const auto body = readFixture(std::string("manifest/") + c.fixture);
    EXPECT_EQ(evaluateManifest(body, *c.running, *c.platform), c.expected);
}

using enum UpdateStatus;

// The padded pair marks the size limit: a body of 16384 bytes is still judged, and one byte more
// gets no verdict. Whitespace around the value is accepted, while a byte order mark, comments,
// trailing commas or a second value spoil the whole manifest.
INSTANTIATE_TEST_SUITE_P(
    Envelope, ManifestVerdict,
    testing::Values(ManifestCase{"up_to_date.json", UpToDate}, ManifestCase{"padded_to_16384.json", UpToDate},
                    ManifestCase{"padded_to_16385.json", Failed}, ManifestCase{"empty.json", Failed},
                    ManifestCase{"zero_byte.json", Failed}, ManifestCase{"byte_order_mark.json", Failed},
                    ManifestCase{"surrounding_whitespace.json", UpToDate}, ManifestCase{"trailing_value.json", Failed},
                    ManifestCase{"trailing_comma_object.json", Failed},
                    ManifestCase{"trailing_comma_array.json", Failed}, ManifestCase{"line_comment.json", Failed},
                    ManifestCase{"block_comment.json", Failed}));

// A fault in a release that the build would not choose still fails the manifest, as the
// other_release rows show. Strings may have up to 64 bytes, and the escaped spellings get the same
// verdicts as the plain ones, so it is the decoded length that counts.
INSTANTIATE_TEST_SUITE_P(
    Structure, ManifestVerdict,
    testing::Values(ManifestCase{"null_in_other_release.json", Failed}, ManifestCase{"true_value.json", Failed},
                    ManifestCase{"false_value.json", Failed}, ManifestCase{"negative_in_other_release.json", Failed},
                    ManifestCase{"negative_zero.json", Failed}, ManifestCase{"number_beyond_64_bits.json", Failed},
                    ManifestCase{"duplicate_top_name.json", Failed},
                    ManifestCase{"duplicate_release_name.json", Failed},
                    ManifestCase{"product_64_bytes.json", UpToDate, &kLongIdBuild},
                    ManifestCase{"product_64_bytes_escaped.json", UpToDate, &kLongIdBuild},
                    ManifestCase{"product_65_bytes.json", Failed, &kLongIdBuild},
                    ManifestCase{"product_65_bytes_escaped.json", Failed, &kLongIdBuild},
                    ManifestCase{"string_65_bytes_other_release.json", Failed},
                    ManifestCase{"escaped_zero_byte.json", Failed}));

// The product has to equal the build's id exactly: another case, a longer or a shorter name all
// fail. An empty list of releases is a failure too, not a sign that the build is up to date.
INSTANTIATE_TEST_SUITE_P(
    TopLevel, ManifestVerdict,
    testing::Values(ManifestCase{"schema_float.json", Failed}, ManifestCase{"schema_exponent.json", Failed},
                    ManifestCase{"schema_two.json", Failed}, ManifestCase{"schema_string.json", Failed},
                    ManifestCase{"extra_top_member.json", Failed}, ManifestCase{"missing_top_member.json", Failed},
                    ManifestCase{"top_level_array.json", Failed}, ManifestCase{"product_differs_in_case.json", Failed},
                    ManifestCase{"product_longer.json", Failed}, ManifestCase{"product_shorter.json", Failed},
                    ManifestCase{"empty_releases.json", Failed}));

// A valid release for another platform is skipped, but an unsupported combination such as Windows
// on arm64 fails the whole manifest. Number limits come in pairs: 999999999 passes for a version
// component and 1000000000 does not; minimum system components and sequences end at 4294967295,
// the largest 32-bit value. Channel and version are tied, so a stable 0.x or a beta 2.x is
// refused.
INSTANTIATE_TEST_SUITE_P(
    ReleaseRules, ManifestVerdict,
    testing::Values(ManifestCase{"extra_release_member.json", Failed},
                    ManifestCase{"missing_release_member.json", Failed},
                    ManifestCase{"macos_au_arm64_skipped.json", UpToDate}, ManifestCase{"windows_arm64.json", Failed},
                    ManifestCase{"windows_au.json", Failed}, ManifestCase{"os_in_capitals.json", Failed},
                    ManifestCase{"unknown_channel.json", Failed}, ManifestCase{"version_two_components.json", Failed},
                    ManifestCase{"version_four_components.json", Failed},
                    ManifestCase{"version_component_999999999.json", UpToDate},
                    ManifestCase{"version_component_1000000000.json", Failed},
                    ManifestCase{"min_os_component_4294967295.json", UpToDate},
                    ManifestCase{"min_os_component_4294967296.json", Failed},
                    ManifestCase{"sequence_4294967295.json", UpToDate},
                    ManifestCase{"sequence_4294967296.json", Failed}, ManifestCase{"sequence_zero.json", Failed},
                    ManifestCase{"stable_major_zero.json", Failed}, ManifestCase{"beta_major_two.json", Failed},
                    ManifestCase{"duplicate_channel.json", Failed}, ManifestCase{"duplicate_sequence.json", Failed},
                    ManifestCase{"duplicate_channel_other_platform.json", Failed}));

// The running release must itself be listed, with its own version and channel, before UpToDate or
// UpdateAvailable can come out. That is why older_stable_beside_beta.json satisfies kBetaBuild but
// fails kStableBuild. A newer release that needs a newer system gives Failed, not UpToDate.
INSTANTIATE_TEST_SUITE_P(
    Selection, ManifestVerdict,
    testing::Values(
        ManifestCase{"running_needs_newer_os.json", Failed}, ManifestCase{"running_version_differs.json", Failed},
        ManifestCase{"running_listed_as_beta.json", Failed}, ManifestCase{"not_listed_for_this_platform.json", Failed},
        ManifestCase{"newer_available.json", UpdateAvailable}, ManifestCase{"newer_needs_newer_os.json", Failed},
        ManifestCase{"newer_min_os_equal.json", UpdateAvailable}, ManifestCase{"newer_beta.json", UpToDate},
        ManifestCase{"newer_beta.json", UpdateAvailable, &kOlderBetaBuild},
        ManifestCase{"older_stable_beside_beta.json", UpToDate, &kBetaBuild},
        ManifestCase{"older_stable_beside_beta.json", Failed},
        // The newer release the beta build would be offered needs a newer OS: no verdict.
        ManifestCase{"beta_listed_beside_newer_stable_for_newer_os.json", Failed, &kBetaBuild}));

// Linux releases are VST 3 on x86_64 only; every client validates them, only Linux selects them.
INSTANTIATE_TEST_SUITE_P(
    LinuxReleases, ManifestVerdict,
    testing::Values(ManifestCase{"up_to_date.json", Failed, &kStableBuild, &kLinux61},
                    ManifestCase{"linux_beside_windows.json", UpToDate, &kStableBuild, &kLinux61},
                    ManifestCase{"linux_beside_windows.json", UpToDate},
                    ManifestCase{"linux_newer_beside_windows.json", UpdateAvailable, &kStableBuild, &kLinux61},
                    ManifestCase{"linux_newer_beside_windows.json", UpToDate},
                    ManifestCase{"linux_newer_needs_newer_kernel.json", Failed, &kStableBuild, &kLinux61},
                    ManifestCase{"linux_newer_needs_newer_kernel.json", UpToDate},
                    ManifestCase{"linux_running_needs_newer_kernel.json", Failed, &kStableBuild, &kLinux61},
                    ManifestCase{"linux_min_os_equal.json", UpToDate, &kStableBuild, &kLinux61},
                    ManifestCase{"linux_arm64.json", Failed},
                    ManifestCase{"linux_arm64.json", Failed, &kStableBuild, &kLinux61},
                    ManifestCase{"linux_au.json", Failed},
                    ManifestCase{"linux_au.json", Failed, &kStableBuild, &kLinux61},
                    ManifestCase{"linux_in_capitals.json", Failed, &kStableBuild, &kLinux61},
                    ManifestCase{"duplicate_sequence_linux.json", Failed},
                    ManifestCase{"duplicate_sequence_linux.json", Failed, &kStableBuild, &kLinux61}));

TEST(ManifestRunningRelease, InvalidIdentityGetsNoVerdictFromAGoodManifest) {
    const auto body = readFixture("manifest/up_to_date.json");
    // Each identity departs from kStableBuild in one member: a zero in place of 8, a capital in
    // the id, and an empty id. The manifest is one that kStableBuild gets UpToDate from, so the
    // failure comes from the identity.
    for (const ReleaseIdentity running :
         {ReleaseIdentity{"lumeo", {2, 0, 0}, 0, false}, ReleaseIdentity{"Lumeo", {2, 0, 0}, 8, false},
          ReleaseIdentity{"", {2, 0, 0}, 8, false}}) {
        EXPECT_EQ(evaluateManifest(body, running, kWindows10), Failed) << running.productId;
    }
}

// Uses the identity compiled into the build instead of a constant from this file, so
// up_to_date.json has to list that release and must follow when kThisRelease changes.
TEST(ManifestRunningRelease, ThisBuildIsUpToDateWhenListed) {
    EXPECT_EQ(evaluateManifest(readFixture("manifest/up_to_date.json"), kThisRelease, kWindows10), UpToDate);
}

}  // namespace
}  // namespace orvex::updates

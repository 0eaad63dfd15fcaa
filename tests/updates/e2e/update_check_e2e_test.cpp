// The whole update check through the system's transport and worker against the local hosts that
// run_e2e.sh starts; LUMEO_E2E_DIR names their folder (ports, test CA).
#include <gtest/gtest.h>

#include <string>

#include "e2e/checks.h"
#include "updates/session.h"

namespace orvex::updates {
namespace {

using e2e::check;
using e2e::kUiCallLimit;
using e2e::loopbackPlatform;
using e2e::Outcome;
using e2e::readPorts;
using e2e::startWhenFree;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(UpdateCheckEndToEnd, EnvironmentIsThere) {
    ASSERT_FALSE(e2e::e2eDir().empty()) << "LUMEO_E2E_DIR is not set: run this test through run_e2e.sh";
    ASSERT_FALSE(readPorts().empty()) << "no local hosts are listening";
}

struct HostCase {
    const char* host;
    UpdateStatus expected;
};

void PrintTo(const HostCase& c, std::ostream* os) { *os << c.host; }

class UpdateHost : public ::testing::TestWithParam<HostCase> {};

TEST_P(UpdateHost, GivesTheVerdictWithinTheBudget) {
    const Outcome outcome = check(GetParam().host);
    EXPECT_EQ(outcome.status, GetParam().expected);
    EXPECT_LT(outcome.elapsed, 5s);
    EXPECT_LT(outcome.longestUiCall, kUiCallLimit);
}

// Not `using enum`: g++ 10, which builds the Linux release and this test beside it, lacks it.
constexpr UpdateStatus Idle = UpdateStatus::Idle, UpdateAvailable = UpdateStatus::UpdateAvailable,
                       UpToDate = UpdateStatus::UpToDate, Failed = UpdateStatus::Failed;

INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateHost,
    ::testing::Values(HostCase{"up_to_date", UpToDate}, HostCase{"update_available", UpdateAvailable},
                      HostCase{"needs_newer_os", Failed}, HostCase{"capitals_with_charset", UpToDate},
                      HostCase{"moved_301", Failed}, HostCase{"found_302", Failed}, HostCase{"gzip", Failed},
                      HostCase{"text_json", Failed}, HostCase{"latin1", Failed}, HostCase{"length_0", Failed},
                      HostCase{"length_16385", Failed}, HostCase{"length_mismatch", Failed},
                      HostCase{"unsized_16384_chunked", UpToDate}, HostCase{"unsized_16385_chunked", Failed},
                      HostCase{"unsized_16384_close", UpToDate}, HostCase{"unsized_16385_close", Failed},
                      HostCase{"two_content_types", Failed}, HostCase{"two_content_encodings", Failed},
                      HostCase{"two_content_lengths", Failed}, HostCase{"chunked_with_length", Failed},
                      HostCase{"http2_status_line", Failed}, HostCase{"untrusted", Failed},
                      HostCase{"wrong_name", Failed}),
    [](const auto& info) { return std::string(info.param.host); });

#if !defined(_WIN32)
// A body that only the connection's end delimits is whole only when TLS ends with close_notify;
// WinHTTP does not say how TLS ended.
INSTANTIATE_TEST_SUITE_P(Truncation, UpdateHost, ::testing::Values(HostCase{"unsized_cut", Failed}),
                         [](const auto& info) { return std::string(info.param.host); });
#endif

TEST(UpdateCheckEndToEnd, HostDrippingTheBodyFailsAtTheDeadlineAndTheWorkerGivesUpThere) {
    const Outcome outcome = check("drip");
    EXPECT_EQ(outcome.status, Failed);
    EXPECT_GE(outcome.elapsed, 4900ms);
    EXPECT_LT(outcome.elapsed, 6s);
    EXPECT_LT(outcome.longestUiCall, kUiCallLimit);

    // Every read was bounded by the time left, so the worker returns right after the deadline.
    Session next(loopbackPlatform(readPorts().at("next_after_drip")));
    const auto before = Clock::now();
    Clock::duration longest{};
    ASSERT_TRUE(startWhenFree(next, longest));
    EXPECT_LT(Clock::now() - before, 1s);
    next.cancel();
}

// Wine's WinHTTP applies the receive timeout to each piece of a header it waits for, so this
// worker lives as long as the host keeps dripping (7 s); the editor still has its answer at the
// deadline and never waits.
TEST(UpdateCheckEndToEnd, HostDrippingTheHeadersFailsAtTheDeadline) {
    const Outcome outcome = check("drip_headers");
    EXPECT_EQ(outcome.status, Failed);
    EXPECT_GE(outcome.elapsed, 4900ms);
    EXPECT_LT(outcome.elapsed, 6s);
    EXPECT_LT(outcome.longestUiCall, kUiCallLimit);
}

// A host that takes the connection and then says nothing, before or after the handshake, fails at
// the deadline, and its worker is gone right after it: the next check in the module can start.
TEST(UpdateCheckEndToEnd, SilentHostsFailAtTheDeadlineAndFreeTheWorker) {
    constexpr auto kBudget = 5s;
    constexpr auto kMargin = 1500ms;
    for (const char* host : {"silent", "stalled_handshake"}) {
        const Outcome outcome = check(host);
        EXPECT_EQ(outcome.status, Failed) << host;
        EXPECT_LT(outcome.elapsed, 6s) << host;
        EXPECT_LT(outcome.longestUiCall, kUiCallLimit) << host;

        Session next(loopbackPlatform(readPorts().at(std::string("next_after_") + host)));
        Clock::duration longest{};
        ASSERT_TRUE(startWhenFree(next, longest)) << host << ": the worker still holds the module's check";
        EXPECT_LT(Clock::now() - outcome.started, kBudget + kMargin) << host << ": the worker outlived the budget";
        next.cancel();
    }
}

TEST(UpdateCheckEndToEnd, CancelReturnsAtOnceAndTheNextCheckWaitsForTheWorker) {
    const auto port = readPorts().at("drip_for_cancel");
    Session session(loopbackPlatform(port));
    Clock::duration longest{};
    ASSERT_TRUE(startWhenFree(session, longest));
    std::this_thread::sleep_for(1s);  // the worker is now reading the dripping body
    const auto before = Clock::now();
    session.cancel();
    EXPECT_LT(Clock::now() - before, kUiCallLimit);
    EXPECT_EQ(session.poll(), Idle);
    Session next(loopbackPlatform(readPorts().at("next_after_cancel")));
    EXPECT_FALSE(next.start(kThisRelease));  // the abandoned worker has not returned yet
    // It returns once its next read gives up; then checks can start again.
    EXPECT_TRUE(startWhenFree(next, longest));
    next.cancel();
}

}  // namespace
}  // namespace orvex::updates

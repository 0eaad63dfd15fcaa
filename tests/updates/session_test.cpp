/*
 * Runs whole update checks through Session against a fake platform, so no network, thread pool or
 * real clock is involved. A test starts a check, the fake scheduler holds the work until
 * runPending or runPendingOnThread executes it, and poll then shows the outcome. A final verdict
 * is handed out by one poll, after which the session is Idle again. UpdateSession covers timing,
 * cancelling and the rule of one running check; UpdateResponse reuses that fixture to judge one
 * altered response per case. Tests that end with a fresh start also cancel it and run the worker,
 * so that no check stays pending.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <future>

#include "fake_platform.h"
#include "fixture_file.h"
#include "updates/session.h"

namespace orvex::updates {
namespace {

using namespace std::chrono_literals;
using testing::FakePlatform;
using testing::ScriptedResponse;

std::string manifestText(const char* fixture) {
    const auto bytes = readFixture(std::string("manifest/") + fixture);
    return std::string(bytes.begin(), bytes.end());
}

// The baseline answer: one chunk holding a manifest that yields UpToDate. Tests change only what
// they are about, so a Failed verdict can be traced to that change.
ScriptedResponse upToDateResponse() {
    ScriptedResponse response;
    response.chunks = {manifestText("up_to_date.json")};
    return response;
}

class UpdateSession : public ::testing::Test {
protected:
    UpdateSession() { fake.transport.response = upToDateResponse(); }

    // The worker stops inside the request until the test lets it go.
    void holdWorkerInRequest() {
        // A promise can be fulfilled only once and its future taken only once, so this hook serves
        // a single request per test. The test waits on inRequest before acting and sets letGo
        // before joining the worker.
        fake.transport.duringSend = [this] {
            inRequest.set_value();
            // The wait is bounded so that a test which never sets letGo fails after ten seconds
            // instead of hanging. ASSERT leaves only this lambda, not the test body.
            ASSERT_EQ(letGo.get_future().wait_for(10s), std::future_status::ready);
        };
    }

    // Sessions are built on fake.platform as locals of the test bodies, so they are destroyed
    // before the fixture and its fake.
    FakePlatform fake;
    std::promise<void> inRequest;
    std::promise<void> letGo;
};

TEST_F(UpdateSession, ReportsTheVerdictOnceThenIdle) {
    Session session(fake.platform);
    EXPECT_EQ(session.poll(), UpdateStatus::Idle);
    ASSERT_TRUE(session.start(kThisRelease));
    // start only queues the work here; nothing has run yet, which makes the Checking state
    // observable without a race.
    EXPECT_EQ(session.poll(), UpdateStatus::Checking);
    fake.scheduler.runPending();

    EXPECT_EQ(session.poll(), UpdateStatus::UpToDate);
    EXPECT_EQ(session.poll(), UpdateStatus::Idle);
    EXPECT_EQ(fake.transport.lastPath, "/updates/v1/lumeo.json");
    // The reference that keeps the module loaded for the worker must be given back once the worker
    // has returned, or the module could never unload.
    EXPECT_EQ(fake.scheduler.moduleReferences, 0);
    // Each timeout handed to the transport must lie within 1 to 5000 ms: never zero or negative,
    // and never longer than the whole budget of a check.
    for (int32_t ms : fake.transport.timeouts) {
        EXPECT_GT(ms, 0);
        EXPECT_LE(ms, 5000);
    }
}

TEST_F(UpdateSession, RunningOutOfBudgetFailsWhateverTheWorkerDoesLater) {
    Session session(fake.platform);
    ASSERT_TRUE(session.start(kThisRelease));
    fake.clock.advanceMs(4999);
    fake.clock.now += 999'999;  // 1 ns left still counts as time left
    EXPECT_EQ(session.poll(), UpdateStatus::Checking);
    // Now exactly 5000 ms have passed since start. Reaching the deadline already counts as out of
    // time, so the check fails at equality and not one tick later.
    fake.clock.now += 1;
    EXPECT_EQ(session.poll(), UpdateStatus::Failed);

    // The late worker neither contacts the host nor leaves anything behind.
    fake.scheduler.runPending();
    EXPECT_EQ(fake.transport.sends, 0);
    EXPECT_EQ(session.poll(), UpdateStatus::Idle);
    EXPECT_EQ(fake.scheduler.moduleReferences, 0);
    // The slot is free again only because the late worker has run and returned; the Failed verdict
    // alone would not show that.
    EXPECT_TRUE(session.start(kThisRelease));
    session.cancel();
    fake.scheduler.runPending();
}

// Here the deadline passes while the worker is inside the transport. poll must answer Failed at
// once, without waiting for the worker, and the good manifest that arrives later must not turn
// into a second verdict.
TEST_F(UpdateSession, BudgetRunningOutDuringTheRequestFails) {
    Session session(fake.platform);
    ASSERT_TRUE(session.start(kThisRelease));
    holdWorkerInRequest();
    std::thread worker = fake.scheduler.runPendingOnThread();
    ASSERT_EQ(inRequest.get_future().wait_for(10s), std::future_status::ready);
    // The worker is known to be held in the request at this point, so the clock moves at a fixed
    // place in its run.
    fake.clock.advanceMs(5000);
    EXPECT_EQ(session.poll(), UpdateStatus::Failed);
    letGo.set_value();  // the transport now answers with a perfect manifest
    worker.join();
    EXPECT_EQ(session.poll(), UpdateStatus::Idle);
    EXPECT_EQ(fake.scheduler.moduleReferences, 0);
}

TEST_F(UpdateSession, VerdictReachedJustAfterTheDeadlineIsNotReported) {
    Session session(fake.platform);
    ASSERT_TRUE(session.start(kThisRelease));
    // The hook runs on the worker's path once the exchange is done, so the answer is complete and
    // good but the clock reaches 5000 ms before the verdict can be read.
    fake.transport.afterExchange = [this] { fake.clock.advanceMs(5000); };
    fake.scheduler.runPending();
    EXPECT_EQ(session.poll(), UpdateStatus::Failed);
}

TEST_F(UpdateSession, VerdictReachedJustAfterCancelIsNotKept) {
    Session session(fake.platform);
    ASSERT_TRUE(session.start(kThisRelease));
    // runPending executes the work on this thread, so cancel is called from inside the very worker
    // it abandons. A cancel that waited for the worker would deadlock here.
    fake.transport.afterExchange = [&session] { session.cancel(); };
    fake.scheduler.runPending();
    EXPECT_EQ(session.poll(), UpdateStatus::Idle);
    EXPECT_EQ(fake.scheduler.moduleReferences, 0);
}

TEST_F(UpdateSession, CancelDoesNotWaitAndBlocksNewChecksUntilTheWorkerReturned) {
    Session session(fake.platform);
    Session other(fake.platform);
    ASSERT_TRUE(session.start(kThisRelease));
    holdWorkerInRequest();
    std::thread worker = fake.scheduler.runPendingOnThread();
    ASSERT_EQ(inRequest.get_future().wait_for(10s), std::future_status::ready);

    session.cancel();  // returns while the worker is still held inside the request
    EXPECT_EQ(session.poll(), UpdateStatus::Idle);
    EXPECT_FALSE(session.start(kThisRelease));
    // The limit is not per session: another session is refused too while the abandoned worker is
    // still running, even though the cancelled one already polls Idle.
    EXPECT_FALSE(other.start(kThisRelease));

    letGo.set_value();
    worker.join();
    EXPECT_EQ(fake.scheduler.moduleReferences, 0);
    EXPECT_TRUE(other.start(kThisRelease));
    other.cancel();
    fake.scheduler.runPending();
}

TEST_F(UpdateSession, OneCheckInTheWholeModule) {
    Session session(fake.platform);
    Session other(fake.platform);
    ASSERT_TRUE(session.start(kThisRelease));
    EXPECT_FALSE(session.start(kThisRelease));
    EXPECT_FALSE(other.start(kThisRelease));
    fake.scheduler.runPending();
    // The worker has returned, but this session still holds its result.
    EXPECT_FALSE(session.start(kThisRelease));
    // Two separate rules meet here. A running worker blocks each session, while an unread verdict
    // blocks only the session that holds it, so the other one may start now.
    EXPECT_TRUE(other.start(kThisRelease));
    // The other session's check is pending at this moment, yet this one still gets its own
    // verdict: results are kept per session.
    EXPECT_EQ(session.poll(), UpdateStatus::UpToDate);
    fake.scheduler.runPending();
    EXPECT_EQ(other.poll(), UpdateStatus::UpToDate);
}

TEST_F(UpdateSession, DestroyingTheSessionAbandonsTheCheck) {
    {
        Session session(fake.platform);
        ASSERT_TRUE(session.start(kThisRelease));
    }
    // The work outlives the session that queued it. It must notice that it was abandoned, send
    // nothing, touch nothing of the destroyed session and still give back its module reference.
    fake.scheduler.runPending();
    EXPECT_EQ(fake.transport.sends, 0);
    EXPECT_EQ(fake.scheduler.moduleReferences, 0);
    Session next(fake.platform);
    EXPECT_TRUE(next.start(kThisRelease));
    next.cancel();
    fake.scheduler.runPending();
}

TEST_F(UpdateSession, InvalidReleaseNeverReachesTheWorker) {
    Session session(fake.platform);
    // The first entry keeps the id "lumeo" but has 0 where the others have 8. The others break the
    // id instead: a capital letter, a leading hyphen, a doubled hyphen, path characters, and no
    // characters at all.
    for (const ReleaseIdentity release :
         {ReleaseIdentity{"lumeo", {2, 0, 0}, 0, false}, ReleaseIdentity{"Lumeo", {2, 0, 0}, 8, false},
          ReleaseIdentity{"-lumeo", {2, 0, 0}, 8, false}, ReleaseIdentity{"lu--meo", {2, 0, 0}, 8, false},
          ReleaseIdentity{"lumeo/../x", {2, 0, 0}, 8, false}, ReleaseIdentity{"", {2, 0, 0}, 8, false}}) {
        EXPECT_FALSE(session.start(release)) << release.productId;
    }
    // The refusal comes from start itself, before any work is queued, so poll is not needed to
    // learn of it.
    EXPECT_EQ(fake.scheduler.pending, nullptr);
    EXPECT_EQ(fake.scheduler.moduleReferences, 0);
    EXPECT_EQ(fake.transport.sends, 0);
    EXPECT_TRUE(session.start(kThisRelease));  // nothing was left marked as running
    session.cancel();
    fake.scheduler.runPending();
}

TEST_F(UpdateSession, StartFailsCleanlyWithoutModuleReferenceOrPool) {
    Session session(fake.platform);
    fake.scheduler.modulesAvailable = false;
    EXPECT_FALSE(session.start(kThisRelease));
    fake.scheduler.modulesAvailable = true;
    // The module can be referenced now but the pool refuses the work. No worker will ever run to
    // release a reference, so start has to leave the count at 0 itself.
    fake.scheduler.accepts = false;
    EXPECT_FALSE(session.start(kThisRelease));
    EXPECT_EQ(fake.scheduler.moduleReferences, 0);
    EXPECT_EQ(session.poll(), UpdateStatus::Idle);

    fake.scheduler.accepts = true;
    ASSERT_TRUE(session.start(kThisRelease));
    fake.scheduler.runPending();
    EXPECT_EQ(session.poll(), UpdateStatus::UpToDate);
}

TEST_F(UpdateSession, FailedVersionQueryOrConnectionFails) {
    Session session(fake.platform);
    fake.os.version.reset();
    ASSERT_TRUE(session.start(kThisRelease));
    fake.scheduler.runPending();
    EXPECT_EQ(session.poll(), UpdateStatus::Failed);
    // Without a system version the check ends before the request: there is nothing to compare a
    // release's minimum against, so the host is not contacted.
    EXPECT_EQ(fake.transport.sends, 0);

    // The version is restored so that the second failure can come only from the connection. The
    // same session is reused, since polling Failed made it ready to start again.
    fake.os.version = VersionTriple{10, 0, 19045};
    fake.transport.answers = false;
    ASSERT_TRUE(session.start(kThisRelease));
    fake.scheduler.runPending();
    EXPECT_EQ(session.poll(), UpdateStatus::Failed);
}

// Linux clients read a manifest of their own: Windows releases in users' hands fail the whole
// shared manifest as soon as it lists an "os" they do not know.
TEST_F(UpdateSession, ReleasesOfTheRunningSystemDecide) {
    fake.os.name = "linux";
    fake.os.version = VersionTriple{6, 1, 0};
    // The first fixture is the one that gives UpToDate under the default fake system; here it
    // fails, so a manifest without a usable release for the running system is not taken as "up to
    // date".
    const std::pair<const char*, UpdateStatus> cases[] = {
        {"up_to_date.json", UpdateStatus::Failed},
        {"linux_min_os_equal.json", UpdateStatus::UpToDate},
        {"linux_beside_windows.json", UpdateStatus::UpToDate},
        {"linux_newer_beside_windows.json", UpdateStatus::UpdateAvailable}};
    for (const auto& [fixture, expected] : cases) {
        fake.transport.response.chunks = {manifestText(fixture)};
        Session session(fake.platform);
        ASSERT_TRUE(session.start(kThisRelease));
        fake.scheduler.runPending();
        EXPECT_EQ(session.poll(), expected) << fixture;
        EXPECT_EQ(fake.transport.lastPath, "/updates/v1/linux/lumeo.json");
    }
}

// Response header and body rules, through a whole check.
struct ResponseCase {
    // Becomes part of the test's name through the generators below, so it must be unique within
    // its suite and hold only letters, digits and underscores.
    const char* name;
    // Applied to the baseline response just before the check, so a case states only how it departs
    // from a good answer.
    std::function<void(ScriptedResponse&)> change;
    UpdateStatus expected;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const ResponseCase& c, std::ostream* os) { *os << c.name; }

class UpdateResponse : public UpdateSession, public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(UpdateResponse, IsJudged) {
    GetParam().change(fake.transport.response);
    Session session(fake.platform);
    ASSERT_TRUE(session.start(kThisRelease));
    fake.scheduler.runPending();
    EXPECT_EQ(session.poll(), GetParam().expected);
}

// A header that is present, even with an empty value, is Found. That is distinct from Absent and
// from a lookup that Failed, and the cases below rely on the difference.
HeaderLookup found(std::string value) { return {HeaderLookup::Outcome::Found, std::move(value)}; }
const HeaderLookup kQueryFailed{HeaderLookup::Outcome::Failed, {}};

auto contentType(std::string value) {
    // The value is captured by copy because the closure runs only when the test does, long after
    // this function has returned.
    return [value](ScriptedResponse& r) { r.contentType = found(value); };
}
auto contentEncoding(std::string value) {
    return [value](ScriptedResponse& r) { r.contentEncoding = found(value); };
}
auto contentLength(std::string value) {
    return [value](ScriptedResponse& r) { r.contentLength = found(value); };
}
// The manifest padded with spaces to `bytes`, sent in pieces of `piece` bytes.
auto paddedBody(size_t bytes, size_t piece) {
    return [bytes, piece](ScriptedResponse& r) {
        std::string body = manifestText("up_to_date.json");
        // Trailing spaces are JSON whitespace, so the manifest stays valid at any larger size. A
        // smaller size would cut it off: the cases that use 300 bytes and expect UpToDate need
        // up_to_date.json to be no longer than that.
        body.resize(bytes, ' ');
        r.chunks.clear();
        // The last piece may be short: 300 bytes in pieces of 7 give 42 full pieces and one of 6.
        // A piece of 0 would never advance the loop.
        for (size_t at = 0; at < body.size(); at += piece) r.chunks.push_back(body.substr(at, piece));
    };
}
// Applies a, then b, so b would win if both set the same field. Calls can be nested to combine
// three changes.
auto both(std::function<void(ScriptedResponse&)> a, std::function<void(ScriptedResponse&)> b) {
    return [a, b](ScriptedResponse& r) {
        a(r);
        b(r);
    };
}

using enum UpdateStatus;

// Apart from "ok", the body is still the good manifest, so the status alone must cause the
// failure. Redirects count as failures, and so does another success code such as 204.
INSTANTIATE_TEST_SUITE_P(
    Status, UpdateResponse,
    ::testing::Values(ResponseCase{"ok", [](ScriptedResponse&) {}, UpToDate},
                      ResponseCase{"moved", [](ScriptedResponse& r) { r.status = 301; }, Failed},
                      ResponseCase{"found", [](ScriptedResponse& r) { r.status = 302; }, Failed},
                      ResponseCase{"no_content", [](ScriptedResponse& r) { r.status = 204; }, Failed},
                      ResponseCase{"status_unreadable", [](ScriptedResponse& r) { r.status.reset(); }, Failed}),
    [](const auto& info) { return std::string(info.param.name); });

// Accepted is application/json in any letter case, alone or with the single parameter
// charset=utf-8, which may be quoted and have spaces or tabs around it. The last two cases mark
// the length limit: "application/json;" is 17 characters and "charset=utf-8" is 13, so 69 spaces
// make 99 characters, which pass, and 70 make 100, which fail.
INSTANTIATE_TEST_SUITE_P(
    ContentType, UpdateResponse,
    ::testing::Values(
        ResponseCase{"capitals_with_charset", contentType("APPLICATION/JSON; CHARSET=UTF-8"), UpToDate},
        ResponseCase{"quoted_charset", contentType("application/json;charset=\"utf-8\""), UpToDate},
        ResponseCase{"spaces_and_tabs", contentType(" \tapplication/json \t; \tcharset=utf-8\t "), UpToDate},
        ResponseCase{"second_parameter", contentType("application/json; charset=utf-8; q=1"), Failed},
        ResponseCase{"other_charset", contentType("application/json; charset=iso-8859-1"), Failed},
        ResponseCase{"empty_parameter", contentType("application/json;"), Failed},
        ResponseCase{"other_parameter", contentType("application/json; version=1"), Failed},
        ResponseCase{"text_json", contentType("text/json"), Failed},
        ResponseCase{"suffix", contentType("application/json5"), Failed},
        ResponseCase{"absent",
                     [](ScriptedResponse& r) {
                         // The content type is required, so leaving it out fails just as an
                         // unreadable one does, unlike the length, which a response may omit.
                         r.contentType = {HeaderLookup::Outcome::Absent, {}};
                     },
                     Failed},
        ResponseCase{"query_failed", [](ScriptedResponse& r) { r.contentType = kQueryFailed; }, Failed},
        ResponseCase{"longest_that_fits",
                     contentType(("application/json;" + std::string(99 - 17 - 13, ' ') + "charset=utf-8")), UpToDate},
        ResponseCase{"too_long_for_buffer",
                     contentType(("application/json;" + std::string(100 - 17 - 13, ' ') + "charset=utf-8")), Failed}),
    [](const auto& info) { return std::string(info.param.name); });

// The body is never decoded, so identity, in any letter case, is the only coding accepted. A
// header that is present but empty is refused as well.
INSTANTIATE_TEST_SUITE_P(ContentEncoding, UpdateResponse,
                         ::testing::Values(ResponseCase{"identity_in_capitals", contentEncoding("IDENTITY"), UpToDate},
                                           ResponseCase{"gzip", contentEncoding("gzip"), Failed},
                                           ResponseCase{"empty", contentEncoding(""), Failed},
                                           ResponseCase{"query_failed",
                                                        [](ScriptedResponse& r) { r.contentEncoding = kQueryFailed; },
                                                        Failed}),
                         [](const auto& info) { return std::string(info.param.name); });

// The value must be digits only, from 1 to 16384, and equal the number of bytes received; 301 and
// 299 both fail against a body of 300. Leading zeros do not count towards the size, and a number
// too big for an integer must not wrap into the valid range. The "letter" case ends in a capital
// O, not a zero.
INSTANTIATE_TEST_SUITE_P(
    ContentLength, UpdateResponse,
    ::testing::Values(
        ResponseCase{"leading_zeros_16384", both(contentLength("0000016384"), paddedBody(16384, 2048)), UpToDate},
        ResponseCase{"exact", both(contentLength("300"), paddedBody(300, 7)), UpToDate},
        ResponseCase{"above_limit", both(contentLength("16385"), paddedBody(16385, 2048)), Failed},
        ResponseCase{"huge", both(contentLength("99999999999999999999999"), paddedBody(300, 300)), Failed},
        ResponseCase{"zero", both(contentLength("0"), paddedBody(300, 300)), Failed},
        ResponseCase{"letter", both(contentLength("30O"), paddedBody(300, 300)), Failed},
        ResponseCase{"signed", both(contentLength("+300"), paddedBody(300, 300)), Failed},
        ResponseCase{"empty", both(contentLength(""), paddedBody(300, 300)), Failed},
        ResponseCase{"body_shorter", both(contentLength("301"), paddedBody(300, 300)), Failed},
        ResponseCase{"body_longer", both(contentLength("299"), paddedBody(300, 300)), Failed},
        ResponseCase{"query_failed",
                     both([](ScriptedResponse& r) { r.contentLength = kQueryFailed; }, paddedBody(300, 300)), Failed}),
    [](const auto& info) { return std::string(info.param.name); });

auto transferEncoding(std::string value) {
    return [value](ScriptedResponse& r) { r.transferEncoding = found(value); };
}

// Chunked, in any letter case, is the only transfer coding accepted, and only by itself. Beside a
// Content-Length it fails even though the 300 declared bytes match the body, because the two
// headers describe the message's end in different ways.
INSTANTIATE_TEST_SUITE_P(
    Framing, UpdateResponse,
    ::testing::Values(
        ResponseCase{"chunked", transferEncoding("chunked"), UpToDate},
        ResponseCase{"chunked_in_capitals", transferEncoding("Chunked"), UpToDate},
        ResponseCase{"chunked_beside_length",
                     both(transferEncoding("chunked"), both(contentLength("300"), paddedBody(300, 7))), Failed},
        ResponseCase{"gzip_then_chunked", transferEncoding("gzip, chunked"), Failed},
        ResponseCase{"empty", transferEncoding(""), Failed},
        ResponseCase{"query_failed", [](ScriptedResponse& r) { r.transferEncoding = kQueryFailed; }, Failed}),
    [](const auto& info) { return std::string(info.param.name); });

// With no declared length the 16384-byte limit must be enforced while reading. 16385 bytes in
// pieces of 4096 go over it with a fifth piece of one byte; sent byte by byte, the total still has
// to be counted across the pieces.
INSTANTIATE_TEST_SUITE_P(Body, UpdateResponse,
                         ::testing::Values(ResponseCase{"unsized_16384", paddedBody(16384, 4096), UpToDate},
                                           ResponseCase{"unsized_16385", paddedBody(16385, 4096), Failed},
                                           ResponseCase{"unsized_16385_in_bytes", paddedBody(16385, 1), Failed},
                                           ResponseCase{"empty", [](ScriptedResponse& r) { r.chunks.clear(); }, Failed},
                                           ResponseCase{"newer_release",
                                                        [](ScriptedResponse& r) {
                                                            r.chunks = {manifestText("newer_available.json")};
                                                        },
                                                        UpdateAvailable}),
                         [](const auto& info) { return std::string(info.param.name); });

#if !defined(_WIN32)
// A host that runs under its user's Turkish locale, where towlower turns 'I' into a dotless i. The
// Windows C runtime lowers ASCII alike in every locale, so only here can a rule go wrong this way.
TEST_F(UpdateSession, HeaderValuesInCapitalsAreAcceptedUnderATurkishLocale) {
    // setlocale returns a pointer into storage that a later call may overwrite, so the name is
    // copied before the locale is changed.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "tr_TR.UTF-8"), nullptr)
        << "the locale tr_TR.UTF-8 is missing: scripts/install-deps.sh generates it";
    // Both values contain a capital I, the letter that Turkish lowering turns into something other
    // than the ASCII i.
    const std::function<void(ScriptedResponse&)> capitals[] = {contentType("APPLICATION/JSON; CHARSET=UTF-8"),
                                                               contentEncoding("IDENTITY")};
    for (const auto& change : capitals) {
        // Starts each round from the baseline again, so the second header is not tested on top of
        // the first one's change.
        fake.transport.response = upToDateResponse();
        change(fake.transport.response);
        Session session(fake.platform);
        ASSERT_TRUE(session.start(kThisRelease));
        fake.scheduler.runPending();
        EXPECT_EQ(session.poll(), UpToDate);
    }
    // The locale belongs to the whole process, so tests that run later in this binary would
    // otherwise inherit the Turkish one.
    std::setlocale(LC_ALL, previous.c_str());
}
#endif

}  // namespace
}  // namespace orvex::updates

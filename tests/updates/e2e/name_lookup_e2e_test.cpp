// Names looked up through the resolver of run_e2e.sh's private network namespace, which answers for
// some names and never for others: the update host's name and the proxy's, answered and unanswered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "e2e/checks.h"
#include "updates/session.h"

namespace orvex::updates::e2e {
namespace {

// The resolver answers these two with 127.0.0.1 and never says anything about the third.
constexpr const char* kUpdateHostName = "update.lumeo.test";
constexpr const char* kProxyName = "proxy.lumeo.test";
constexpr const char* kSilentName = "silent.lumeo.test";
constexpr auto kBudget = 5s;
constexpr auto kMargin = 1500ms;

// The environment's https_proxy while it lives, which the checks started meanwhile take.
class ProxyVariable {
public:
    explicit ProxyVariable(const std::string& url) { setenv("https_proxy", url.c_str(), 1); }
    ~ProxyVariable() { unsetenv("https_proxy"); }
    ProxyVariable(const ProxyVariable&) = delete;
    ProxyVariable& operator=(const ProxyVariable&) = delete;
};

TEST(NameLookup, NameTheResolverAnswersLeadsToTheHost) {
    const Outcome outcome = check(loopbackPlatform(kUpdateHostName, portOf("by_name")));
    EXPECT_EQ(outcome.status, UpdateStatus::UpToDate);
    EXPECT_LT(outcome.elapsed, kBudget);
}

TEST(NameLookup, ProxyNamedThroughTheResolverCarriesTheCheck) {
    const ProxyVariable proxy(std::string("http://") + kProxyName + ":" + std::to_string(portOf("proxy")));
    const Outcome outcome = check(loopbackPlatform(kUpdateHostName, portOf("through_proxy")));
    EXPECT_EQ(outcome.status, UpdateStatus::UpToDate);
    EXPECT_LT(outcome.elapsed, kBudget);
}

// The lookup is abandoned at the deadline rather than waited for, so the worker is gone right after
// it: the next check in the module can start, and a host's unload is not held up.
TEST(NameLookup, ResolverThatNeverAnswersFailsAtTheDeadlineAndFreesTheWorker) {
    struct SilentCase {
        const char* silentFor;
        const char* host;
        std::optional<std::string> proxy;
        const char* nextHost;
    };
    const SilentCase cases[] = {
        {"the update host", kSilentName, std::nullopt, "next_after_silent_host_name"},
        {"the proxy", kUpdateHostName, std::string("http://") + kSilentName + ":3128", "next_after_silent_proxy_name"}};
    for (const SilentCase& c : cases) {
        SCOPED_TRACE(c.silentFor);
        std::optional<ProxyVariable> proxy;
        if (c.proxy) proxy.emplace(*c.proxy);
        const Outcome outcome = check(loopbackPlatform(c.host, portOf("by_name")));
        proxy.reset();
        EXPECT_EQ(outcome.status, UpdateStatus::Failed);
        EXPECT_LT(outcome.elapsed, 6s);
        EXPECT_LT(outcome.longestUiCall, kUiCallLimit);

        Session next(loopbackPlatform(portOf(c.nextHost)));
        Clock::duration longest{};
        ASSERT_TRUE(startWhenFree(next, longest)) << "the worker still holds the module's check";
        EXPECT_LT(Clock::now() - outcome.started, kBudget + kMargin) << "the worker outlived the budget";
        next.cancel();
    }
}

}  // namespace
}  // namespace orvex::updates::e2e

// The libcurl transport's proxy: the environment's https_proxy, in either case, as it was when the
// check started, and no other variable that libcurl would otherwise read.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "fake_platform.h"
#include "silent_host.h"
#include "updates/linux/curl_transport.h"
#include "updates/linux/kernel_version.h"
#include "updates/session.h"
#include "updates/steady_clock.h"

namespace orvex::updates {
namespace {

using namespace std::chrono_literals;
using testing::SilentHost;

// The worker's thread reads the budget while the test's thread sets the flag, hence the atomic.
// The 4000 ms do not count down: they stay above the 3 s that receive may wait, and it is the flag
// that brings the budget to zero.
class CancellableBudget final : public Budget {
public:
    int32_t remainingMs() const override { return cancelled.load() ? 0 : 4000; }
    std::atomic<bool> cancelled{false};
};

// Cleared before a transport is built, so that neither the environment the tests run in nor an
// earlier case decides where a request goes.
constexpr const char* kProxyVariables[] = {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                           "http_proxy",  "HTTP_PROXY",  "no_proxy",  "NO_PROXY"};

std::string proxyUrl(const SilentHost& proxy) { return "http://127.0.0.1:" + std::to_string(proxy.port()); }

struct ProxyCase {
    const char* variable;
    bool proxied;
    // To libcurl a no-proxy value of "*" exempts every host. The rows that set it still expect the
    // proxy, so they fail if the variable is honoured.
    const char* exemptingAll = nullptr;  // a no-proxy variable set to "*" besides
};

TEST(CurlTransportProxy, OnlyTheEnvironmentsHttpsProxyIsTaken) {
    const ProxyCase cases[] = {{"https_proxy", true},
                               {"HTTPS_PROXY", true},
                               {"all_proxy", false},
                               {"ALL_PROXY", false},
                               {"http_proxy", false},
                               {"HTTP_PROXY", false},
                               {"https_proxy", true, "no_proxy"},
                               {"HTTPS_PROXY", true, "NO_PROXY"}};
    for (const ProxyCase& c : cases) {
        SCOPED_TRACE(std::string(c.variable) +
                     (c.exemptingAll != nullptr ? std::string(" and ") + c.exemptingAll : ""));
        SilentHost proxy;
        SilentHost target;
        ASSERT_NE(proxy.port(), 0);
        ASSERT_NE(target.port(), 0);
        for (const char* variable : kProxyVariables) unsetenv(variable);
        setenv(c.variable, proxyUrl(proxy).c_str(), 1);
        if (c.exemptingAll != nullptr) setenv(c.exemptingAll, "*", 1);

        CurlTransport transport("127.0.0.1", target.port());
        CancellableBudget budget;
        const std::unique_ptr<Request> manifestRequest = transport.request("/updates/v1/lumeo.json");
        // send blocks on a host that never answers, so it gets its own thread, and it must end
        // without an exchange.
        std::thread worker([&] { EXPECT_EQ(manifestRequest->send(budget), nullptr); });
        SilentHost& reached = c.proxied ? proxy : target;
        SilentHost& passedBy = c.proxied ? target : proxy;
        const auto request = reached.receive(3s);
        // This comes second on purpose: the first receive returns after the request has arrived
        // and paused for 200 ms, so a wait of 0 ms is enough to find a connection made to the
        // other host by then.
        const auto bypass = passedBy.receive(0ms);
        // Cancelling and joining come before the fatal assertions: a failed ASSERT returns from
        // the test, and destroying a thread that is still joinable terminates the process.
        budget.cancelled = true;
        worker.join();
        for (const char* variable : kProxyVariables) unsetenv(variable);

        ASSERT_TRUE(request.has_value());
        EXPECT_FALSE(bypass.has_value());
        if (c.proxied) {
            EXPECT_EQ(request->rfind("CONNECT 127.0.0.1:" + std::to_string(target.port()) + " HTTP/1.1\r\n", 0), 0u)
                << *request;
        } else {
            // A TLS handshake record: straight to the update host.
            ASSERT_FALSE(request->empty());
            EXPECT_EQ(static_cast<uint8_t>((*request)[0]), 0x16);
        }
    }
}

// The host may change its environment while a check runs; the check keeps the proxy it started with.
TEST(CurlTransportProxy, IsTheOneSetWhenTheCheckStarted) {
    SilentHost atStart;
    SilentHost later;
    SilentHost target;
    ASSERT_NE(atStart.port(), 0);
    ASSERT_NE(later.port(), 0);
    ASSERT_NE(target.port(), 0);
    for (const char* variable : kProxyVariables) unsetenv(variable);
    const SteadyClock clock;
    const KernelVersion os;
    CurlTransport transport("127.0.0.1", target.port());
    testing::FakeScheduler scheduler;
    const Platform platform(clock, os, transport, scheduler);
    Session session(platform);

    // The proxy is set after the transport and session are built, and replaced after start but
    // before the worker runs. Only a proxy read during start leads to atStart: read at
    // construction there would be none, and read by the worker it would be the later one.
    setenv("https_proxy", proxyUrl(atStart).c_str(), 1);
    ASSERT_TRUE(session.start(kThisRelease));
    setenv("https_proxy", proxyUrl(later).c_str(), 1);
    std::thread worker = scheduler.runPendingOnThread();
    const auto request = atStart.receive(3s);
    const auto elsewhere = later.receive(0ms);
    session.cancel();
    worker.join();
    unsetenv("https_proxy");

    ASSERT_TRUE(request.has_value()) << "the check did not use the proxy set when it started";
    EXPECT_EQ(request->rfind("CONNECT 127.0.0.1:" + std::to_string(target.port()) + " HTTP/1.1\r\n", 0), 0u)
        << *request;
    EXPECT_FALSE(elsewhere.has_value());
}

}  // namespace
}  // namespace orvex::updates
